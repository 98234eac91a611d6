/*
 * Reads built-in sprites back from the shared atlas and compares their shapes, then checks how the
 * registry finds and adds sprites by name. A sprite found in the registry carries an atlas pin,
 * and coverageOf turns that pin into pixels and tallies their alpha. The atlas and the registry
 * are reached through static calls, so the tests work on shared state.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/ui/SpriteArt.h"
#include "platform/ui/SpriteRegistry.h"
#include "platform/ui/UiAtlas.h"

namespace ew::test {
namespace {

/// Counts the atlas pixels of a sprite that are fully clear and fully covered.
struct Coverage {
    int clear = 0, solid = 0;
    std::string alpha;  // the whole alpha channel, to compare shapes
};

// The pin is resolved to a rectangle on each call, so a call after an eviction reads the sprite
// wherever it lies then.
Coverage coverageOf(const ui::Sprite& s) {
    const ui::UiAtlas& atlas = ui::UiAtlas::instance();
    ui::PixelRect r = atlas.pinned(s.atlasPin);
    Coverage c;
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) {
            std::uint8_t a = atlas.image().pixel(r.x + x, r.y + y)[3];
            // Each comparison adds 0 or 1. An edge pixel with alpha 128 counts in neither total
            // but still goes into the shape.
            c.clear += a == 0;
            c.solid += a == 255;
            c.alpha.push_back(static_cast<char>(a));
        }
    }
    return c;
}

TEST(Sprites, EveryBuiltInSpriteIsDrawnAndTheIconsDiffer) {
    const char* names[] = {"panel", "panel_small", "frame", "circle", "ring",  "flame", "claw",
                           "fangs", "grab",        "wings", "camera", "pause", "heart", "arrow",
                           "play",  "gear",        "star",  "power",  "back",  "close"};
    std::set<std::string> shapes;
    for (const char* name : names) {
        const ui::Sprite* s = ui::SpriteRegistry::find(name);
        ASSERT_NE(s, nullptr) << name;
        Coverage c = coverageOf(*s);
        EXPECT_EQ(static_cast<int>(c.alpha.size()), s->width * s->height) << name;
        // A twentieth of the area, rounded down: a 64×64 sprite would need more than 204 solid
        // pixels.
        EXPECT_GT(c.solid, s->width * s->height / 20) << name << " has a body";
        if (std::string(name) != "panel" && std::string(name) != "panel_small") {
            EXPECT_GT(c.clear, s->width * s->height / 20) << name << " has an outline";
        }
        // Shapes are compared by alpha alone, so two sprites that differ just in colour would
        // count as one.
        shapes.insert(c.alpha);
    }
    EXPECT_EQ(shapes.size(), std::size(names)) << "no two sprites look alike";
    EXPECT_TRUE(ui::SpriteRegistry::find("panel")->hasBorder()) << "panels slice";
    EXPECT_EQ(ui::SpriteRegistry::find("Panel"), nullptr) << "names are case-sensitive";
}

TEST(Sprites, SpritesSurviveTheAtlasDroppingItsGlyphs) {
    const ui::Sprite* flame = ui::SpriteRegistry::find("flame");
    ASSERT_NE(flame, nullptr);
    const std::string before = coverageOf(*flame).alpha;
    const auto generation = ui::UiAtlas::instance().generation();
    ui::UiAtlas::instance().evictTemporary();
    // A changed generation shows that the eviction took place; without it the comparison below
    // would prove little.
    EXPECT_NE(ui::UiAtlas::instance().generation(), generation);
    EXPECT_EQ(coverageOf(*flame).alpha, before);
}

TEST(Sprites, AGameMayAddItsOwnSpritesOnceByName) {
    ew::Image dot = ui::SpriteArt::circle(16);
    const ui::Sprite& added = ui::SpriteRegistry::add("test_dot", dot);
    EXPECT_EQ(ui::SpriteRegistry::find("test_dot"), &added);
    EXPECT_EQ(added.width, 16);
    // The second picture is 32 wide, so a width of 16 afterwards shows that it was ignored.
    const ui::Sprite& again = ui::SpriteRegistry::add("test_dot", ui::SpriteArt::circle(32));
    EXPECT_EQ(&again, &added) << "the first registration stays";
    EXPECT_EQ(again.width, 16);
}

}  // namespace
}  // namespace ew::test
