/*
 * Runs a help line through minutes of simulated play and checks when it can be read and which
 * lines it holds. Time moves only through `runUntil`, and `shown` reduces what is drawn to a share
 * from 0 to 1. The time already seen, the keyboard flag and the debug flag are static and outlive
 * a world, so the fixture sets them before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "combat/DebugHitKey.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "ui/HelpLine.h"

namespace ew {
namespace {

// A quarter is exact in binary, so `elapsed` adds up without drift over hundreds of steps.
constexpr float kStep = 0.25f;
constexpr float kBaseAlpha = 0.75f;

// A help line on a text as the HUD has it, run on game time in quarter-second frames.
class HelpLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setSink([](LogLevel, std::string_view) {});
        // Without this, a test that ran past the first minute would leave the next one with a line
        // already gone.
        HelpLine::ForgetSeen();
        HelpLine::keyboard = true;
        DebugHitKey::enabled = false;
        line = make();
    }
    void TearDown() override {
        HelpLine::ForgetSeen();
        HelpLine::keyboard = true;
        DebugHitKey::enabled = false;
        world.clock().timeScale = 1;
        log::setSink(nullptr);
    }
    HelpLine* make() {
        GameObject* o = world.CreateGameObject("Hint");
        auto* t = o->AddComponent<ui::Text>();
        // Below 1 on purpose, so a fade that overwrote the text's own alpha would be noticed.
        t->color.a = kBaseAlpha;
        auto* h = o->AddComponent<HelpLine>();
        h->touchText = "Joystick: walk";
        h->keysText = "Keys: W A S D walk";
        h->debugText = "K: strike";
        return h;
    }
    void runUntil(float seconds) {
        // `seconds` is a moment counted from the start of the test, not a length, and a moment
        // already passed runs nothing. The half step makes the loop end on the nearest tick.
        // `elapsed` grows even while the time scale is 0.
        while (elapsed + kStep / 2 < seconds) {
            world.Tick(kStep);
            elapsed += kStep;
        }
    }
    ui::Text& text() { return *line->GetComponent<ui::Text>(); }
    /// How much of the line a player sees: the alpha it is drawn with over the authored one.
    float shown() {
        ui::Text& t = text();
        const auto* group = line->GetComponent<ui::CanvasGroup>();
        // `make` adds no CanvasGroup, so a result above 0 needs one supplied by the running
        // components.
        if (!t.isActiveAndEnabled() || !group) return 0;
        return t.color.a * group->alpha / kBaseAlpha;
    }

    World world;
    HelpLine* line = nullptr;
    float elapsed = 0;
};

TEST_F(HelpLineTest, StaysForTheFirstMinuteOfPlayThenFadesSmoothly) {
    struct Sample {
        float seconds;
        float least, most;
    };
    // The moments must rise, as time cannot be turned back.
    const Sample samples[] = {
        {0.25f, 1, 1}, {30, 1, 1}, {59, 1, 1},
        {61, 0.05f, 0.95f},  // part way through the fade, neither shown nor gone
        {70, 0, 0},
    };
    for (const Sample& s : samples) {
        runUntil(s.seconds);
        EXPECT_GE(shown(), s.least) << "at " << s.seconds << " s";
        EXPECT_LE(shown(), s.most) << "at " << s.seconds << " s";
    }
    EXPECT_EQ(line->GetComponent<ui::CanvasGroup>()->alpha, 0) << "a line that has gone draws nothing";
    EXPECT_FLOAT_EQ(text().color.a, kBaseAlpha) << "the text keeps its own colour";
}

TEST_F(HelpLineTest, TheFadeHasNoJumps) {
    float before = 1;
    for (float t = 59; t < 63; t += kStep) {
        runUntil(t);
        EXPECT_LE(shown(), before);
        // Losing less than a quarter in each step means that the fade takes at least five steps,
        // more than a second.
        EXPECT_LT(before - shown(), 0.25f) << "at " << t << " s: a cut, not a fade";
        before = shown();
    }
    EXPECT_EQ(shown(), 0);
}

TEST_F(HelpLineTest, AScreenChangeOrAReplayDoesNotBringItBack) {
    runUntil(70);
    ASSERT_EQ(shown(), 0);
    line->gameObject().SetActive(false);
    runUntil(75);
    line->gameObject().SetActive(true);
    runUntil(76);
    EXPECT_EQ(shown(), 0) << "its screen shown again";

    // The first line stays in the world; from here on `line` and `shown` refer to the new one.
    line = make();  // the scene played again in the same session
    runUntil(77);
    EXPECT_EQ(shown(), 0);

    HelpLine::ForgetSeen();  // a new session
    runUntil(78);
    // The same component shows again, without being made anew, once the seen time is forgotten.
    EXPECT_EQ(shown(), 1);
}

TEST_F(HelpLineTest, OnlyTimeOnScreenAndUnpausedCounts) {
    runUntil(30);
    line->gameObject().SetActive(false);  // flying: the ground controls are hidden
    runUntil(130);
    line->gameObject().SetActive(true);
    world.clock().timeScale = 0;  // paused
    runUntil(230);
    world.clock().timeScale = 1;
    runUntil(231);
    EXPECT_EQ(shown(), 1) << "about 31 s of play on screen so far";
    // 30 s before hiding and 32 s since the pause ended make 62 s that count; the 100 s hidden and
    // the 100 s paused do not.
    runUntil(262);
    EXPECT_EQ(shown(), 0);
}

TEST_F(HelpLineTest, TheKeysShowOnlyWithAKeyboardAndTheDebugKeyOnlyWithDebug) {
    struct Case {
        bool keyboard, debug;
        const char* expected;
    };
    const Case cases[] = {
        {false, false, "Joystick: walk"},
        {true, false, "Joystick: walk\nKeys: W A S D walk"},
        {true, true, "Joystick: walk\nKeys: W A S D walk\nK: strike"},
        {false, true, "Joystick: walk\nK: strike"},
    };
    for (const Case& c : cases) {
        HelpLine::keyboard = c.keyboard;
        DebugHitKey::enabled = c.debug;
        // Each case gets a new line, made after the flags are set. The four cases take about 4 s
        // together, far from the fade.
        HelpLine* h = make();
        runUntil(elapsed + 1);
        EXPECT_EQ(h->GetComponent<ui::Text>()->text, c.expected)
            << "keyboard " << c.keyboard << ", debug " << c.debug;
    }
}

}  // namespace
}  // namespace ew
