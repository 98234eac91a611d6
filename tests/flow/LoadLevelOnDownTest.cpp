/*
 * Exercises a button that loads a scene: which build index its options choose, and what repeated
 * clicks, a delay, a paused game or a bad target do to the load. The fixture builds a small scene
 * with a row of buttons, then a test steps a frame, clicks, steps on and compares the build
 * indices gathered in f.loads. A click loads nothing by itself, so frames must run between the
 * click and the check.
 */
#include <gtest/gtest.h>

#include "FlowFixture.h"
#include "flow/LoadLevelOnDown.h"
#include "flow/LoadingBar.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/Image.h"
#include "ui/NavigationObject.h"

namespace ew {
namespace {

/// The root's first component, which runs the load sequence.
class RootMarker : public Component {
    EW_COMPONENT(RootMarker, Component)
};
EW_REGISTER_COMPONENT(RootMarker)

struct LevelSceneFixture : ::testing::Test {
    test::FlowWorld f;
    // Set by the build callback inside scene(), so it has no target before the first call.
    Ref<LoadLevelOnDown> button;
    // Kept so that a test can switch off the button's parent while a load is waiting.
    Ref<GameObject> row;

    /// Scene `active` holds a root with a row of `buttons` level buttons; the one
    /// at `pick` is returned, set up by `setup`.
    LoadLevelOnDown& scene(int active, int buttons, int pick,
                           const std::function<void(LoadLevelOnDown&)>& setup) {
        // LoadSceneNow below runs this callback, which is how button is filled before scene()
        // returns. The pick must be less than buttons, or no button is set up and the reference
        // returned is not one from this scene.
        f.build = [&, buttons, pick, setup](World& w, int) {
            GameObject* root = w.CreateGameObject("UI");
            root->AddComponent<RootMarker>();
            row = w.CreateGameObject("Row", &root->transform());
            for (int i = 0; i < buttons; ++i) {
                // Buttons are created in index order, so the picked one has exactly pick siblings
                // before it, and the level button cases add that number to their base.
                GameObject* b = w.CreateGameObject("btnLevel" + std::to_string(i), &row->transform());
                auto* l = b->AddComponent<LoadLevelOnDown>();
                if (i == pick) {
                    setup(*l);
                    button = l;
                }
            }
        };
        f.world.LoadSceneNow(active);
        f.build = nullptr;  // later loads make empty scenes
        // Building the scene went through the same loader, so its record is dropped and a test
        // sees just the loads that its clicks cause.
        f.loads.clear();
        return *button;
    }
};

// Checks the arithmetic of the options, one scene and one click per row. Next level in scene 3
// gives 3 + 1 = 4, and additive then adds the active index, 4 + 3 = 7. A level button adds its
// sibling index to the base, so the third button from base 2 loads 4.
TEST_F(LevelSceneFixture, TheOptionsChooseTheTarget) {
    struct Case {
        const char* what;
        int active, level, sibling;
        bool nextlevel, levelbutton, additive;
        int expected;
    };
    const Case cases[] = {
        {"a plain index", 0, 4, 0, false, false, false, 4},
        {"level buttons from base 2, first", 0, 2, 0, false, true, false, 2},
        {"level buttons from base 2, second", 0, 2, 1, false, true, false, 3},
        {"level buttons from base 2, third", 0, 2, 2, false, true, false, 4},
        {"next level in scene 3", 3, 0, 0, true, false, false, 4},
        {"next level and additive in scene 3", 3, 0, 0, true, false, true, 7},
        {"additive base 1 in scene 2", 2, 1, 0, false, false, true, 3},
        {"999 reloads the active scene", 5, 999, 0, false, false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadLevelOnDown& b = scene(c.active, 3, c.sibling, [&](LoadLevelOnDown& l) {
            l.level = c.level;
            l.nextlevel = c.nextlevel;
            l.levelbutton = c.levelbutton;
            l.additive = c.additive;
        });
        // One frame passes before the click so that the new scene's components have had a step to
        // start.
        f.frames(1);
        b.Click();
        EXPECT_TRUE(f.loads.empty()) << "the load waits for the end of the frame";
        f.frames(1);
        EXPECT_EQ(f.loads, std::vector<int>{c.expected});
        EXPECT_EQ(LoadLevelOnDown::progress(), 0.0f) << "nothing under way once loaded, a reload too";
    }
}

// Three clicks fall within the half second of delay, two in the same frame and one a frame later.
// They must lead to a single load, although each still logs and shows an advert.
TEST_F(LevelSceneFixture, ADoubleClickLoadsOnceAndOffersAnAdvertEachTime) {
    // With no fetch time, a single Update(0) completes a fetch, so an advert is ready before each
    // click without waiting.
    Advertising::setFetchSeconds(0);
    ASSERT_TRUE(Advertising::Start(test::FlowWorld::kPublisherId));
    LoadLevelOnDown& b = scene(0, 1, 0, [](LoadLevelOnDown& l) {
        l.level = 1;
        l.loadad = true;
        l.delay = 0.5f;
    });
    f.frames(1);
    Advertising::Fetch();
    Advertising::Update(0);
    b.Click();
    Advertising::Update(0);  // automatic fetching brings the next one at once
    b.Click();
    f.frames(1);
    Advertising::Update(0);
    b.Click();
    // Outlasts the 0.5 s delay, so a second load started by a later click would show up in f.loads
    // as well.
    f.seconds(1);
    EXPECT_EQ(f.loads, std::vector<int>{1});
    EXPECT_EQ(f.count("loading"), 3) << "every click writes the log line";
    EXPECT_EQ(Advertising::shownCount(), 3) << "every click offers an advert";
}

TEST_F(LevelSceneFixture, TheDelayRunsOnRealTimeWhileTheGameIsPausedAndTheBarMoves) {
    LoadLevelOnDown& b = scene(0, 1, 0, [](LoadLevelOnDown& l) {
        l.level = 2;
        l.delay = 1.5f;
    });
    // The "Loading" screen, with its bar.
    GameObject* loading = f.world.CreateGameObject("Loading");
    auto* screen = loading->AddComponent<NavigationObject>();
    screen->key = "Loading";
    // Registers the screen under the key that the load sequence shows; it is switched off below,
    // so finding it active later proves that the click brought it up.
    NavigationManager::Set("Loading", screen);
    auto* bar = loading->AddComponent<LoadingBar>();
    auto* fill = f.world.CreateGameObject("Fill", &loading->transform())->AddComponent<ui::Image>();
    bar->fill = fill;
    loading->SetActive(false);
    f.world.DontDestroyOnLoad(loading);  // to read the bar as the scene goes
    f.frames(1);

    Time::setTimeScale(0);
    b.Click();
    // The screen that held the button may go: the sequence runs on the root.
    row->SetActive(false);
    f.frames(1);
    EXPECT_TRUE(loading->activeSelf()) << "\"Loading\" shows";
    std::vector<float> fills;
    const float start = Time::realtimeSinceStartup();
    const float gameTime = Time::time();
    // The three second limit ends the loop if no load comes; the assertion after it then reports
    // the failure.
    while (Time::realtimeSinceStartup() - start < 3) {
        f.frames(1);
        // Sampled before the check for a load, so the last entry belongs to the frame that loads.
        fills.push_back(fill->fillAmount);
        if (!f.loads.empty()) break;
    }
    ASSERT_EQ(f.loads, std::vector<int>{2});
    EXPECT_NEAR(Time::realtimeSinceStartup() - start, 1.5f, 2 * test::FlowWorld::kFrame);
    EXPECT_EQ(Time::time(), gameTime) << "game time stood still";
    // Enough samples to make the comparison below meaningful, and a guarantee that back() has an
    // element to read.
    ASSERT_GT(fills.size(), 60u);
    for (std::size_t i = 1; i < fills.size(); ++i)
        EXPECT_LT(fills[i - 1], fills[i]) << "the bar moves in every frame of the wait, frame " << i;
    EXPECT_EQ(fills.back(), 1.0f) << "full in the frame that loads";
    EXPECT_EQ(LoadLevelOnDown::progress(), 0.0f) << "nothing under way once the scene is loaded";
}

// Next level and level button add up: scene 8 gives 8 + 1 = 9, and the third button adds 2, which
// makes the index 11 named in the error.
TEST_F(LevelSceneFixture, ATargetPastTheBuildListIsRefusedAndTheGameStays) {
    LoadLevelOnDown& b = scene(8, 3, 2, [](LoadLevelOnDown& l) {
        l.nextlevel = true;
        l.levelbutton = true;
    });
    f.frames(1);
    b.Click();
    // The load would come in the first frame; the second shows that nothing follows late.
    f.frames(2);
    EXPECT_TRUE(f.loads.empty());
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("build index 11"), std::string::npos) << f.errors[0];
}

TEST_F(LevelSceneFixture, ASceneByNameLoadsItsIndexAndAMissingOneHidesTheButton) {
    LoadLevelOnDown& b = scene(0, 2, 0, [](LoadLevelOnDown& l) { l.scene = "Scene6"; });
    f.frames(1);
    b.Click();
    f.frames(1);
    EXPECT_EQ(f.loads, std::vector<int>{6});

    // A second scene replaces the first, so b must not be used from here on. This name is not in
    // the build list, and the button hides without a click.
    LoadLevelOnDown& missing = scene(0, 2, 1, [](LoadLevelOnDown& l) { l.scene = "Free Flight"; });
    f.frames(1);
    EXPECT_FALSE(missing.gameObject().activeSelf());
}

}  // namespace
}  // namespace ew
