/*
 * Clicks language buttons on a test canvas and follows the choice through labels, button colours,
 * the saved preference and a simulated restart. The content root, the loaded language, the
 * device's language and the log sink are global: SetUp replaces them and TearDown undoes that. A
 * restart is played by resetting the localization and then creating a new label, which makes the
 * language be chosen again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "../platform/ui/UiFixture.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/services/Prefs.h"
#include "platform/services/SystemLanguage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/LanguageButton.h"
#include "ui/XLocalization.h"
#include "ui/XLocalize.h"

namespace ew::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The language buttons of the settings, clicked as a player would, on the game's own
// language files.
class LanguageButtons : public ::testing::Test {
  protected:
    void SetUp() override {
        previousRoot = Resources::root();
        Resources::setRoot(EW_SOURCE_CONTENT_DIR);
        XLocalization::Reset();
        // A fixed device language, so that the results do not depend on the machine running the
        // test.
        Device::setLanguageOverride(SystemLanguage::English);
        // The sink writes into this fixture, so TearDown has to take it out before the fixture
        // goes.
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Warning) warnings.emplace_back(text);
        });
        canvas = ui.makeCanvas();
    }
    void TearDown() override {
        log::setSink({});
        XLocalization::Reset();
        Device::setLanguageOverride(std::nullopt);
        Resources::setRoot(previousRoot);
    }

    LanguageButton* button(const std::string& language, Vec2 offset) {
        GameObject* o = ui.makeBox("btn" + language, canvas, offset, {100, 60});
        o->AddComponent<ui::Button>();
        o->SetActive(false);  // set up as content would, before it wakes
        auto* b = o->AddComponent<LanguageButton>();
        // Set while the object is inactive, so the component already has its language when it
        // wakes.
        b->language = language;
        o->SetActive(true);
        return b;
    }
    ui::Text* label(const std::string& authored) {
        GameObject* o = ui.makeBox("label", canvas, {0, 200}, {300, 60}, false);
        o->SetActive(false);
        auto* t = o->AddComponent<ui::Text>();
        t->text = authored;
        // No Key is given, so the authored text itself serves as the key: "Play" finds "Spielen".
        o->AddComponent<XLocalize>();
        o->SetActive(true);
        return t;
    }
    // Offsets count from the middle of the canvas with y up, taps from the top left with y down:
    // {-200, 0} is tapped at (440, 360).
    void click(Vec2 offset) { ui.tap(0, {640 + offset.x, 360 - offset.y}); }
    static Color colorOf(const LanguageButton* b) { return b->GetComponent<ui::Image>()->color; }

    TempStore store;
    UiFixture ui;
    GameObject* canvas = nullptr;
    std::filesystem::path previousRoot;
    std::vector<std::string> warnings;
};

TEST_F(LanguageButtons, AClickSwitchesAtOnceAndTheNextStartKeepsTheChoice) {
    ui::Text* play = label("Play");
    LanguageButton* english = button("English", {-200, 0});
    LanguageButton* german = button("German", {0, 0});
    ui.frame();
    EXPECT_EQ(play->text, "Play");
    // Nothing has been chosen yet, so the highlight follows the device's language.
    EXPECT_EQ(colorOf(english), english->cselected);
    EXPECT_EQ(colorOf(german), german->cnormal);

    click({0, 0});
    EXPECT_EQ(play->text, "Spielen");
    EXPECT_EQ(XLocalization::language(), "German");
    ui.frame();
    EXPECT_EQ(colorOf(english), english->cnormal);
    EXPECT_EQ(colorOf(german), german->cselected);
    // Read from the file and not from memory, since only the file survives to the next start.
    EXPECT_EQ(store.onDisk().GetString("lang"), "German") << "saved at once";

    // The next start: the stored choice wins over the device's language.
    XLocalization::Reset();
    // Without an override the machine's own language would be next in line, so the German text
    // below can only come from the stored choice.
    Device::setLanguageOverride(std::nullopt);
    ASSERT_TRUE(Prefs::open(store.prefsFile()));
    // A label made after the reset has to look its text up anew.
    EXPECT_EQ(label("Quit")->text, "Beenden");
    EXPECT_EQ(XLocalization::language(), "German");

    // --lang wins over the stored choice for that run, without changing it.
    XLocalization::Reset();
    Device::setLanguageOverride(SystemLanguage::Russian);
    EXPECT_EQ(label("Play")->text, "Играть");
    // The override decides what is shown but leaves the player's choice as it was.
    EXPECT_EQ(Prefs::global().GetString("lang"), "German");
    EXPECT_THAT(warnings, ::testing::IsEmpty());
}

TEST_F(LanguageButtons, AnUnknownLanguageIsWarnedAboutAndItsButtonDoesNothing) {
    ui::Text* play = label("Play");
    button("Elvish", {0, 0});
    ui.frame();
    click({0, 0});
    EXPECT_EQ(play->text, "Play");
    // A refused language must not be stored, or the next start would read it back.
    EXPECT_FALSE(Prefs::global().HasKey("lang"));
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("LanguageButton on \"btnElvish\": unknown language \"Elvish\"")));
}

TEST_F(LanguageButtons, AStoredNameThatIsNoLanguageIsWarnedAboutAndTheDevicesIsUsed) {
    Prefs::global().SetString("lang", "../../etc/passwd");
    // The machine's language is not known here, so the checks below ask only for some valid
    // language name.
    Device::setLanguageOverride(std::nullopt);
    // Creating a label makes the language be chosen, which is when the stored name is read and
    // warned about.
    label("Play");
    EXPECT_NE(XLocalization::language(), "../../etc/passwd");
    EXPECT_TRUE(languageFromName(XLocalization::language()));
    EXPECT_THAT(warnings, ElementsAre(HasSubstr("\"lang\" holds \"../../etc/passwd\", which is no language name")));
}

}  // namespace
}  // namespace ew::test
