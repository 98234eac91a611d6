/*
 * Checks the gradient effect on three levels: on bare vertex lists, on meshes built by an image or
 * a text, and on the list the UI finally draws. The effect finds the lowest and highest vertex
 * along one axis and colours everything between by its relative place, replacing the graphic's own
 * tint. It also takes its colours from alpha and colour tweens on the same object. The last test
 * loads it from JSON and checks that malformed colours are refused with a precise location.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../platform/ui/UiFixture.h"
#include "platform/core/ContentError.h"
#include "platform/ui/Text.h"
#include "platform/ui/VertexBuilder.h"
#include "ui/XHGradient.h"
#include "ui/tween/XTweenAlpha.h"
#include "ui/tween/XTweenColor.h"

namespace ew {
namespace {

using test::UiFixture;
using test::UiSceneFile;

// Spells out the four channels for failure messages.
std::string str(Color32 c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

// The colour 9, 9, 9, 9 is none of the expected results, so a vertex the effect never touched is
// easy to tell.
UiVertex at(float x, float y) {
    return {{x, y}, {0, 0}, Color32(9, 9, 9, 9)};
}

/// A box with an image and a gradient, under a canvas.
struct GradientBox {
    // The world in the fixture owns the object and its components; the pointers here are valid
    // only as long as that fixture lives.
    explicit GradientBox(UiFixture& f, Vec2 size = {100, 100}) {
        GameObject* canvas = f.makeCanvas();
        object = f.makeBox("Title", canvas, {0, 0}, size);
        image = object->GetComponent<ui::Image>();
        gradient = object->AddComponent<XHGradient>();
    }
    /// The image's geometry as the UI builds it, effects included.
    std::vector<UiVertex> build() {
        // Goes through the image's own mesh building instead of calling the effect, so it also
        // shows whether the effect is applied at all and in which vertex layout.
        ui::VertexBuilder vb;
        image->buildMesh(vb);
        return vb.vertices();
    }
    GameObject* object;
    ui::Image* image;
    XHGradient* gradient;
};

// Input vertices and the colours expected at the same indices; the positions must come back
// unchanged.
struct VertexCase {
    const char* what;
    bool hor;
    Color32 bottom, top;
    std::vector<UiVertex> vertices;
    std::vector<Color32> expected;
};

// Channels are interpolated and their fraction is cut off: halfway from 0 to 255 is 127.5 and
// gives 127, a quarter is 63.75 and gives 63. Alpha is blended too, so halfway from 255 to 128
// gives 191. A flat list has no extent to divide by and takes the bottom colour.
TEST(XHGradient, ColoursEachVertexByItsPlaceBetweenTheExtremes) {
    const Color32 black(0, 0, 0, 255), white(255, 255, 255, 255);
    const Color32 red(255, 0, 0, 255), blue(0, 0, 255, 128);
    const VertexCase cases[] = {
        {"defaults, bottom to top",
         false,
         black,
         white,
         {at(0, 0), at(0, 50), at(0, 100), at(30, 25)},
         {black, Color32(127, 127, 127, 255), white, Color32(63, 63, 63, 255)}},
        {"horizontal, left to right",
         true,
         red,
         blue,
         {at(-50, 9), at(50, 0), at(0, -9)},
         {red, blue, Color32(127, 0, 127, 191)}},
        {"y is ignored when horizontal",
         true,
         black,
         white,
         {at(0, 100), at(100, 0)},
         {black, white}},
        {"a flat list takes the bottom colour",
         false,
         black,
         white,
         {at(0, 5), at(100, 5), at(50, 5)},
         {black, black, black}},
    };
    for (const VertexCase& c : cases) {
        UiFixture f;
        GradientBox box(f);
        box.gradient->hor = c.hor;
        box.gradient->bottomColor = c.bottom;
        box.gradient->topColor = c.top;
        // The effect changes the list in place, so it works on a copy and the case keeps the
        // original positions for comparison.
        std::vector<UiVertex> list = c.vertices;
        box.gradient->ModifyVertices(list);
        // Stops on a size mismatch, because the loop below indexes both lists together.
        ASSERT_EQ(list.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].color, c.expected[i])
                << c.what << ", vertex " << i << ": " << str(list[i].color);
            EXPECT_EQ(list[i].position, c.vertices[i].position) << c.what;
        }
    }
}

TEST(XHGradient, AQuadHundredUnitsTallIsBlackAtTheBottomAndWhiteAtTheTop) {
    UiFixture f;
    GradientBox box(f);
    // Neither the red nor the half alpha may survive; the expected colours are fully opaque.
    box.image->color = Color(1, 0, 0, 0.5f);  // the graphic's tint is replaced
    const std::vector<UiVertex> quad = box.build();
    // The effect hands back separate triangles, so the four corners of the quad become six
    // vertices.
    ASSERT_EQ(quad.size(), 6u) << "two triangles as a plain list";
    for (const UiVertex& v : quad) {
        // The box is centred on its own origin, so its corners lie at y -50 and 50 and the sign
        // tells bottom from top.
        const Color32 want = v.position.y < 0 ? Color32(0, 0, 0, 255) : Color32(255, 255, 255, 255);
        EXPECT_EQ(v.color, want) << "y " << v.position.y << ": " << str(v.color);
    }
}

TEST(XHGradient, OverATextTheGradientSpansTheWholeBlockNotEachLetter) {
    UiFixture f;
    GameObject* title = f.makeBox("Title", f.makeCanvas(), {0, 0}, {400, 200}, false);
    auto* text = title->AddComponent<ui::Text>();
    title->AddComponent<XHGradient>();
    text->text = "Ember\nwing";
    text->fontSize = 40;
    ui::VertexBuilder vb;
    text->buildMesh(vb);
    const std::vector<UiVertex>& list = vb.vertices();
    // Five letters and four make nine; the line break adds no quad. Nine times six gives 54
    // vertices.
    ASSERT_EQ(list.size(), 9u * 6u) << "nine glyph quads as triangles";

    auto [lowest, highest] = std::minmax_element(
        list.begin(), list.end(),
        [](const UiVertex& a, const UiVertex& b) { return a.position.y < b.position.y; });
    EXPECT_EQ(lowest->color, Color32(0, 0, 0, 255));
    EXPECT_EQ(highest->color, Color32(255, 255, 255, 255));
    // The middle of the block separates the two lines of text, so a glyph lying wholly on one side
    // belongs to a known line.
    const float mid = (lowest->position.y + highest->position.y) / 2;
    int greyTopsBelow = 0, greyBottomsAbove = 0;
    // Each glyph takes six consecutive vertices, so this step visits one letter at a time and the
    // inner loop finds its highest and lowest corner.
    for (std::size_t q = 0; q < list.size(); q += 6) {
        const UiVertex* top = &list[q];
        const UiVertex* bottom = &list[q];
        for (std::size_t i = q; i < q + 6; ++i) {
            if (list[i].position.y > top->position.y) top = &list[i];
            if (list[i].position.y < bottom->position.y) bottom = &list[i];
        }
        // Per letter, every glyph would run from black to white.
        if (top->position.y < mid && top->color.r > 0 && top->color.r < 255) ++greyTopsBelow;
        // A glyph of the upper line must start in grey. Pure black here would mean that the
        // gradient began again with each letter.
        if (bottom->position.y > mid && bottom->color.r > 0 && bottom->color.r < 255) {
            ++greyBottomsAbove;
        }
    }
    EXPECT_EQ(greyTopsBelow, 4) << "the glyphs of \"wing\" stay below white";
    EXPECT_EQ(greyBottomsAbove, 5) << "the glyphs of \"Ember\" stay above black";
}

TEST(XHGradient, FollowsTheAlphaAndColourTweensOnItsObject) {
    UiFixture f;
    GradientBox box(f);
    auto* alpha = box.object->AddComponent<XTweenAlpha>();
    // With playing off, the frame does not advance the tween, and only the Sample() calls below
    // set its value.
    alpha->playing = false;
    f.frame();
    // Halfway through the fade from opaque to clear, alpha is 0.5 × 255 = 127.5, cut to 127.
    alpha->Sample(0.5f);
    for (const UiVertex& v : box.build()) {
        EXPECT_EQ(v.color.a, 127) << str(v.color);
        EXPECT_EQ(v.color.r, v.position.y < 0 ? 0 : 255) << "red, green and blue stay";
    }

    auto* colour = box.object->AddComponent<XTweenColor>();
    colour->to = Color(1, 0, 0, 1);
    colour->playing = false;
    f.frame();
    // At its end the colour tween turns the white top red, while the black bottom stays black.
    // Alpha stays at the 127 of the alpha tween although the target colour is opaque, so the two
    // tweens do not overwrite each other.
    colour->Sample(1);
    for (const UiVertex& v : box.build()) {
        const Color32 want = v.position.y < 0 ? Color32(0, 0, 0, 127) : Color32(255, 0, 0, 127);
        EXPECT_EQ(v.color, want) << str(v.color);
    }
}

TEST(XHGradient, TheDrawnImageFollowsAFadeFrameByFrame) {
    UiFixture f;
    GradientBox box(f);
    auto* alpha = box.object->AddComponent<XTweenAlpha>();
    // Works out evenly only because a fixture frame lasts 1/60 of a second.
    alpha->duration = 4.0f / 60;  // four frames
    std::vector<int> alphas;
    for (int i = 0; i < 5; ++i) {
        f.frame();
        const UiDrawList& list = f.ui().drawList();
        ASSERT_EQ(list.vertices.size(), 6u);
        // Any vertex would do, since the fade gives both ends of the gradient the same alpha.
        alphas.push_back(list.vertices[0].color.a);
        // Window pixels have y down: the top of the box is the smaller y.
        auto [top, bottom] = std::minmax_element(
            list.vertices.begin(), list.vertices.end(),
            [](const UiVertex& a, const UiVertex& b) { return a.position.y < b.position.y; });
        // Only alpha fades: the top stays white and the bottom black in each frame.
        EXPECT_EQ(top->color.r, 255);
        EXPECT_EQ(bottom->color.r, 0);
    }
    // A quarter is lost per frame: 0.75 × 255 = 191.25 gives 191, then 127, 63 and 0. The fifth
    // frame shows that a finished tween stays at its end.
    EXPECT_EQ(alphas, (std::vector<int>{191, 127, 63, 0, 0}));
}

TEST(XHGradient, LeavesAnEmptyListAndAnInactiveEffectsGeometryAlone) {
    UiFixture f;
    GradientBox box(f);
    std::vector<UiVertex> empty;
    // An empty list has no first vertex to take the extremes from, so the effect must return
    // before reading one.
    box.gradient->ModifyVertices(empty);
    EXPECT_TRUE(empty.empty());
    ui::VertexBuilder vb;
    box.gradient->ModifyMesh(vb);
    EXPECT_EQ(vb.currentVertCount(), 0);

    box.image->color = Color(0, 1, 0, 1);
    box.gradient->setEnabled(false);
    const std::vector<UiVertex> quad = box.build();
    // Four vertices in place of six show that the disabled effect did not even rearrange the mesh,
    // and the green tint shows that it did not recolour it.
    ASSERT_EQ(quad.size(), 4u) << "the image's own quad, untouched";
    for (const UiVertex& v : quad) EXPECT_EQ(v.color, Color32(0, 255, 0, 255));

    auto* alpha = box.object->AddComponent<XTweenAlpha>();
    alpha->value = 0.5f;
    std::vector<UiVertex> list = {at(0, 0), at(0, 10)};
    // Even when disabled, the call takes over the tween's value, so the colours are already right
    // when the effect is switched on again.
    box.gradient->ModifyVertices(list);
    EXPECT_EQ(list[0].color, Color32(9, 9, 9, 9)) << "inactive: the list stays";
    EXPECT_EQ(box.gradient->topColor.a, 127) << "but the colours still follow the tween";
    EXPECT_EQ(box.gradient->bottomColor.a, 127);
}

TEST(XHGradient, ContentGivesItsColoursAsHexOrBytes) {
    {
        UiFixture f;
        UiSceneFile scene(R"({"objects": [{"name": "HUD", "components": [{"type": "Canvas"}],
            "children": [{"name": "Title", "components": [{"type": "Image"},
              {"type": "XHGradient", "topColor": "#FF800040", "bottomColor": [0, 0, 255],
               "hor": true}]}]}]})");
        scene.build(f.world);
        auto* g = f.world.Find("HUD/Title")->GetComponent<XHGradient>();
        ASSERT_NE(g, nullptr);
        // The hex digits are red, green, blue and alpha in pairs: FF, 80, 00, 40 become 255, 128,
        // 0, 64. The array below has three numbers, so its alpha defaults to 255.
        EXPECT_EQ(g->topColor, Color32(255, 128, 0, 64));
        EXPECT_EQ(g->bottomColor, Color32(0, 0, 255, 255));
        EXPECT_TRUE(g->hor);
    }
    // One value for each way to be wrong: too few hex digits, a byte above 255, a fraction, too
    // few numbers, and a number where a text or an array belongs.
    for (const char* bad : {R"("#12")", "[0, 0, 256]", "[0.5, 0, 0]", "[1, 2]", "7"}) {
        UiFixture f;
        UiSceneFile broken(std::string(R"({"objects": [{"name": "T", "components": [)") +
                           R"({"type": "XHGradient", "topColor": )" + bad + "}]}]}");
        try {
            broken.build(f.world);
            // Reached only if the load did not throw; a ContentError jumps straight to the
            // handler.
            ADD_FAILURE() << bad << " must not load";
        } catch (const ContentError& e) {
            const std::string what = e.what();
            // The message must name both the file and the path of the faulty field, so that
            // whoever edits the content can find it.
            EXPECT_NE(what.find("ui.json"), std::string::npos) << what;
            EXPECT_NE(what.find("/objects/0/components/0/topColor"), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace ew
