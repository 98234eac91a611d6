/*
 * Checks the player's settings from storage to effect: they are saved when set, clamped when read,
 * and passed on to the audio channels, the setting buttons and the text of the HUD. Tests change a
 * value through PlayerSettings or a button, then read it back from memory, from the file on disk
 * and from the component it governs. The settings, the preferences and the channel volumes belong
 * to the process and not to a fixture, so each fixture puts defaults back when it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "../platform/ui/UiFixture.h"
#include "FlowFixture.h"
#include "TempStore.h"
#include "flow/PlayerSettings.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "ui/HudTextSize.h"
#include "ui/SettingButton.h"

namespace ew {
namespace {

// Pairs a world that records log lines with a temporary preference file, so that a test can
// compare what is in memory, what is on disk and what was logged.
struct PlayerSettingsTest : ::testing::Test {
    test::FlowWorld f;
    test::TempStore store;

    // The body runs before the members are destroyed, so the temporary store still exists while
    // the preferences are cleared.
    ~PlayerSettingsTest() override {
        Prefs::global().DeleteAll();
        PlayerSettings::apply();
        // Applying the defaults leaves the music channel at 0.8, from the default volume of 80, so
        // it is raised to full by hand. The effects default of 100 already gives 1.
        AudioListener::setChannelVolume(AudioChannel::Music, 1);
    }
    /// The store as the next start of the game opens it, with the settings applied.
    void restart() {
        // A failed assertion leaves just this helper, and the calling test goes on after it.
        ASSERT_TRUE(Prefs::open(store.prefsFile()));
        PlayerSettings::apply();
    }
    // Counts the captured lines that hold the key in double quotes; the quotes keep a key from
    // matching inside a longer word.
    int warnings(const std::string& key) const {
        int n = 0;
        for (const auto& l : f.lines) n += l.find("\"" + key + "\"") != std::string::npos ? 1 : 0;
        return n;
    }
};

TEST_F(PlayerSettingsTest, EachSettingSurvivesARestart) {
    struct Case {
        const PlayerSettings::Setting& setting;
        int value;
    } cases[] = {
        {PlayerSettings::kMusicVolume, 30},    {PlayerSettings::kSfxVolume, 0},
        {PlayerSettings::kInvertPitch, 1},     {PlayerSettings::kLookSensitivity, 150},
        {PlayerSettings::kLargeText, 1},       {PlayerSettings::kReducedMotion, 1},
    };
    // All values are set before the first check, so a setting that overwrote another would be
    // noticed.
    for (const Case& c : cases) PlayerSettings::set(c.setting, c.value);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting.key));
        // The fallback of -1 tells a missing key from a stored 0, which is the value used for the
        // effects volume.
        EXPECT_EQ(store.onDisk().GetInt(std::string(c.setting.key), -1), c.value) << "saved at once";
    }
    // A start with other values in force reads the file again.
    Prefs::global().DeleteAll();
    PlayerSettings::apply();
    // Look sensitivity is back at its default of 100 in memory, so the 150 seen after the restart
    // must have come from the file.
    EXPECT_EQ(PlayerSettings::value(PlayerSettings::kLookSensitivity), 100);
    restart();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting.key));
        EXPECT_EQ(PlayerSettings::value(c.setting), c.value);
    }
    EXPECT_TRUE(PlayerSettings::invertPitch());
    // A percentage turned into a factor: 150 / 100 = 1.5.
    EXPECT_FLOAT_EQ(PlayerSettings::lookScale(), 1.5f);
    EXPECT_FLOAT_EQ(PlayerSettings::textScale(), PlayerSettings::kLargeTextScale);
    EXPECT_TRUE(PlayerSettings::reducedMotion());
}

TEST_F(PlayerSettingsTest, DefaultsWithoutAStoredValue) {
    PlayerSettings::apply();
    EXPECT_EQ(PlayerSettings::musicVolume(), 80);
    EXPECT_EQ(PlayerSettings::sfxVolume(), 100);
    EXPECT_FALSE(PlayerSettings::invertPitch());
    EXPECT_FLOAT_EQ(PlayerSettings::lookScale(), 1);
    EXPECT_FLOAT_EQ(PlayerSettings::textScale(), 1);
    EXPECT_FALSE(PlayerSettings::reducedMotion());
    // Compares addresses: find must return the entry of kAll itself, not a copy. The index ties
    // this line to the order of that table.
    EXPECT_EQ(PlayerSettings::find("reducedMotion"), &PlayerSettings::kAll[5]);
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(f.lines.empty()) << f.lines.front();
}

// Percentages and switches are clamped on reading: a music volume of 250 reads as 100, a
// sensitivity of 10 as 50, and a switch stored as 7 as 1. The stored number itself is left alone.
TEST_F(PlayerSettingsTest, AStoredValueOutsideItsRangeReadsAsTheNearestBoundWithOneWarning) {
    struct Case {
        const PlayerSettings::Setting& setting;
        int stored, reads;
    } cases[] = {
        {PlayerSettings::kMusicVolume, 250, 100},    {PlayerSettings::kMusicVolume, -5, 0},
        {PlayerSettings::kSfxVolume, 101, 100},      {PlayerSettings::kSfxVolume, -1, 0},
        {PlayerSettings::kInvertPitch, 7, 1},        {PlayerSettings::kInvertPitch, -1, 0},
        {PlayerSettings::kLookSensitivity, 10, 50},  {PlayerSettings::kLookSensitivity, 900, 200},
        {PlayerSettings::kLargeText, 2, 1},
        {PlayerSettings::kReducedMotion, 5, 1},      {PlayerSettings::kReducedMotion, -3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.setting.key) + " stored as " + std::to_string(c.stored));
        const std::string key(c.setting.key);
        // Written straight to the preferences, since the aim is to have an out-of-range number in
        // the file before the settings read it.
        Prefs::global().SetInt(key, c.stored);
        ASSERT_TRUE(Prefs::global().Save());
        // Cleared in each pass, because the same key comes up in more than one row and the count
        // must cover one restart.
        f.lines.clear();
        restart();
        EXPECT_EQ(PlayerSettings::value(c.setting), c.reads);
        EXPECT_EQ(warnings(key), 1);
        // Applying again without reopening the store must not repeat the warning.
        PlayerSettings::apply();
        EXPECT_EQ(warnings(key), 1) << "once per load";
        EXPECT_EQ(store.onDisk().GetInt(key, -1000), c.stored) << "the file keeps it";
    }
}

TEST_F(PlayerSettingsTest, VolumesReachTheChannelsAndTheSources) {
    GameObject* o = f.world.CreateGameObject("Sound");
    o->SetActive(false);  // no playing needed: the gain is what would be played
    auto* effect = o->AddComponent<AudioSource>();
    effect->setVolume(0.5f);
    auto* music = o->AddComponent<AudioSource>();
    // The other source is given no channel and is expected to follow the effects volume.
    music->channel = AudioChannel::Music;
    music->setVolume(0.5f);

    struct Case {
        int music, sfx;
        float musicGain, effectGain;
    } cases[] = {{100, 100, 0.5f, 0.5f}, {40, 100, 0.2f, 0.5f}, {100, 20, 0.5f, 0.1f}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " effects " << c.sfx);
        PlayerSettings::set(PlayerSettings::kMusicVolume, c.music);
        PlayerSettings::set(PlayerSettings::kSfxVolume, c.sfx);
        EXPECT_FLOAT_EQ(AudioListener::channelVolume(AudioChannel::Music), static_cast<float>(c.music) / 100);
        EXPECT_FLOAT_EQ(AudioListener::channelVolume(AudioChannel::Effects), static_cast<float>(c.sfx) / 100);
        EXPECT_FLOAT_EQ(music->gain(), c.musicGain);
        EXPECT_FLOAT_EQ(effect->gain(), c.effectGain);
    }
    // At full effects volume this source would have a gain of 0.5, so the 0 can only come from the
    // mute.
    effect->mute = true;
    PlayerSettings::set(PlayerSettings::kSfxVolume, 100);
    EXPECT_EQ(effect->gain(), 0) << "muted stays muted";
}

// The rows build on each other and must stay in order. Effects go from 100 by -30 to 70, 40 and
// 10, then stop at 0 instead of -20; sensitivity goes from 100 by 40 to 140 and 180, then stops at
// 200 instead of 220.
TEST_F(PlayerSettingsTest, ButtonsStepWithinTheRangeAndSwitchesFlip) {
    GameObject* o = f.world.CreateGameObject("btn");
    o->SetActive(false);  // woken once its keys are set
    auto* down = o->AddComponent<SettingButton>();
    down->key = "sfxVolume";
    down->delta = -30;
    auto* up = o->AddComponent<SettingButton>();
    up->key = "lookSensitivity";
    up->delta = 40;
    auto* flip = o->AddComponent<SettingButton>();
    // No delta is given: a switch turns over at each press, from 0 to 1 and back.
    flip->key = "invertPitch";
    o->SetActive(true);

    struct Case {
        SettingButton* button;
        const PlayerSettings::Setting& setting;
        int after;
    } cases[] = {
        {down, PlayerSettings::kSfxVolume, 70}, {down, PlayerSettings::kSfxVolume, 40},
        {down, PlayerSettings::kSfxVolume, 10}, {down, PlayerSettings::kSfxVolume, 0},
        {down, PlayerSettings::kSfxVolume, 0},  {up, PlayerSettings::kLookSensitivity, 140},
        {up, PlayerSettings::kLookSensitivity, 180}, {up, PlayerSettings::kLookSensitivity, 200},
        {flip, PlayerSettings::kInvertPitch, 1}, {flip, PlayerSettings::kInvertPitch, 0},
    };
    for (const Case& c : cases) {
        c.button->press();
        EXPECT_EQ(PlayerSettings::value(c.setting), c.after) << c.setting.key;
        EXPECT_EQ(store.onDisk().GetInt(std::string(c.setting.key), -1), c.after) << "saved at once";
    }
    // The last press of the down button left the effects volume at 0, and the channel must have
    // followed without a separate apply().
    EXPECT_FLOAT_EQ(AudioListener::channelVolume(AudioChannel::Effects), 0) << "applied at once";
    EXPECT_TRUE(f.errors.empty());

    GameObject* other = f.world.CreateGameObject("btnOther");
    other->SetActive(false);
    auto* unknown = other->AddComponent<SettingButton>();
    // This key names no setting. Waking the button logs one error that quotes the key, and a later
    // press must not create an entry under it.
    unknown->key = "volume";
    other->SetActive(true);
    ASSERT_EQ(f.errors.size(), 1u);
    EXPECT_NE(f.errors[0].find("\"volume\""), std::string::npos) << f.errors[0];
    unknown->press();
    EXPECT_FALSE(Prefs::global().HasKey("volume"));
}

// Uses the UI fixture in place of the flow world, because the drawn size and layout of texts are
// what is measured. It restores the default settings at the end, as the large text switch would
// otherwise carry over.
struct HudTextTest : ::testing::Test {
    test::UiFixture ui;
    test::TempStore store;
    ~HudTextTest() override {
        Prefs::global().DeleteAll();
        PlayerSettings::apply();
    }
};

// Builds a HUD and a menu side by side, once with the switch off and once on. Texts below the
// HudTextSize component are drawn at 30 times the scale, while the menu's text stays at 30.
TEST_F(HudTextTest, LargerTextScalesTheHudsTextsOnly) {
    struct Case {
        int largeText;
        float hud;
    } cases[] = {{0, 30}, {1, 30 * PlayerSettings::kLargeTextScale}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largeText);
        PlayerSettings::set(PlayerSettings::kLargeText, c.largeText);
        GameObject* hud = ui.world.CreateGameObject("HUD");
        hud->AddComponent<ui::Canvas>();
        hud->AddComponent<HudTextSize>();
        GameObject* label = ui.makeBox("Label", hud, {0, 0}, {300, 60}, false);
        auto* text = label->AddComponent<ui::Text>();
        text->fontSize = 30;
        text->text = "Ember";
        GameObject* inner = ui.world.CreateGameObject("Inner", &label->transform());
        inner->AddComponent<ui::Canvas>();
        auto* nested = inner->AddComponent<ui::Text>();
        nested->fontSize = 30;
        GameObject* menu = ui.makeCanvas("Menu");
        auto* plain = ui.makeBox("Plain", menu, {0, 0}, {300, 60}, false)->AddComponent<ui::Text>();
        plain->fontSize = 30;
        // A frame must pass before the drawn sizes are read.
        ui.frame();
        EXPECT_FLOAT_EQ(text->drawnFontSize(), c.hud);
        EXPECT_FLOAT_EQ(nested->drawnFontSize(), c.hud) << "a canvas inside the HUD's follows it";
        EXPECT_FLOAT_EQ(plain->drawnFontSize(), 30) << "a canvas without HudTextSize keeps its size";
        EXPECT_EQ(text->fontSize, 30) << "the authored size is kept";
        // With the same words in both texts, the ratio of their widths equals the ratio of their
        // font sizes, within a small tolerance.
        plain->text = text->text;
        EXPECT_NEAR(text->preferredSize().x / plain->preferredSize().x, c.hud / 30, 0.05f)
            << "laid out at the drawn size";
        // A text its rectangle can hold only at the authored size keeps to the rectangle.
        auto* tight = ui.makeBox("Tight", hud, {0, -100}, {600, 40}, false)->AddComponent<ui::Text>();
        tight->fontSize = 30;
        tight->text = "Burn the straw effigies";
        // The box is 40 high; the extra half unit allows for rounding in the layout.
        EXPECT_LE(tight->preferredSize().y, 40.5f);
        ui.world.Destroy(hud);
        ui.world.Destroy(menu);
        // Lets the destroyed canvases go before the next pass builds new ones under the same
        // names.
        ui.frame();
    }
}

}  // namespace
}  // namespace ew
