/*
 * Exercises showing, fading and going back between screens in a bare world, without the game's
 * content. Each test creates screens and buttons, lets the manager register them, then drives them
 * by Click, Fade or SetActive and advances time in fixed steps. The manager's registry and its
 * current screen are static, so they have to be rebuilt once the screens exist. Two clocks matter:
 * tweens run on unscaled time, while the wait before a screen is hidden follows game time.
 */
#include <gtest/gtest.h>

#include "assets/AssetManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/particles/ParticleSystem.h"
#include "ui/NGotoObject.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"
#include "ui/UnscaledTimeParticle.h"
#include "ui/tween/XTweener.h"

namespace ew {
namespace {

// A coarse step that still leaves several frames inside each fade; the times used below are
// multiples of it.
constexpr float kFrame = 0.05f;

// Stands in for a visible tween and only keeps the last value it was given, held to 0 to 1. The
// start value -1 lies outside that range, so it shows that no value has come yet.
class FactorTween : public XTweener {
public:
    float factor = -1;
    void ChangeValue(float f) override { factor = std::clamp(f, 0.0f, 1.0f); }
};

class NavigationTest : public ::testing::Test {
protected:
    void SetUp() override {
        log::setSink([](LogLevel, std::string_view) {});
        manager = world.CreateGameObject("UI")->AddComponent<NavigationManager>();
    }
    void TearDown() override { log::setSink(nullptr); }

    // The tween is on a child named panel, so a screen has to look among its children to find it.
    // Its 0.2 seconds are shorter than the fade times used here, so it ends before the screen is
    // hidden. The active state is set last, when the key and time are already in place.
    NavigationObject* screen(const std::string& key, float time, bool active = true) {
        GameObject* o = world.CreateGameObject(key);
        auto* tween = world.CreateGameObject("panel", &o->transform())->AddComponent<FactorTween>();
        tween->duration = 0.2f;
        auto* s = o->AddComponent<NavigationObject>();
        s->key = key;
        s->time = time;
        o->SetActive(active);
        return s;
    }
    // Runs Awake by hand because the screens are made after the manager. Call it after the last
    // screen() and before using a key.
    void rebuild() { manager->Awake(); }
    NGotoObject* button(const std::string& todisable, const std::string& togo, const std::string& toback,
                        Transform* parent = nullptr) {
        auto* b = world.CreateGameObject("button", parent)->AddComponent<NGotoObject>();
        b->todisable = todisable;
        b->togo = togo;
        b->toback = toback;
        return b;
    }
    // The small margin keeps rounding in the sum from adding a frame: run(0.2f) gives four ticks
    // of 0.05, not five.
    void run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) world.Tick(kFrame);
    }
    World world;
    NavigationManager* manager = nullptr;
};

TEST_F(NavigationTest, ShownDuringItsFadeAScreenStaysVisible) {
    NavigationObject* s = screen("pause", 0.4f);
    rebuild();
    s->Fade();
    run(0.2f);
    // The fade is halfway, at 0.2 of 0.4 seconds. The wait that is already running must then not
    // hide the screen when 0.4 comes; the check is made at 0.6.
    NavigationManager::SetActive("pause", true);
    run(0.4f);
    EXPECT_TRUE(s->gameObject().activeSelf());
}

TEST_F(NavigationTest, AnEarlierPendingFadeEndsTheScreenAtItsOwnTime) {
    NavigationObject* s = screen("pause", 0.4f);
    rebuild();
    s->Fade();
    run(0.1f);
    s->Animate();
    run(0.1f);
    // This second fade starts at 0.2 and by itself would hide the screen only at 0.6, so being
    // hidden by 0.45 must come from the first.
    s->Fade();
    run(0.25f);  // t = 0.45: the first sequence found the flag cleared at 0.4
    EXPECT_FALSE(s->gameObject().activeSelf());
    EXPECT_EQ(world.routineCount(), 0u) << "the deactivation ended the second sequence";
}

TEST_F(NavigationTest, AtTimeScaleZeroTweensFinishButTheScreenWaitsForGameTime) {
    NavigationObject* s = screen("gover", 0.4f);
    rebuild();
    auto* tween = s->gameObject().GetComponentInChildren<FactorTween>();
    run(0.3f);
    world.clock().timeScale = 0;
    s->Fade();
    // A full second of frames is ample for the 0.2 second tween, yet adds nothing to the game time
    // that the hiding waits for.
    run(1.0f);
    EXPECT_FLOAT_EQ(tween->factor, 0.0f) << "the reverse tween ran on unscaled time";
    EXPECT_TRUE(s->gameObject().activeSelf());
    world.clock().timeScale = 1;
    // None of the wait has passed during the pause, so the whole 0.4 seconds are still to run.
    run(0.45f);
    EXPECT_FALSE(s->gameObject().activeSelf());
}

TEST_F(NavigationTest, ZeroTimeScreensSwitchAtOnceAndLeaveTheirTweensAlone) {
    NavigationObject* s = screen("blnk", 0, false);
    rebuild();
    // No frame runs between these calls and their checks, so a change put off to the next Tick
    // would fail.
    NavigationManager::SetActive("blnk", true);
    EXPECT_TRUE(s->gameObject().activeSelf());
    NavigationManager::SetActive("blnk", false);
    EXPECT_FALSE(s->gameObject().activeSelf());
    NavigationManager::SetActive("nothing", true);  // unknown: nothing happens
}

