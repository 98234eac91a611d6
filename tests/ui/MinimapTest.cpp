/*
 * Checks the sliding radar, the static map and the picture drawn from terrain heights, on a small
 * canvas built by hand. The fixture names two layers, places a tracked hero and creatures in the
 * world, runs frames and then compares the anchored positions of the map, its dots and its marker
 * with values worked out from the world positions. The static map's tests reuse the same hero,
 * canvas and warning list. Project settings, the log sink and the player pointer are global, so
 * they are restored after every test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../platform/ui/UiFixture.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Terrain.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "ui/Minimap.h"
#include "ui/MinimapStatic.h"

namespace ew::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

// Layer numbers the creatures are put on. They mean something to the radar only after SetUp has
// entered the matching names in the project settings, since the radar is given names.
constexpr int kEnemy = 11;
constexpr int kMate = 12;

// A radar of 200×150 units (parsize 400×300) at scale 0.1 over creatures on
// the layers "Enemy" and "Mate", with `dots` dots, tracking "Hero".
class MinimapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The copy is taken before the layer names are changed, so that TearDown can put back
        // exactly what was there.
        saved_ = ProjectSettings::current();
        auto& layers = ProjectSettings::current().layers;
        layers[kEnemy] = "Enemy";
        layers[kMate] = "Mate";
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) warnings.emplace_back(text);
        });
        canvas = f.makeCanvas();
        hero = f.world.CreateGameObject("Hero");
    }
    void TearDown() override {
        // The sink captures the fixture, and the player pointer may name a component of this
        // fixture's world, so neither may outlive the test.
        log::setSink(nullptr);
        BasicPlayerController::pl = nullptr;
        ProjectSettings::current() = saved_;
    }

    // The dots are the only children of the map, while the heading marker sits beside the map
    // under the frame. The map's child count is therefore the size of the pool, and the marker is
    // not mistaken for a dot. Targets and layers are set before the first frame, and a test may
    // still change them until then.
    Minimap* radar(int dots, std::vector<std::string> layers = {"Enemy", "Mate"}) {
        GameObject* frame = f.makeBox("Frame", canvas, {0, 0}, {200, 150});
        GameObject* map = f.makeRect("Map", frame, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100});
        for (int i = 0; i < dots; ++i) {
            f.makeRect("Dot " + std::to_string(i), map, {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0},
                       {8, 8});
        }
        marker = f.makeBox("Heading", frame, {0, 0}, {20, 20});
        auto* m = map->AddComponent<Minimap>();
        m->targ = hero;
        m->pldot = marker;
        m->layers = std::move(layers);
        return m;
    }
    // Height is free to choose, as the radar's expected positions use only x and z.
    GameObject* creature(Vec3 at, int layer = kEnemy) {
        GameObject* o = f.world.CreateGameObject("Creature");
        o->setLayer(layer);
        o->transform().setPosition(at);
        o->AddComponent<BoxCollider>();
        return o;
    }
    static Vec2 placed(const GameObject& o) {
        return o.GetComponent<ui::RectTransform>()->anchoredPosition();
    }
    // Reads each dot's own active flag, so the result does not depend on whether the radar's
    // parents are showing.
    static std::vector<GameObject*> shownDots(const Minimap& m) {
        std::vector<GameObject*> out;
        for (Transform* c : m.transform().children()) {
            if (c->gameObject().activeSelf()) out.push_back(&c->gameObject());
        }
        return out;
    }
    // Rounds to hundredths so that the pairs can be compared exactly: 9.99999 becomes 10. The
    // callers ignore the order, because which dot serves which creature is not part of the rule.
    static std::vector<std::pair<float, float>> positions(const std::vector<GameObject*>& dots) {
        std::vector<std::pair<float, float>> out;
        for (const GameObject* d : dots) {
            const Vec2 p = placed(*d);
            out.emplace_back(std::round(p.x * 100) / 100, std::round(p.y * 100) / 100);
        }
        return out;
    }

    // Owns the world, and with it the objects that the raw pointers below refer to.
    UiFixture f;
    GameObject* canvas = nullptr;
    GameObject* hero = nullptr;
    GameObject* marker = nullptr;
    std::vector<std::string> warnings;

  private:
    ProjectSettings saved_;
};

TEST_F(MinimapTest, TheMapSlidesSoThatTheTrackedObjectStaysPut) {
    struct Case {
        Vec3 at;
        Vec2 map;
    };
    // The map moves against the hero, at 0.1 units per world unit, from a start of (40, 30), which
    // is parsize times the scale. For (1000, 7, 500) that is 40 - 100 = -60 and 30 - 50 = -20; the
    // height 7 plays no part.
    const Case cases[] = {
        {{1000, 7, 500}, {-60, -20}},
        {{0, 0, 0}, {40, 30}},
        {{400, -3, 300}, {0, 0}},
        {{-250, 50, 120}, {65, 18}},
    };
    Minimap* m = radar(4);
    f.frame();
    EXPECT_EQ(m->parsize(), Vec2(400, 300));
    for (const Case& c : cases) {
        hero->transform().setPosition(c.at);
        f.frame();
        const Vec2 got = placed(m->gameObject());
        EXPECT_NEAR(got.x, c.map.x, 1e-3) << c.at.x;
        EXPECT_NEAR(got.y, c.map.y, 1e-3) << c.at.z;
    }
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(MinimapTest, TheFixedPoolShowsOneDotPerCreatureFoundAndNoMore) {
    struct Case {
        int creatures;
        int dots;
        int shown;
    };
    // Shown is the smaller of creatures and dots: 10 creatures with 8 dots show 8, though found
    // still reports 10. The last row has no dots at all and must still count its 3 creatures.
    const Case cases[] = {{5, 8, 5}, {10, 8, 8}, {0, 8, 0}, {8, 8, 8}, {3, 0, 0}};
    float area = 0;  // each case far from the others
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.creatures) + " creatures, " + std::to_string(c.dots) + " dots");
        // Creatures of earlier cases stay in the world, so each case moves 5000 units on, far
        // outside the reach of the scan. They are made before the radar, so its first scan meets
        // them.
        area += 5000;
        hero->transform().setPosition({area, 0, 0});
        for (int i = 0; i < c.creatures; ++i) creature({area + 10.0f * static_cast<float>(i), 0, 5});
        Minimap* m = radar(c.dots);
        f.frame();
        EXPECT_EQ(m->found(), static_cast<std::size_t>(c.creatures));
        EXPECT_EQ(shownDots(*m).size(), static_cast<std::size_t>(c.shown));
        EXPECT_EQ(m->transform().childCount(), c.dots) << "no dot is made or destroyed";
    }
}

TEST_F(MinimapTest, DotsSitAtTheirCreaturesAndFollowThemBetweenScans) {
    creature({100, 0, 50});
    // The cube is centred on the hero at the origin and reaches 300 units each way, so z = 280 is
    // just inside.
    creature({-20, 3, 280});
    GameObject* mate = creature({250, 0, -100}, kMate);
    creature({400, 0, 0});               // beyond the 600-unit cube
    creature({10, 0, 10}, 0);            // on a layer the radar does not show
    Minimap* m = radar(6);
    f.frame();
    EXPECT_EQ(m->found(), 3u);
    // Each dot lies at x and z times 0.1, so (250, 0, -100) gives (25, -10). The hero's position
    // is not subtracted here, because the sliding map already carries it.
    const std::vector<std::pair<float, float>> expected = {{10, 5}, {-2, 28}, {25, -10}};
    EXPECT_THAT(positions(shownDots(*m)), UnorderedElementsAreArray(expected));

    mate->transform().setPosition({260, 0, -120});  // no new scan yet: the dot follows anyway
    f.frame();
    const std::vector<std::pair<float, float>> moved = {{10, 5}, {-2, 28}, {26, -12}};
    EXPECT_THAT(positions(shownDots(*m)), UnorderedElementsAreArray(moved));

    // The radar has to cope with a creature that vanishes between scans. Its dot keeps the last
    // place, (26, -12), and goes only when Scan counts again and finds two.
    f.world.Destroy(mate);  // its dot stays where it was, shown, until the next scan
    f.frame();
    hero->transform().setPosition({0, 0, 0});
    f.frame();
    EXPECT_THAT(positions(shownDots(*m)), UnorderedElementsAreArray(moved));
    m->Scan();
    f.frame();
    EXPECT_EQ(shownDots(*m).size(), 2u);
}

TEST_F(MinimapTest, TheScanRepeatsEverySecondOfGameTime) {
    Minimap* m = radar(4);
    // The first frame scans an empty world, so the creature made after it has to wait for the
    // repeat.
    f.frame();
    EXPECT_EQ(m->found(), 0u);
    creature({5, 0, 5});
    // 30 frames end before the next scan is due, and the 32 after them carry the radar past it.
    for (int i = 0; i < 30; ++i) f.frame();
    EXPECT_EQ(shownDots(*m).size(), 0u) << "a creature that came since the scan has no dot yet";
    for (int i = 0; i < 32; ++i) f.frame();
    EXPECT_EQ(shownDots(*m).size(), 1u);
}

TEST_F(MinimapTest, TheScanStartsOverWhenTheRadarIsShownAgain) {
    Minimap* m = radar(4);
    f.frame();
    // The HUD hidden (a screen over it) and shown again.
    m->gameObject().SetActive(false);
    // No scan may be credited for this one while the radar is off; its dot has to come from the
    // scan made on showing.
    creature({5, 0, 5});  // came while it was hidden
    f.frame();
    m->gameObject().SetActive(true);
    f.frame();
    EXPECT_EQ(shownDots(*m).size(), 1u) << "shown again, the radar looks round at once";
    // Arrives after the scan made on showing, so only the repeating scan can find it. This catches
    // a timer that does not start again.
    creature({-5, 0, 5});
    for (int i = 0; i < 62; ++i) f.frame();
    EXPECT_EQ(shownDots(*m).size(), 2u) << "and keeps looking every second";
}

TEST_F(MinimapTest, CreaturesOnOtherLayersGetNoDot) {
    creature({5, 0, 5}, kMate);
    creature({-5, 0, 5}, 0);
    creature({5, 0, -5}, kEnemy);
    // Only Enemy is asked for, so the creature on the known layer Mate is left out just like the
    // one on layer 0. The remaining one at (5, 0, -5) gives the dot (0.5, -0.5).
    Minimap* m = radar(4, {"Enemy"});
    f.frame();
    EXPECT_EQ(m->found(), 1u);
    ASSERT_EQ(shownDots(*m).size(), 1u);
    EXPECT_EQ(placed(*shownDots(*m)[0]), Vec2(0.5f, -0.5f));
}

TEST_F(MinimapTest, AnUnknownLayerNameIsReportedAndShowsNothing) {
    creature({5, 0, 5});
    // The settings hold the name Enemy, so this one matches no layer. One warning has to quote the
    // name, and the creature nearby must not be found by some fallback.
    Minimap* m = radar(4, {"Enemies"});
    f.frame();
    EXPECT_EQ(m->found(), 0u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("\"Enemies\""));
}

TEST_F(MinimapTest, TheHeadingMarkerTurnsClockwiseAsTheTrackedObjectTurnsRight) {
    struct Case {
        float yaw;
        float z;     // the marker's roll
        Vec2 up;     // where its top points on the screen
    };
    // The roll is 360 minus the yaw, because a positive roll turns anticlockwise on the screen: a
    // yaw of 90 gives 270 and the top points right. The top is at (sin yaw, cos yaw), which for 45
    // is 0.7071 both ways.
    const Case cases[] = {
        {0, 0, {0, 1}}, {90, 270, {1, 0}}, {180, 180, {0, -1}}, {270, 90, {-1, 0}}, {45, 315, {0.7071f, 0.7071f}},
    };
    radar(2);
    f.frame();
    for (const Case& c : cases) {
        hero->transform().setEulerAngles({0, c.yaw, 0});
        f.frame();
        const Vec3 e = marker->transform().eulerAngles();
        // Folds a negative angle into the same turn, so -90 compares as 270.
        EXPECT_NEAR(std::fmod(e.z + 360.0f, 360.0f), c.z, 1e-2) << c.yaw;
        const Vec3 up = marker->transform().up();
        EXPECT_NEAR(up.x, c.up.x, 1e-3) << c.yaw;
        EXPECT_NEAR(up.y, c.up.y, 1e-3) << c.yaw;
    }
}

TEST_F(MinimapTest, WithoutATrackedObjectItFollowsThePlayersCharacter) {
    creature({5, 0, 5});
    Minimap* m = radar(2);
    // With neither a target nor a player the first frame must pass without finding anything, even
    // though a creature is near.
    m->targ = nullptr;
    f.frame();
    EXPECT_EQ(m->found(), 0u);
    GameObject* ch = f.world.CreateGameObject("Character");
    ch->transform().setPosition({100, 0, 100});
    BasicPlayerController::pl = ch->AddComponent<Player>();
    // Scans by hand rather than waiting for the repeat. The character at (100, 0, 100) then slides
    // the map to 40 - 10 = 30 and 30 - 10 = 20.
    m->Scan();
    f.frame();
    EXPECT_EQ(m->found(), 1u);
    EXPECT_EQ(placed(m->gameObject()), Vec2(30, 20));
}

// --- the static map ------------------------------------------------------------------------------

class StaticMap : public MinimapTest {
  protected:
    // The component sits on the marker and the picture on its parent, so placing the marker moves
    // it over the map. A null center leaves the map centred on the terrain's middle.
    MinimapStatic* map(Vec2 size, float scale, GameObject* center) {
        GameObject* m = f.makeBox("Map", canvas, {0, 0}, size, false);
        m->AddComponent<ui::RawImage>();
        GameObject* mark = f.makeBox("Marker", m, {0, 0}, {16, 16});
        auto* s = mark->AddComponent<MinimapStatic>();
        s->targ = hero;
        s->center = center;
        s->scale = scale;
        return s;
    }
};

TEST_F(StaticMap, TheMarkerShowsTheOffsetFromTheCentreHeldToItsRange) {
    struct Case {
        Vec3 at;
        Vec2 marker;
    };
    // The offset is held to 100 units on each axis by itself, then scaled by 0.1. In the first row
    // x = 250 is held to 100 and gives 10, while z = -30 is within range and gives -3.
    const Case cases[] = {
        {{250, 4, -30}, {10, -3}},
        {{0, 0, 0}, {0, 0}},
        {{-1000, 0, 99}, {-10, 9.9f}},   // held to 100 world units along x
        {{5000, 0, -5000}, {10, -10}},
    };
    GameObject* origin = f.world.CreateGameObject("Centre");
    MinimapStatic* s = map({60, 60}, 0.1f, origin);
    f.frame();
    EXPECT_EQ(s->parsize().x, 120);
    EXPECT_EQ(s->size(), 100);
    for (const Case& c : cases) {
        hero->transform().setPosition(c.at);
        f.frame();
        const Vec2 got = placed(s->gameObject());
        EXPECT_NEAR(got.x, c.marker.x, 1e-4) << c.at.x;
        EXPECT_NEAR(got.y, c.marker.y, 1e-4) << c.at.z;
    }
}

TEST_F(StaticMap, AtTheTerrainsCornersTheMarkerIsAtTheMapsCorners) {
    GameObject* ground = f.world.CreateGameObject("Ground");
    auto* terrain = ground->AddComponent<Terrain>();
    terrain->size = 1000;
    terrain->resolution = 17;
    terrain->treeCount = terrain->bushCount = terrain->grassCount = 0;
    // A 400-unit map of the whole 1000-unit terrain, centred on its middle (the default).
    MinimapStatic* s = map({400, 400}, 0.4f, nullptr);
    // Set before the first frame, and found again below as the width of the texture on the
    // marker's parent.
    s->terrainPicture = 32;
    f.frame();
    struct Case {
        Vec3 at;
        Vec2 marker;
    };
    // The marker is at 0.4 times the distance from (500, 500), so x = 0 gives -200, which is half
    // of the 400-unit map.
    const Case cases[] = {
        {{0, 0, 0}, {-200, -200}},
        {{1000, 0, 0}, {200, -200}},
        {{0, 0, 1000}, {-200, 200}},
        {{1000, 0, 1000}, {200, 200}},
        {{500, 20, 500}, {0, 0}},
    };
    for (const Case& c : cases) {
        hero->transform().setPosition(c.at);
        f.frame();
        const Vec2 got = placed(s->gameObject());
        EXPECT_NEAR(got.x, c.marker.x, 1e-3) << c.at.x << ", " << c.at.z;
        EXPECT_NEAR(got.y, c.marker.y, 1e-3) << c.at.x << ", " << c.at.z;
    }
    const auto* picture = s->transform().parent()->gameObject().GetComponent<ui::RawImage>();
    ASSERT_NE(picture->texture, nullptr);
    EXPECT_EQ(picture->texture->width, 32);
    EXPECT_THAT(warnings, IsEmpty());
}

TEST(TerrainMap, IsDrawnFromTheHeightsWithTheFarEdgeOnTop) {
    // Water over the near (low z) half, low green ground over the far half, one high corner.
    Heightmap h;
    h.resolution = 9;
    h.size = 80;
    // Heights are stored row by row with x running fastest, so z picks the row. The rows z = 0 to
    // 3 lie at -5 and the rest at 6, apart from the last value of 60.
    for (int z = 0; z < 9; ++z) {
        for (int x = 0; x < 9; ++x) h.heights.push_back(z < 4 ? -5.0f : (x == 8 && z == 8 ? 60.0f : 6.0f));
    }
    const ew::Image img = MinimapStatic::TerrainMap(h, 0, 16);
    ASSERT_EQ(img.width, 16);
    // Image row 1 is near the top and must show high z; row 14 must show low z. Column 8 is
    // mid-width, away from the high corner at the right end. A picture drawn upside down would
    // swap the two colours.
    const std::uint8_t* top = img.pixel(8, 1);
    const std::uint8_t* bottom = img.pixel(8, 14);
    EXPECT_GT(bottom[2], bottom[0]) << "water is blue";
    EXPECT_GT(top[1], top[2]) << "low land is green";
    EXPECT_EQ(top[3], 255);
    EXPECT_EQ(bottom[3], 255);
}

}  // namespace
}  // namespace ew::test
