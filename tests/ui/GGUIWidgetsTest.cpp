/*
 * Checks how on-screen widgets reach the game through the key registry. A test registers an
 * action, getter or text writer under a key, puts a widget with that key on the canvas, runs a
 * frame so that the widget finds its entry, then taps it or runs more frames. Actions made by the
 * fixture record their calls as text, and logged warnings are collected, so a test can compare
 * both with what it expects. Keys are set before the first frame, because a button does its lookup
 * there.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/ui/UiFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/GGUI_Bar.h"
#include "ui/GGUI_Button.h"
#include "ui/GGUI_DButton.h"
#include "ui/GGUI_Switch.h"
#include "ui/GGUI_Text.h"
#include "ui/GameGUI.h"

namespace ew::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Widgets on a canvas, clicked through the pointer as a player would. The
// registry is global: every test starts and ends with it empty.
class GGUIWidgets : public ::testing::Test {
  protected:
    void SetUp() override {
        GameGUI::Clear();
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Warning) warnings.emplace_back(text);
        });
        canvas = f.makeCanvas();
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so it is taken off before the fixture is
        // destroyed; a later log line would otherwise write into a dead object.
        log::setSink({});
        GameGUI::Clear();
    }

    /// A 100×100 widget at `offset` from the window's centre.
    template <class W>
    W* widget(const std::string& name, Vec2 offset = {0, 0}) {
        GameObject* o = f.makeBox(name, canvas, offset, {100, 100});
        return o->AddComponent<W>();
    }
    // Offsets count y upwards while the pointer counts it downwards, hence the minus: {200, 0}
    // taps (840, 360) and {0, 50} taps (640, 310).
    void click(Vec2 offset = {0, 0}) { f.tap(0, {640 + offset.x, 360 - offset.y}); }
    // Makes an action that records its label and first argument: "fire" called with 3 gives
    // "fire:3", and a call without arguments gives just "fire". It keeps a pointer to the fixture,
    // so it must not be called once the test is over; clearing the registry in TearDown drops it.
    GameGUI::Action note(std::string label) {
        return [this, label](const std::vector<GValue>& args) {
            calls.push_back(label + (args.empty() ? "" : ":" + args[0].toString()));
        };
    }

    UiFixture f;
    GameObject* canvas = nullptr;
    // In the order the calls were made, which the tests compare too.
    std::vector<std::string> calls;
    std::vector<std::string> warnings;
};

TEST_F(GGUIWidgets, AButtonCallsItsActionWithItsIntAndFollowsReRegistration) {
    GameGUI::RegisterP("Skill_Fire", note("fire"));
    auto* b = widget<GGUI_Button>("btnFire");
    b->key = "Skill_Fire";
    b->vv = 3;
    f.frame();  // first frame: the widget looks its key up
    click();
    EXPECT_THAT(calls, ElementsAre("fire:3"));
    ASSERT_TRUE(GameGUI::GetVal("Skill_Fire"));

    GameGUI::RegisterP("Skill_Fire", note("new fire"));  // a new player registers again
    click();
    // The widget was not given another frame to look its key up, yet the click reaches the new
    // action: registering again changes the entry the widget already found.
    EXPECT_THAT(calls, ElementsAre("fire:3", "new fire:3"));
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(GGUIWidgets, AButtonWithoutAnEntryDoesNothingAndWarnsOnceNamingItsKey) {
    auto* b = widget<GGUI_Button>("btnDrop");
    b->key = "drop";
    f.frame();
    GameGUI::RegisterP("drop", note("drop"));  // too late: the lookup happened in the first frame
    click();
    click();
    EXPECT_THAT(calls, IsEmpty());
    // Two clicks, but a single warning: a button without an entry must not fill the log.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("\"drop\""));
    EXPECT_THAT(warnings[0], HasSubstr("btnDrop"));
}

TEST_F(GGUIWidgets, ANonInteractableButtonOnTheWidgetBlocksTheClick) {
    GameGUI::RegisterP("pause", note("pause"));
    auto* b = widget<GGUI_Button>("btnPause");
    b->key = "pause";
    auto* button = b->gameObject().AddComponent<ui::Button>();
    f.frame();
    button->interactable = false;
    click();
    EXPECT_THAT(calls, IsEmpty());
    button->interactable = true;
    click();
    // The blocked click is lost, not kept for later, so there is one call. The argument is 0
    // because vv was left unset.
    EXPECT_THAT(calls, ElementsAre("pause:0"));
}

TEST_F(GGUIWidgets, ATwoStateButtonAlternatesKeyKey2Key) {
    GameGUI::RegisterP("Skill_Grab", note("grab"));
    auto* d = widget<GGUI_DButton>("btnGrab");
    d->key = "Skill_Grab";
    d->key2 = "drop";
    d->vv = 1;
    f.frame();
    // "drop" had no entry: the button registered an empty action there...
    ASSERT_TRUE(GameGUI::GetVal("drop"));
    click();
    click();  // calls the empty action
    // ...which the grab effect later replaces inside the same entry.
    GameGUI::RegisterP("drop", note("drop"));
    click();
    click();
    // Four clicks leave three records: key, key2 while its action was still empty, key, then key2
    // with the real action. An even number of clicks brings the button back to its first key.
    EXPECT_THAT(calls, ElementsAre("grab:1", "grab:1", "drop:1"));
    EXPECT_TRUE(d->nextUsesFirstKey());
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(GGUIWidgets, ATwoStateButtonWhoseFirstKeyHasNoEntryStillAlternates) {
    GameGUI::RegisterP("Land", note("land"));
    auto* d = widget<GGUI_DButton>("btnFly");
    d->key = "Fly";
    d->key2 = "Land";
    f.frame();
    click();
    click();
    click();
    // Clicks one and three go to "Fly" and do nothing, click two goes to "Land". The button
    // changes state even when a call finds no entry, otherwise it would stay stuck on its first
    // key.
    EXPECT_THAT(calls, ElementsAre("land:0"));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("\"Fly\""));
}

TEST_F(GGUIWidgets, ASwitchSendsTrueFirstAndShowsItsColours) {
    GameGUI::RegisterP("cameraswitch", note("camera"));
    auto* s = widget<GGUI_Switch>("swCamera");
    s->key = "cameraswitch";
    s->useColors = true;
    s->cenabled = Color::green();
    s->cdisabled = Color::red();
    auto* image = s->gameObject().GetComponent<ui::Image>();
    f.frame();
    EXPECT_EQ(image->color, Color::red()) << "off at the start";
    click();
    EXPECT_EQ(image->color, Color::green());
    click();
    EXPECT_EQ(image->color, Color::red());
    EXPECT_THAT(calls, ElementsAre("camera:True", "camera:False"));

    // Placed 200 to the side: the boxes are 100 wide, so they cover -50 to 50 and 150 to 250, and
    // a tap on one cannot reach the other.
    auto* plain = widget<GGUI_Switch>("swPlain", {200, 0});
    plain->key = "cameraswitch";
    auto* plainImage = plain->gameObject().GetComponent<ui::Image>();
    // A colour that neither state of the first switch uses, set before the first frame so that a
    // write by the widget would show.
    plainImage->color = Color::blue();
    f.frame();
    click({200, 0});
    EXPECT_TRUE(plain->isOn());
    EXPECT_EQ(plainImage->color, Color::blue()) << "without useColors the image keeps its colour";
}

// The switch keeps its own state: without an entry nobody is told, but isOn and the colour still
// change, and there is one warning.
TEST_F(GGUIWidgets, ASwitchWithoutAnEntryStillFlips) {
    auto* s = widget<GGUI_Switch>("swMute");
    s->key = "mute";
    s->useColors = true;
    s->cenabled = Color::green();
    f.frame();
    click();
    EXPECT_TRUE(s->isOn());
    EXPECT_EQ(s->gameObject().GetComponent<ui::Image>()->color, Color::green());
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(GGUIWidgets, ABarFollowsItsGetterAndRemovesItselfWithoutAnEntry) {
    float hp = 40;
    // The getter reads the local by reference, so changing hp is enough for the bar to show it at
    // the next frame; nothing is registered again.
    GameGUI::Register("hp", [&hp] { return GValue(hp); });
    auto* shown = widget<ui::Slider>("hpBar");
    // The maximum goes up first so that 40 and 75 both lie within the slider's range.
    shown->setMaxValue(100);
    shown->gameObject().AddComponent<GGUI_Bar>()->key = "hp";
    auto* orphan = widget<ui::Slider>("mpBar", {200, 0});
    orphan->setMaxValue(100);
    orphan->setValue(30);
    orphan->gameObject().AddComponent<GGUI_Bar>()->key = "mp";

    f.frame();
    EXPECT_FLOAT_EQ(shown->value(), 40);
    hp = 75;
    f.frame();
    EXPECT_FLOAT_EQ(shown->value(), 75);
    EXPECT_EQ(orphan->gameObject().GetComponent<GGUI_Bar>(), nullptr) << "removed itself";
    EXPECT_NE(orphan->gameObject().GetComponent<ui::Slider>(), nullptr) << "the slider stays";
    // The bar leaves without touching the slider, which keeps the 30 set by hand. Unlike the
    // buttons, it gives no warning.
    EXPECT_FLOAT_EQ(orphan->value(), 30);
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(GGUIWidgets, ATextShowsTheTextFormOfItsGetter) {
    struct Case {
        GValue value;
        const char* shown;
    };
    const Case cases[] = {{GValue(2.5f), "2.5"},
                          {GValue(12), "12"},
                          {GValue(true), "True"},
                          {GValue("Lv. 3"), "Lv. 3"}};
    GValue current;
    // Returns whatever the loop put in last, so one label and one entry serve for all the cases,
    // and the label must change its text when the type of the value changes.
    GameGUI::Register("level", [&current] { return current; });
    auto* label = widget<ui::Text>("lblLevel");
    label->gameObject().AddComponent<GGUI_Text>()->key = "level";
    for (const Case& c : cases) {
        current = c.value;
        f.frame();
        EXPECT_EQ(label->text, c.shown);
    }
}

// A key shows whichever source was registered last, writer or getter, and the label follows the
// change at the next frame without a new lookup by the test.
TEST_F(GGUIWidgets, ATextWriterFillsTheTextUntilAGetterTakesItsKeyAndBack) {
    int hp = 5;
    auto writer = [&hp](std::string& out) {
        // Assigns before it appends, so text already in the string is dropped: "HP 5" becomes "HP
        // -120" and not a longer line.
        out = "HP ";
        appendInt(out, hp);
    };
    GameGUI::RegisterText("hp", writer);
    auto* label = widget<ui::Text>("lblHp");
    label->gameObject().AddComponent<GGUI_Text>()->key = "hp";
    f.frame();
    EXPECT_EQ(label->text, "HP 5");
    hp = -120;
    f.frame();
    EXPECT_EQ(label->text, "HP -120");
    // Reading the key as a value also works while a writer holds it: the result is the written
    // text.
    EXPECT_EQ(GameGUI::Get("hp").toString(), "HP -120");
    GameGUI::Register("hp", [] { return GValue(3); });
    f.frame();
    EXPECT_EQ(label->text, "3");
    GameGUI::RegisterText("hp", writer);
    f.frame();
    EXPECT_EQ(label->text, "HP -120");
    EXPECT_THAT(warnings, IsEmpty());
}

// An entry under the key is not enough. This one holds only an action, so there is nothing to
// show: the label keeps its "0", and two frames give one warning, not one per frame.
TEST_F(GGUIWidgets, ATextWithoutAGetterKeepsItsTextAndWarnsOnce) {
    GameGUI::RegisterP("score", note("score"));  // an action, no getter
    auto* label = widget<ui::Text>("lblScore");
    label->text = "0";
    label->gameObject().AddComponent<GGUI_Text>()->key = "score";
    f.frame();
    f.frame();
    EXPECT_EQ(label->text, "0");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("\"score\""));
}

}  // namespace
}  // namespace ew::test
