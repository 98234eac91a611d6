/*
 * Plays the game's own Menu scene frame by frame and checks what a player could see and touch
 * while screens change. The fixture loads the scene at a fixed window size, feeds finger samples
 * through PointerInput and measures how visible a screen is by multiplying alphas up the object
 * tree. One test clicks through the screens and samples every frame of the fades; the other opens
 * the quit dialog and probes which layer takes the touches. The pointer queue is shared state, so
 * it is emptied before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../flow/GameWorld.h"
#include "app/ContentLoader.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/PointerInput.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Screen.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/GameGUI.h"
#include "ui/NGotoObject.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew::test {
namespace {

constexpr float kFrame = 1.0f / 60;
// Text at or under this alpha cannot be read over another panel's text.
constexpr float kReadable = 0.1f;

// The game's menu as it is built, headless at 1280×720, used as a player's finger would.
class MenuScreens : public ::testing::Test, protected GameWorld {
  protected:
    void SetUp() override {
        Screen::setSize(1280, 720);
        PointerInput::clear();
        load("Menu");
    }
    void TearDown() override { PointerInput::clear(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }
    // Inactive objects are passed over, so a button of a hidden screen is not found even though it
    // exists. With several active objects of one name the first in the world's list wins.
    GameObject* find(const std::string& name) {
        for (const auto& g : world.objects())
            if (g->name == name && g->activeInHierarchy()) return g.get();
        return nullptr;
    }
    // A missing object is recorded as a failure and gives the zero point, so the test runs on
    // instead of dereferencing null.
    Vec2 centre(const std::string& name) {
        GameObject* o = find(name);
        if (!o) {
            ADD_FAILURE() << "no active object \"" << name << "\"";
            return {};
        }
        return o->GetComponent<ui::RectTransform>()->screenRect().center();
    }
    /// A finger down and up at a window pixel.
    void tapAt(Vec2 at) {
        // Down and Up go into separate frames, with the queue emptied after each Tick so that no
        // sample is delivered twice. One tap therefore takes two frames.
        PointerInput::push({PointerSample::Kind::Down, 0, at});
        world.Tick(kFrame);
        PointerInput::clear();
        PointerInput::push({PointerSample::Kind::Up, 0, at});
        world.Tick(kFrame);
        PointerInput::clear();
    }
    /// The alpha a graphic is drawn with: its own times every group above it, 0 when off.
    static float drawnAlpha(const ui::Graphic& g) {
        if (!g.isActiveAndEnabled()) return 0;
        float a = g.color.a;
        // The walk starts at the graphic's own object, so a CanvasGroup beside it counts too,
        // while disabled groups are skipped. A colour alpha of 0.8 under groups of 0.5 and 0.5
        // gives 0.2.
        for (const Transform* t = &g.transform(); t; t = t->parent())
            if (const auto* group = t->gameObject().GetComponent<ui::CanvasGroup>(); group && group->enabled())
                a *= group->alpha;
        return a;
    }
    /// The most readable text of a screen: the highest drawn alpha of its non-empty texts.
    static float textAlpha(const char* key) {
        // An unknown key and a hidden screen both give 0, the same as a screen whose texts are all
        // empty.
        NavigationObject* screen = NavigationManager::Get(key);
        if (!screen || !screen->gameObject().activeInHierarchy()) return 0;
        std::vector<ui::Text*> texts;
        screen->gameObject().GetComponentsInChildren<ui::Text>(texts);
        float most = 0;
        for (const ui::Text* t : texts)
            if (!t->text.empty()) most = std::max(most, drawnAlpha(*t));
        return most;
    }
    // The key must belong to a registered screen, because the result of Get is used without a null
    // check.
    bool shown(const char* key) const { return NavigationManager::Get(key)->gameObject().activeInHierarchy(); }
};

TEST_F(MenuScreens, AScreenChangeNeverShowsTwoScreensTextsAtOnce) {
    struct Change {
        const char* button;
        const char* from;
        const char* to;
    };
    // The order matters: each row starts on the screen that the row before it opened, and the last
    // one ends on Main again.
    const Change changes[] = {
        {"btnPlay", "Main", "Levels"},
        {"btnLevelsBack", "Levels", "Main"},
        {"btnSettings", "Main", "Settings"},
        {"btnSettingsBack", "Settings", "Main"},
    };
    const char* const screens[] = {"Main", "Levels", "Settings"};
    // 40 frames are two thirds of a second, enough for the opening fade to end before the first
    // row expects full alpha.
    frames(40);
    for (const Change& c : changes) {
        SCOPED_TRACE(std::string(c.from) + " to " + c.to);
        ASSERT_NEAR(textAlpha(c.from), 1, 1e-4);
        GameObject* b = find(c.button);
        ASSERT_NE(b, nullptr);
        b->GetComponent<NGotoObject>()->Click();
        bool sawOld = false, sawNew = false;
        // The alphas are read before the frame advances, so frame 0 shows the state straight after
        // Click.
        for (int frame = 0; frame < 40; ++frame) {
            int readable = 0;
            for (const char* s : screens) readable += textAlpha(s) > kReadable ? 1 : 0;
            EXPECT_LE(readable, 1) << "frame " << frame << ": " << c.from << " " << textAlpha(c.from) << ", "
                                   << c.to << " " << textAlpha(c.to);
            // Only an alpha between 0.1 and 0.9 counts as fading. A screen that jumped from 1 to 0
            // would never set the flag, and frame 0 is left out because the change has only just
            // begun.
            sawOld = sawOld || (frame > 0 && textAlpha(c.from) > kReadable && textAlpha(c.from) < 0.9f);
            sawNew = sawNew || (textAlpha(c.to) > kReadable && textAlpha(c.to) < 0.9f);
            frames(1);
        }
        EXPECT_TRUE(sawOld) << "the old screen fades rather than vanishing";
        EXPECT_TRUE(sawNew) << "the new screen fades in rather than popping up";
        EXPECT_NEAR(textAlpha(c.to), 1, 1e-4);
        EXPECT_FALSE(shown(c.from));
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(MenuScreens, TheQuitDialogDimsTheWholeMenuAndTakesItsTouches) {
    frames(30);
    // Taken while the menu is free, then used again for the taps at the same pixel with the dialog
    // open and after it has closed.
    const Vec2 play = centre("btnPlay");
    tapAt(centre("btnQuit"));
    frames(20);
    ASSERT_TRUE(shown("exit"));
    ASSERT_TRUE(shown("Main")) << "the menu stays behind the dialog";

    GameObject* backdrop = find("Exit Backdrop");
    ASSERT_NE(backdrop, nullptr);
    const ui::Rect covered = backdrop->GetComponent<ui::RectTransform>()->screenRect();
    // The backdrop may reach past the window's edges but must not stop short of them.
    EXPECT_LE(covered.xMin(), 0);
    EXPECT_LE(covered.yMin(), 0);
    EXPECT_GE(covered.xMax(), 1280);
    EXPECT_GE(covered.yMax(), 720);
    EXPECT_GE(drawnAlpha(*backdrop->GetComponent<ui::Image>()), 0.6f) << "dark enough to dim the menu";

    const ui::Image* panel = find("Exit Dialog")->GetComponent<ui::Image>();
    EXPECT_EQ(drawnAlpha(*panel), 1) << "nothing of the menu shows through the dialog";

    // Every point of the screen, the menu's buttons included, reaches the dialog's layer.
    auto& ui = world.service<ui::UiSystem>();
    const Transform* exitScreen = &NavigationManager::Get("exit")->transform();
    for (Vec2 at : {Vec2{2, 2}, Vec2{1278, 718}, play, centre("btnSettings"), centre("btnQuit")}) {
        const ui::Graphic* hit = ui.raycast(at);
        ASSERT_NE(hit, nullptr) << at.x << ", " << at.y;
        bool inDialog = false;
        // A hit on any descendant of the dialog's screen counts, since the graphic struck may be
        // the backdrop, the panel or a button.
        for (const Transform* t = &hit->transform(); t; t = t->parent()) inDialog = inDialog || t == exitScreen;
        EXPECT_TRUE(inDialog) << at.x << ", " << at.y << " reaches " << hit->gameObject().name;
    }
    tapAt(play);
    frames(30);
    EXPECT_FALSE(shown("Levels")) << "Play behind the dialog cannot be pressed";
    EXPECT_TRUE(shown("exit"));

    tapAt(centre("btnNo"));
    frames(30);
    EXPECT_FALSE(shown("exit"));
    // The same tap that did nothing above now opens Levels, which shows that the dialog was what
    // held it back.
    tapAt(play);
    frames(30);
    EXPECT_TRUE(shown("Levels")) << "once the dialog is gone the menu takes touches again";
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace ew::test
