/*
 * Loads the whole Valley scene and works its HUD by simulated taps, checking that the panels, the
 * pause, the map, the menu and the help line fit together as content and code. The fixture stores
 * level and points before loading, then each test ticks the world, taps widgets by name or path,
 * and reads texts, stored values and the time scale. Dialogs stop game time, yet the world goes on
 * ticking and the interface goes on answering. Pointer queue, screen size and time scale are
 * global, so the fixture sets or restores them around a test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/GameWorld.h"
#include "app/ContentLoader.h"
#include "platform/audio/AudioListener.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PointerInput.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Screen.h"
#include "platform/services/Prefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Text.h"
#include "combat/DebugHitKey.h"
#include "ui/CharPanel.h"
#include "ui/HelpLine.h"
#include "ui/GameGUI.h"
#include "ui/Minimap.h"
#include "ui/MinimapStatic.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"
#include "ui/XLocalization.h"

namespace ew::test {
namespace {

// The Valley as the game builds it, headless at 1280×720, with a stored level 3 and
// points to spend; the HUD is used through the pointer, as a player's finger would.
class ValleyHud : public ::testing::Test, protected GameWorld {
  protected:
    // Screen size and stored values come before load(), because the scene's objects read them as
    // they are created.
    void SetUp() override {
        Screen::setSize(1280, 720);
        PointerInput::clear();
        Prefs::global().SetInt("level", 3);
        Prefs::global().SetInt("stats", 2);
        Prefs::global().SetInt("skill", 3);
        load("Valley");
    }
    void TearDown() override {
        PointerInput::clear();
        // A test that fails while a dialog is open would otherwise leave the next one with its
        // time stopped.
        Time::setTimeScale(1);
    }
    // Ticks go on even at time scale 0, so this also advances a paused game's interface.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(1.0f / 60);
    }
    /// The active object of that name, or of that path under "UI".
    GameObject* find(const std::string& name) {
        if (name.find('/') != std::string::npos) {
            Transform* t = world.Find("UI")->transform().Find(name);
            return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
        }
        // Takes the first active match and passes over hidden objects of the same name. Where
        // several visible ones share a name, such as the buttons in the rows, a path is needed.
        for (const auto& g : world.objects()) {
            if (g->name == name && g->activeInHierarchy()) return g.get();
        }
        return nullptr;
    }
    /// A finger down and up on the centre of the named widget.
    void tap(const std::string& name) {
        GameObject* o = find(name);
        if (!o) {
            // Reports the missing widget and returns, so the test goes on and its later checks
            // fail as well instead of the run crashing on a null object.
            ADD_FAILURE() << "no active object \"" << name << "\"";
            return;
        }
        const Vec2 at = o->GetComponent<ui::RectTransform>()->screenRect().center();
        // Down and up are given in separate ticks, as a real touch would be. The queue is emptied
        // after each one so that the next tick does not meet the same sample again.
        PointerInput::push({PointerSample::Kind::Down, 0, at});
        world.Tick(1.0f / 60);
        PointerInput::clear();
        PointerInput::push({PointerSample::Kind::Up, 0, at});
        world.Tick(1.0f / 60);
        PointerInput::clear();
    }
    // The key must belong to a registered screen, since the result of Get() is used unchecked.
    bool shown(const char* key) const {
        return NavigationManager::Get(key)->gameObject().activeInHierarchy();
    }
    // Unlike find(), this does not ask whether the object is active, so it can read a hidden label
    // too. The path must exist and end at a Text.
    std::string text(const std::string& path) {
        return world.Find("UI")->transform().Find(path)->gameObject().GetComponent<ui::Text>()->text;
    }
};

TEST_F(ValleyHud, TheCharacterPanelShowsTheStoredLevelAndFullBars) {
    frames(10);
    Player* p = BasicPlayerController::pl.get();
    ASSERT_NE(p, nullptr);
    CharPanel* panel = CharPanel::instance.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->level->text, "3");
    const std::string full = std::to_string(p->maxhp) + "/" + std::to_string(p->maxhp);
    EXPECT_EQ(panel->thp()->text, full);
    // The limit grows by 148 with each level: 3 × 148 = 444. No experience was stored, so the
    // count starts at 0.
    EXPECT_EQ(panel->texp()->text, "0/444");
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ValleyHud, TheStatsButtonOpensAPausedPanelWhoseButtonsSpendPoints) {
    frames(10);
    Player* p = BasicPlayerController::pl.get();
    ASSERT_NE(p, nullptr);
    tap("Stats Button");
    ASSERT_TRUE(shown("stats"));
    // The open panel stops game time, so the taps that follow must work without it.
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_EQ(text("Stat Panel/Window/Points Value"), "2");
    // Compared with the value after the click, so the check does not depend on how much the
    // scene's character starts with.
    const int before = p->maxhp;
    // Given as a path, because each stat row can have a child called "Plus".
    tap("Stat Panel/Window/Rows/hp/Plus");
    EXPECT_EQ(Prefs::global().GetInt("hp", 0), 1);
    EXPECT_EQ(Prefs::global().GetInt("stats", 0), 1);
    EXPECT_GT(p->maxhp, before);
    EXPECT_EQ(text("Stat Panel/Window/Rows/hp/Points"), "1");
    tap("Stat Panel/Window/Done Button");
    EXPECT_FALSE(shown("stats"));
    EXPECT_EQ(Time::timeScale(), 1);

    tap("Skills Button");
    EXPECT_TRUE(shown("skills"));
    // Skill points are counted apart from stat points: the one spent above leaves these 3
    // untouched.
    EXPECT_EQ(text("Skill Panel/Window/Points Value"), "3");
    tap("Skill Panel/Window/Done Button");
    EXPECT_FALSE(shown("skills"));
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ValleyHud, PauseShowsTheMapWithTheMarkerWhereThePlayerIsAndResumeGoesOn) {
    // One and a half seconds of play, enough for the radar to have looked for creatures.
    frames(90);
    const Minimap* radar = world.Find("UI")->transform().Find("Game/Minimap/Viewport/Map")
                               ->gameObject().GetComponent<Minimap>();
    ASSERT_NE(radar, nullptr);
    EXPECT_GT(radar->found(), 0u) << "the wolves near the start are on the radar";

    tap("Pause Button");
    ASSERT_TRUE(shown("Paused"));
    EXPECT_EQ(Time::timeScale(), 0);
    // The marker has to be placed while time stands still, so it cannot depend on scaled time.
    frames(2);
    const Vec3 at = BasicPlayerController::pl->transform().position();
    GameObject* mark = find("Pause Screen/Window/Map Frame/Map/Marker");
    ASSERT_NE(mark, nullptr);
    const Vec2 marker = mark->GetComponent<ui::RectTransform>()->anchoredPosition();
    // World position 500 falls on the marker's zero, at 0.4 map units per world unit. A player at
    // x = 600 would have the marker at (600 - 500) × 0.4 = 40; world z takes the place of map y.
    EXPECT_NEAR(marker.x, (at.x - 500) * 0.4f, 0.01f);
    EXPECT_NEAR(marker.y, (at.z - 500) * 0.4f, 0.01f);

    tap("Pause Screen/Window/Resume Button");
    EXPECT_FALSE(shown("Paused"));
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ValleyHud, MenuOnThePauseScreenLeavesForTheFirstSceneRunning) {
    frames(10);
    tap("Pause Button");
    ASSERT_TRUE(shown("Paused"));
    tap("Pause Screen/Window/Menu Button");
    // Gives the scene change time to complete before the new scene is examined.
    frames(2);
    EXPECT_EQ(world.sceneIndex(), 0);
    EXPECT_EQ(NavigationManager::Get("Paused"), nullptr) << "the Valley's screens went with it";
    EXPECT_EQ(Time::timeScale(), 1) << "the first scene has no game manager to unpause it";
    EXPECT_FALSE(AudioListener::pause());
}

TEST_F(ValleyHud, TheHelpLineNamesTheControlsAndTheDebugKeyOnlyWithDebug) {
    // Which hints were seen is remembered outside the scene; clearing it makes the full line
    // appear whatever ran before.
    HelpLine::ForgetSeen();
    frames(3);
    // The expected words go through the same localization as the HUD, so the test holds in
    // whichever language is active.
    const std::string touch(XLocalization::Label("Joystick: walk  ·  buttons: bite, claw, fire, grab"));
    const std::string debug(XLocalization::Label("K: strike the nearest monster"));
    const std::string line = text("Game/Ground/Hint/Hint Text");
    EXPECT_NE(line.find(touch), std::string::npos) << line;
    EXPECT_EQ(line.find(debug), std::string::npos) << "a player's line: " << line;
    EXPECT_EQ(line.find("debug"), std::string::npos) << line;
    // The flag is static. It is switched off again right after the text is read, before the
    // checks, so later tests do not inherit it.
    DebugHitKey::enabled = true;
    frames(1);
    const std::string developers = text("Game/Ground/Hint/Hint Text");
    DebugHitKey::enabled = false;
    EXPECT_NE(developers.find(debug), std::string::npos) << developers;
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ValleyHud, EachPanelDialogDimsTheWholeHudTakesItsTouchesAndHidesItUnderItsWindow) {
    struct Dialog {
        const char* opener;  // none: the back key's leave question, shown as the game shows it
        const char* key;
        const char* window;
    };
    // The key is what the navigation manager knows the screen by; the window is the opaque box
    // inside the screen, whose own image is the dimming backdrop.
    const Dialog dialogs[] = {
        {"Pause Button", "Paused", "Pause Screen/Window"},
        {"Stats Button", "stats", "Stat Panel/Window"},
        {"Skills Button", "skills", "Skill Panel/Window"},
        {nullptr, "exit", "Exit/Window"},
    };
    frames(10);
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.key);
        Vec2 opener{640, 680};  // where the skill and help controls sit
        if (d.opener) {
            // Measured before the tap, while the button is surely uncovered; the same point is
            // tested again once the dialog lies over it.
            opener = find(d.opener)->GetComponent<ui::RectTransform>()->screenRect().center();
            tap(d.opener);
        } else {
            NavigationManager::SetActive(d.key, true);
            frames(2);
        }
        ASSERT_TRUE(shown(d.key));
        GameObject& screen = NavigationManager::Get(d.key)->gameObject();
        // The screen's own rectangle must reach all four edges of the 1280×720 window; a strip
        // left free would let touches through to the HUD.
        const ui::Rect covered = screen.GetComponent<ui::RectTransform>()->screenRect();
        EXPECT_LE(covered.xMin(), 0);
        EXPECT_LE(covered.yMin(), 0);
        EXPECT_GE(covered.xMax(), 1280);
        EXPECT_GE(covered.yMax(), 720);
        const auto* backdrop = screen.GetComponent<ui::Image>();
        ASSERT_NE(backdrop, nullptr);
        EXPECT_GE(backdrop->color.a, 0.6f) << "dark enough to dim the HUD";
        EXPECT_EQ(find(d.window)->GetComponent<ui::Image>()->color.a, 1) << "nothing of the HUD reads through";
        // The button that opened it, and the corners, reach the dialog, not the HUD.
        auto& ui = world.service<ui::UiSystem>();
        // Two pixels inside opposite corners, plus the opener's place, where a backdrop that let
        // touches through would open the panel again.
        for (Vec2 at : {Vec2{2, 2}, Vec2{1278, 718}, opener}) {
            const ui::Graphic* hit = ui.raycast(at);
            ASSERT_NE(hit, nullptr);
            bool inDialog = false;
            // Climbs from the graphic that was hit to the root. Any part of the dialog counts,
            // whether backdrop, window or a button.
            for (const Transform* t = &hit->transform(); t; t = t->parent()) inDialog = inDialog || t == &screen.transform();
            EXPECT_TRUE(inDialog) << at.x << ", " << at.y << " reaches " << hit->gameObject().name;
        }
        NavigationManager::SetActive(d.key, false);
        // Closing by key bypasses the Resume button, so time is started again by hand. The
        // std::string makes this a comparison of text and not of pointers.
        if (d.key == std::string("Paused")) Time::setTimeScale(1);
        frames(2);
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace ew::test
