/*
 * Tests the red flash at the edge of the screen when the player is hurt. No test reports a blow:
 * each just changes `HP` and runs a frame, and the flash has to notice the drop by itself. The
 * result is read twice, from the component's `alpha` and from the vertices that were really drawn.
 * The player pointer and the settings are global, so the destructor puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../flow/TempStore.h"
#include "../platform/ui/UiFixture.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "flow/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/services/Prefs.h"
#include "ui/HitFlash.h"

namespace ew {
namespace {

/// A HUD canvas with the flash stretched over it, and the human player's character.
struct HitFlashTest : ::testing::Test {
    test::UiFixture ui;
    test::TempStore store;
    HitFlash* flash = nullptr;
    Player* player = nullptr;

    HitFlashTest() {
        GameObject* hud = ui.makeCanvas("HUD");
        GameObject* o = ui.makeRect("Hit Flash", hud, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0},
                                    false);
        flash = o->AddComponent<HitFlash>();
        flash->color = {0.8f, 0.1f, 0.05f, 1};
        GameObject* c = ui.world.CreateGameObject("Ember");
        player = c->AddComponent<Player>();
        player->HP = 200;
        player->maxhp = 200;
        // The flash finds its character through this pointer.
        BasicPlayerController::pl = player;
        // Lets the flash see 200 health once, so that the first blow of a test is a drop from a
        // known value.
        ui.frame();
    }
    ~HitFlashTest() override {
        // The character belongs to the world in `ui`, which is destroyed after this body, so the
        // pointer must not be left behind.
        BasicPlayerController::pl = nullptr;
        Prefs::global().DeleteAll();
        // Applied after the deletion, so that reduced motion set by one test does not reach the
        // next.
        PlayerSettings::apply();
    }
    /// The most opaque vertex the flash put into the draw list, 0 to 255.
    int drawnAlpha() {
        int most = 0;
        // Stays 0 if nothing was drawn.
        for (const UiVertex& v : ui.ui().drawList().vertices) most = std::max<int>(most, v.color.a);
        return most;
    }
    void seconds(float s) {
        // Frames are a sixtieth of a second, and the half rounds to the nearest count: 0.1 s is 6
        // frames.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) ui.frame();
    }
};

TEST_F(HitFlashTest, StrengthGrowsWithTheShareOfHealthTakenAndStaysWithinOne) {
    // The strength is 0.4 plus 0.6 times the damage over a quarter of the full health, capped at
    // 1. For 10 of 200 the quarter is 50, so 0.4 + 0.6 * 0.2 = 0.52; for 5 of 20 the quarter is 5
    // and the result is full.
    struct Case {
        float damage, maxhp, strength;
    } cases[] = {
        {0, 200, 0},         {-5, 200, 0},       {10, 0, 0},           // nothing to show
        {1, 200, 0.4f + 0.6f * 0.02f},                                 // a scratch shows
        {10, 200, 0.4f + 0.6f * 0.2f},  {25, 200, 0.4f + 0.6f * 0.5f},
        {50, 200, 1},        {150, 200, 1},      {5000, 200, 1},       // full from a quarter on
        {5, 20, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.damage << " of " << c.maxhp);
        EXPECT_NEAR(flash->strengthFor(c.damage, c.maxhp), c.strength, 1e-5f);
    }
}

TEST_F(HitFlashTest, ABlowOnThePlayerFlashesTheEdgeAndFadesToNothing) {
    EXPECT_EQ(drawnAlpha(), 0) << "nothing before a blow";
    // Exactly a quarter of the full health, the smallest blow of full strength.
    player->HP -= 50;
    ui.frame();
    EXPECT_GT(flash->alpha(), 0.5f);
    EXPECT_GT(drawnAlpha(), 100);
    // The red is at the edge: the middle of the screen is not covered by anything opaque.
    for (const UiVertex& v : ui.ui().drawList().vertices) {
        // A box of 480 by 220 around the middle of the 1280 by 720 screen.
        const bool inside = v.position.x > 400 && v.position.x < 880 && v.position.y > 250 &&
                            v.position.y < 470;
        if (inside) {
            EXPECT_EQ(v.color.a, 0) << v.position.x << ", " << v.position.y;
        }
    }
    seconds(flash->longest + 0.1f);
    EXPECT_EQ(flash->alpha(), 0);
    EXPECT_EQ(drawnAlpha(), 0);
}

TEST_F(HitFlashTest, HeavierBlowsFlashStrongerAndLonger) {
    // Strengths of about 0.45, 0.64 and 1, so each blow should beat the one before; the order
    // matters.
    struct Case {
        float damage;
    } cases[] = {{4}, {20}, {60}};
    float lastAlpha = 0, lastLength = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // The last flash has to end first, or its remainder would mix with the next one.
        seconds(flash->longest + 0.1f);
        player->HP = 200;
        // This frame shows the flash the restored 200, from which the next drop is measured.
        ui.frame();
        player->HP -= c.damage;
        ui.frame();
        const float alpha = flash->alpha();
        EXPECT_GT(alpha, lastAlpha);
        float length = 0;
        // The limit of 5 s ends the loop even if the flash never fades.
        while (flash->alpha() > 0 && length < 5) {
            ui.frame();
            length += 1.0f / 60;
        }
        EXPECT_GT(length, lastLength);
        lastAlpha = alpha;
        lastLength = length;
    }
}

TEST_F(HitFlashTest, BlowAfterBlowNeverAddsUpToAStillRedScreen) {
    // A pack biting every few frames for three seconds.
    float most = 0;
    // One blow each sixth frame, 30 in all, each coming soon after the last.
    for (int i = 0; i < 180; ++i) {
        if (i % 6 == 0) player->HP -= 30;
        ui.frame();
        most = std::max(most, flash->alpha());
    }
    // A new blow may renew the flash but not add to it; the small margin is for rounding.
    EXPECT_LE(most, flash->peakAlpha + 1e-6f);
    seconds(flash->longest + 0.1f);
    EXPECT_EQ(flash->alpha(), 0) << "gone once the blows stop";
}

TEST_F(HitFlashTest, HealingAndANewCharacterDoNotFlash) {
    player->HP += 40;  // regeneration, a level gained
    ui.frame();
    EXPECT_EQ(flash->alpha(), 0);
    GameObject* c = ui.world.CreateGameObject("Ember 2");
    auto* next = c->AddComponent<Player>();
    next->HP = 10;  // a fresh character at less health than the last one had
    next->maxhp = 200;
    // From 240 to 10 would look like a heavy blow if the health of the two characters were
    // compared, so a change of pointer has to start afresh.
    BasicPlayerController::pl = next;
    ui.frame();
    EXPECT_EQ(flash->alpha(), 0);
}

TEST_F(HitFlashTest, ReducedMotionShowsNoFlash) {
    player->HP -= 20;
    ui.frame();
    // Makes sure that a flash is under way, or the check after the setting would prove nothing.
    ASSERT_GT(flash->alpha(), 0);
    PlayerSettings::set(PlayerSettings::kReducedMotion, 1);
    ui.frame();
    EXPECT_EQ(flash->alpha(), 0) << "a flash under way stops";
    // Half of the full health, which would flash at full strength without the setting.
    player->HP -= 100;
    ui.frame();
    EXPECT_EQ(flash->alpha(), 0);
    EXPECT_EQ(drawnAlpha(), 0);
}

}  // namespace
}  // namespace ew