TEST_F(NavigationTest, GotoButtonsFollowTheirThreeKeys) {
    struct Case {
        const char* todisable;
        const char* toback;
        bool mainHidden;
        const char* currentAfter;
        const char* previousOfA;
    };
    const Case cases[] = {
        {"", "", false, "A", ""},             // no screen on the button's object: nothing hidden
        {"dontset", "", false, "Main", ""},   // nothing hidden, current unchanged
        {"dontset", "Main", false, "Main", "Main"},
        {"current", "Main", true, "A", "Main"},
        {"current", "", true, "A", "Main"},   // the hidden screen is the way back
    };
    for (const auto& c : cases) {
        // Each case gets its own world and manager, and Awake then replaces the static registry
        // and current screen left by the case before.
        World w;
        log::setSink([](LogLevel, std::string_view) {});
        auto* m = w.CreateGameObject("UI")->AddComponent<NavigationManager>();
        auto make = [&](const char* key, bool active) {
            GameObject* o = w.CreateGameObject(key);
            auto* s = o->AddComponent<NavigationObject>();
            s->key = key;
            o->SetActive(active);
            return s;
        };
        NavigationObject* mainScreen = make("Main", true);
        NavigationObject* a = make("A", false);
        m->Awake();
        // The button has no parent and no screen on its own object, which is why an empty
        // todisable finds nothing to hide.
        auto* b = w.CreateGameObject("button")->AddComponent<NGotoObject>();
        b->todisable = c.todisable;
        b->togo = "A";
        b->toback = c.toback;
        b->Click();
        SCOPED_TRACE(std::string("todisable=\"") + c.todisable + "\" toback=\"" + c.toback + "\"");
        EXPECT_TRUE(a->gameObject().activeSelf());
        EXPECT_EQ(!mainScreen->gameObject().activeSelf(), c.mainHidden);
        EXPECT_EQ(NavigationManager::current->key, c.currentAfter);
        // A missing previous screen reads as an empty string, so the table can use "" for none.
        EXPECT_EQ(a->previous ? a->previous->key : std::string(), c.previousOfA);
    }
}

TEST_F(NavigationTest, BackButtonSwapsCurrentAndPreviousAndTwiceReturns) {
    NavigationObject* mainScreen = screen("Main", 0);
    NavigationObject* settings = screen("settings", 0, false);
    rebuild();
    // Hiding the current screen with an empty toback records Main as the previous screen of
    // settings, which the back button needs.
    button("current", "settings", "")->Click();
    EXPECT_EQ(NavigationManager::current.get(), settings);
    // With all three keys empty the button goes back instead of to a named screen.
    NGotoObject* back = button("", "", "");
    back->Click();
    EXPECT_EQ(NavigationManager::current.get(), mainScreen);
    EXPECT_TRUE(mainScreen->gameObject().activeSelf());
    EXPECT_FALSE(settings->gameObject().activeSelf());
    // Going back made settings the previous screen of Main, so the same button now leads forward
    // again.
    back->Click();
    EXPECT_EQ(NavigationManager::current.get(), settings);
}

TEST_F(NavigationTest, ManagerRegistersInactiveScreensAndStartsOnMain) {
    screen("Main", 0);
    screen("gover", 0, false);
    screen("", 0);  // no key: not registered
    rebuild();
    EXPECT_NE(NavigationManager::Get("gover"), nullptr);
    EXPECT_EQ(NavigationManager::current.get(), NavigationManager::Get("Main"));
    // Two of the three: the inactive gover counts, the one without a key does not.
    EXPECT_EQ(NavigationManager::screens().size(), 2u);
}

TEST_F(NavigationTest, AnimateRestartsTheTweensAndLogsThem) {
    NavigationObject* s = screen("Game", 0.3f, false);
    rebuild();
    std::vector<std::string> lines;
    log::setSink([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
    NavigationManager::SetActive("Game", true);
    auto* tween = s->gameObject().GetComponentInChildren<FactorTween>();
    EXPECT_TRUE(tween->enabled());
    EXPECT_TRUE(tween->playing);
    EXPECT_EQ(tween->reverse, 0);
    // The text is compared letter for letter with what is logged, and panel is the name screen()
    // gives the tween's object.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "updatring panel"), lines.end());
}

TEST_F(NavigationTest, DisableTimerHidesOrFadesAfterItsTime) {
    GameObject* banner = world.CreateGameObject("banner");
    // Switched off while the timer is added, so the time is set before the first showing starts
    // the count.
    banner->SetActive(false);
    banner->AddComponent<DisableTimer>()->time = 0.5f;
    banner->SetActive(true);
    // Nine ticks reach 0.45, short of the limit of 0.5; two more reach 0.55 and pass it.
    run(0.45f);
    EXPECT_TRUE(banner->activeSelf());
    run(0.1f);
    EXPECT_FALSE(banner->activeSelf());
    banner->SetActive(true);  // each showing starts it again
    run(0.55f);
    EXPECT_FALSE(banner->activeSelf());
}

TEST_F(NavigationTest, ParticlesOnAPausedScreenKeepPlaying) {
    GameObject* fx = world.CreateGameObject("sparkles");
    auto* ps = fx->AddComponent<ParticleSystem>();
    fx->AddComponent<UnscaledTimeParticle>();
    // Game time stands still from here, so any particles counted must have been produced on
    // unscaled time.
    world.clock().timeScale = 0;
    run(0.5f);
    EXPECT_GT(ps->particleCount(), 0);
}

}  // namespace
}  // namespace ew
