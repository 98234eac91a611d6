/*
 * Runs whole play scenes headless and checks what a blow makes visible: the screen flash and
 * camera kick when the player is hit, and the health bar of a hurt monster. The scene named by the
 * test parameter is loaded before the test body, which then lets game time pass, finds the live
 * objects in the world, deals damage through Hit and reads the effect back from the HUD or the
 * camera.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/GameWorld.h"
#include "app/ContentLoader.h"
#include "camera/NewCamera.h"
#include "combat/HealthBar.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/RegionController.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "ui/GameGUI.h"
#include "ui/HealthBars.h"
#include "ui/HitFlash.h"

namespace ew::test {
namespace {

/// The play scenes as the game builds them, headless.
class FightFeedbackScene : public ::testing::TestWithParam<const char*>, protected GameWorld {
  protected:
    void SetUp() override {
        load(GetParam());
    }
};

TEST_P(FightFeedbackScene, ABlowOnThePlayerFlashesTheHudAndKicksTheCamera) {
    seconds(0.5f);
    Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr);
    auto* flash = world.FindObjectOfType<HitFlash>();
    ASSERT_NE(flash, nullptr) << "the HUD has the flash";
    NewCamera* cam = NewCamera::instance.get();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(flash->alpha(), 0);
    // A fifth of the maximum, so a player with 100 takes 20. No attacker is needed for the
    // feedback.
    player->Hit(static_cast<float>(player->maxhp) * 0.2f, nullptr);
    // A single frame is enough for both effects to show; they are read here before they have time
    // to fade.
    world.Tick(1.0f / 60);
    EXPECT_GT(flash->alpha(), 0);
    EXPECT_GT(cam->kickOffset().magnitude(), 0);
    seconds(1);
    // Exactly zero, not just small: both effects must end within the second.
    EXPECT_EQ(flash->alpha(), 0);
    EXPECT_EQ(cam->kickOffset(), Vec3::zero());
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_P(FightFeedbackScene, AHurtMonsterShowsItsBarOverItsHead) {
    seconds(0.5f);
    auto* bars = world.FindObjectOfType<HealthBars>();
    ASSERT_NE(bars, nullptr) << "the HUD draws the bars";
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    std::vector<HealthBar*> found;
    world.FindObjectsOfType(found);
    ASSERT_FALSE(found.empty()) << "the monsters carry bars";
    HealthBar* bar = found.front();
    // The bar sits on a child object, so its parent is the monster that gets moved and hit.
    GameObject& monster = bar->transform().parent()->gameObject();
    // The player goes to the monster's region: a far region fades its monsters out, bars too.
    if (const Transform* home = monster.transform().parent()) {
        if (home->gameObject().GetComponent<RegionController>()) {
            Player* player = BasicPlayerController::pl.get();
            ASSERT_NE(player, nullptr);
            player->transform().setPosition(home->position() + Vec3(0, 3, 0));
            seconds(1);
        }
    }
    // Full opacity must hold first; otherwise the bar could be hidden below by the region's fade
    // and not by full health.
    ASSERT_EQ(bar->opacity, 1);
    auto* body = monster.GetComponent<Hitable>();
    ASSERT_NE(body, nullptr);
    // Brought before the camera and hit.
    const Transform& view = camera->transform();
    // 12 units ahead and 2 down: a camera at (0, 5, 0) looking along +Z puts the monster at (0, 3,
    // 12). No frame runs after this, so neither moves before the bar is placed.
    monster.transform().setPosition(view.position() + view.forward() * 12 - Vec3(0, 2, 0));
    ui::Rect r;
    float opacity = 0;
    EXPECT_FALSE(bars->place(*bar, *camera, r, opacity)) << "hidden while unhurt";
    body->Hit(static_cast<float>(body->maxhp) * 0.3f, nullptr);
    // With a maximum of 200 the blow takes 60 and leaves 140 / 200 = 0.7; the tolerance covers
    // float rounding.
    EXPECT_NEAR(bar->fill(), 0.7f, 1e-3f);
    EXPECT_TRUE(bars->place(*bar, *camera, r, opacity));
    EXPECT_GT(opacity, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(PlayScenes, FightFeedbackScene, ::testing::Values("Valley", "Highlands"));

}  // namespace
}  // namespace ew::test
