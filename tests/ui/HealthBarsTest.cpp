/*
 * Checks the health bars of monsters as drawn on the HUD. The tests set a bar's health through its
 * local x scale, where 10 is full, then ask `place` for a rectangle and opacity or run a frame and
 * read the vertices in the draw list. Nothing else in the fixture draws, so that list holds the
 * bars alone. The last test loads the shipped templates instead and checks how they are built.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "../platform/ui/UiFixture.h"
#include "app/ContentLoader.h"
#include "combat/HealthBar.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "ui/HealthBars.h"

namespace ew {
namespace {

/// A HUD with the bars, the main camera 10 units behind and 5 above the origin
/// looking at it, and a monster at the origin whose bar sits 2 units up.
struct HealthBarsTest : ::testing::Test {
    test::UiFixture ui;
    HealthBars* bars = nullptr;
    Camera* camera = nullptr;
    GameObject* monster = nullptr;
    HealthBar* bar = nullptr;

    HealthBarsTest() {
        GameObject* hud = ui.makeCanvas("HUD");
        bars = ui.makeRect("Health Bars", hud, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, false)
                   ->AddComponent<HealthBars>();
        GameObject* c = ui.world.CreateGameObject("Main Camera");
        c->tag = "MainCamera";
        c->transform().setPosition({0, 5, -10});
        // Aims at the height of the bar, so the anchor of a monster at the origin falls in the
        // middle of the screen.
        c->transform().LookAt({0, 2, 0});
        camera = c->AddComponent<Camera>();
        monster = ui.world.CreateGameObject("Wolf");
        GameObject* hp = ui.world.CreateGameObject("HP", &monster->transform());
        hp->transform().setLocalPosition({0, 2, 0});
        // An x scale of 10 is full health; the tests lower it from here.
        hp->transform().setLocalScale({10, 1, 1});
        bar = hp->AddComponent<HealthBar>();
        ui.frame();
    }
    // Only x carries the health: a share of 0.6 gives a scale of 6.
    void setHealth(float share) { bar->transform().setLocalScale({10 * share, 1, 1}); }
    /// The bar's anchor on the screen, in the HUD's canvas units from its middle.
    Vec2 anchor() const {
        // WorldToScreenPoint counts from a corner, so half the screen is taken off: (640, 360)
        // becomes (0, 0).
        const Vec3 p = camera->WorldToScreenPoint(bar->transform().position());
        return {p.x - 640, p.y - 360};  // 1280×720: one unit a pixel
    }
};

TEST_F(HealthBarsTest, TheBarFacesTheCameraWhicheverWayItsMonsterTurns) {
    // An unhurt bar is hidden by default, so it needs damage before there is a rectangle to
    // measure.
    setHealth(0.5f);
    struct Case {
        float heading;
    } cases[] = {{0}, {45}, {90}, {135}, {180}, {270}, {300}};
    ui::Rect first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        monster->transform().setRotation(Quat::Euler(0, c.heading, 0));
        ui::Rect r;
        float opacity = 0;
        // The result tells whether the bar is shown; the rectangle and opacity come back through
        // the last two arguments.
        ASSERT_TRUE(bars->place(*bar, *camera, r, opacity));
        EXPECT_FLOAT_EQ(opacity, 1);
        // Heading 0 has to stay the first case, because all later ones are compared with its
        // rectangle.
        if (c.heading == 0) first = r;
        // Never edge-on: the same flat rectangle on the screen from every side.
        EXPECT_NEAR(r.width, first.width, 1e-3f);
        EXPECT_NEAR(r.height, first.height, 1e-3f);
        EXPECT_GE(r.width, 60) << "readable on a phone";
        EXPECT_GE(r.height, 10);
        EXPECT_NEAR(r.x + r.width / 2, anchor().x, 1e-2f) << "centred over the monster";
        EXPECT_GT(r.y, anchor().y) << "above the bar's anchor";
    }
}

TEST_F(HealthBarsTest, ShownWhileHurtAliveNearAndInFront) {
    // The camera stands at z -10, so a monster at z -30 is 20 units behind it. One at z 40 is
    // about 50 units away and shown, one at z 70 about 80 away and hidden, so the limit lies
    // between the two.
    struct Case {
        const char* what;
        float health;
        Vec3 monsterAt;
        bool showFull, shown;
    } cases[] = {
        {"hurt", 0.6f, {0, 0, 0}, false, true},
        {"unhurt", 1, {0, 0, 0}, false, false},
        {"unhurt with showFull", 1, {0, 0, 0}, true, true},
        {"dead", 0, {0, 0, 0}, false, false},
        {"behind the camera", 0.6f, {0, 0, -30}, false, false},
        {"beyond the distance", 0.6f, {0, 0, 70}, false, false},
        {"far but within it", 0.6f, {0, 0, 40}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setHealth(c.health);
        monster->transform().setPosition(c.monsterAt);
        // Set in each case, so the one with showFull does not affect those after it.
        bars->showFull = c.showFull;
        ui::Rect r;
        float opacity = 0;
        EXPECT_EQ(bars->place(*bar, *camera, r, opacity), c.shown);
        ui.frame();
        // The decision of `place` has to agree with what a real frame draws: no vertices at all
        // for a hidden bar.
        EXPECT_EQ(ui.ui().drawList().vertices.empty(), !c.shown) << "drawn as placed";
    }
}

TEST_F(HealthBarsTest, TheFillShowsTheHealthLeftInAColourOfItsOwn) {
    struct Case {
        float health;
    } cases[] = {{0.25f}, {0.5f}, {0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        setHealth(c.health);
        ui.frame();
        const auto& v = ui.ui().drawList().vertices;
        // Two quads of four vertices. The indices below rely on this count, so the test stops here
        // if it differs.
        ASSERT_EQ(v.size(), 8u) << "a backing and a fill";
        // The limits start far outside the screen, so the first vertex of each quad replaces them.
        float backL = 1e9f, backR = -1e9f, fillL = 1e9f, fillR = -1e9f;
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Vertices 0 to 3 are the backing and 4 to 7 the fill drawn over it.
            float& l = i < 4 ? backL : fillL;
            float& r = i < 4 ? backR : fillR;
            l = std::min(l, v[i].position.x);
            r = std::max(r, v[i].position.x);
        }
        // The border is taken off on both sides: a backing 100 wide with a border of 2 leaves 96,
        // of which a health of 0.25 fills 24.
        const float inner = backR - backL - 2 * bars->border;
        EXPECT_NEAR(fillR - fillL, inner * c.health, 0.05f);
        // Warm amber, not the dragon's red: plenty of green in it, little blue.
        const Color32 fill = v[5].color;
        EXPECT_GT(fill.g, 120);
        EXPECT_LT(fill.b, 120);
        EXPECT_GT(fill.r, 200);
        EXPECT_LT(v[0].color.r, 60) << "a dark backing";
    }
}

TEST_F(HealthBarsTest, ManyBarsAreOneGraphicInOneBatch) {
    for (int i = 0; i < 40; ++i) {
        GameObject* m = ui.world.CreateGameObject("Wolf " + std::to_string(i));
        // A grid of eight columns and five rows, from x -12, z 0 for the first to x 9, z 16 for
        // the last, all in front of the camera and near enough to be shown.
        m->transform().setPosition({static_cast<float>(i % 8) * 3 - 12, 0, static_cast<float>(i / 8) * 4});
        GameObject* hp = ui.world.CreateGameObject("HP", &m->transform());
        hp->transform().setLocalPosition({0, 2, 0});
        // Half of the full scale, so each of these monsters counts as hurt.
        hp->transform().setLocalScale({5, 1, 1});
        hp->AddComponent<HealthBar>();
    }
    ui.frame();
    // Eight vertices for each of the 40; the fixture's own monster is unhurt and adds none.
    EXPECT_EQ(ui.ui().drawList().vertices.size(), 40u * 8);
    EXPECT_EQ(ui.ui().drawList().commands.size(), 1u);
}

/// Every template with a health bar: the bar is the HUD's, with no mesh of its own
/// (so nothing of it turns with the monster or casts a shadow).
TEST(HealthBarContent, MonsterBarsAreHudBarsWithoutMeshes) {
    test::TempStore store;
    World world;
    // The shipped content is loaded, so an edit to a template can fail this test without any
    // change to the code.
    Content content{EW_SOURCE_CONTENT_DIR};
    loadGameContent(content, world);
    const char* monsters[] = {"Wolf", "Boar", "Goblin", "Troll", "FFTarget"};
    for (const char* name : monsters) {
        SCOPED_TRACE(name);
        GameObject* t = Resources::LoadTemplate(name);
        ASSERT_NE(t, nullptr);
        Transform* hp = t->transform().Find("HP");
        // Stops before `hp` is used, since a template without a child of that name gives null.
        ASSERT_NE(hp, nullptr);
        EXPECT_NE(hp->gameObject().GetComponent<HealthBar>(), nullptr);
        EXPECT_EQ(hp->gameObject().GetComponentInChildren<MeshRenderer>(true), nullptr);
        EXPECT_EQ(hp->gameObject().GetComponentInChildren<SkinnedMeshRenderer>(true), nullptr);
    }
    GameObject* number = Resources::LoadTemplate("HitText");
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(number->GetComponentInChildren<TextMesh>(true)->overlay)
        << "damage numbers are drawn over the bodies";
}

}  // namespace
}  // namespace ew
