/*
 * Drives the stat, skill and character panels against a real player character and a temporary
 * preference store, checking what each action leaves in the store, on the character, in the texts
 * and among the sounds. A test first writes points and levels to the store, then calls hero() so
 * that the character reads them, then builds a panel and shows or ticks it. That order matters,
 * because a character made earlier keeps the values it read. Upgrades are triggered both by direct
 * calls and by taps at computed pixel positions. Several statics are shared between tests, so the
 * fixture resets them before and after each one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "../flow/TempStore.h"
#include "../platform/ui/UiFixture.h"
#include "assets/AssetManager.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "flow/DestroyAfter.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/services/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "skills/PlayerSkills.h"
#include "ui/CharPanel.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"
#include "ui/SkillPanel.h"
#include "ui/StatButton.h"
#include "ui/StatPanel.h"

namespace ew::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The name is what matters to the tests: soundsPlaying() reads it back to tell which sound was
// started.
AudioClipPtr clip(const std::string& name) {
    return AudioClip::Create(name, 1, 22050, std::vector<std::int16_t>(2205, 1000));
}

// The human player's character with the skill table Bite, Claw, Fire, Grab, in a
// scene with the screens and sounds it expects, on a 1280×720 canvas; the store
// is fresh for each test.
class Panels : public ::testing::Test {
  protected:
    // Builds the scene in dependency order: clean statics, canvas, hidden screens, their manager,
    // then the sounds. Panel and character are left to each test, since both depend on what the
    // test has put in the store.
    void SetUp() override {
        // Everything above Info is collected, so a test can demand one particular warning or none
        // at all.
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) warnings.emplace_back(text);
        });
        // These statics live as long as the process. Without the reset, a clip, a screen or a
        // player hook left by an earlier test would still be in place here.
        GameGUI::Clear();
        AssetManager::clips.clear();
        Player::panelUpdateSliders = {};
        Player::panelLevelGained = {};
        canvas = f.makeCanvas("UI");
        for (const char* key : {"btnmate", "gover", "blnk"}) {
            GameObject* s = f.world.CreateGameObject(key, &canvas->transform());
            s->AddComponent<NavigationObject>()->key = key;
            // The screens start hidden, so they neither cover the panels under test nor take their
            // taps.
            s->SetActive(false);
        }
        canvas->AddComponent<NavigationManager>();
        auto* sounds = f.world.CreateGameObject("Sounds")->AddComponent<AssetManager>();
        sounds->audioclips = {{"upgrade", false, 0, {clip("upgrade")}},
                              {"skill", false, 0, {clip("skill")}},
                              {"levelup", false, 0, {clip("levelup")}}};
        f.world.CreateTemplate("levelup")->AddComponent<DestroyAfter>()->seconds = 0.1f;
        f.frame();  // the sounds register on their first frame
    }
    // Clears every static that refers to objects of this test's world before that world goes.
    void TearDown() override {
        BasicPlayerController::pl = nullptr;
        CharPanel::instance = nullptr;
        AssetManager::clips.clear();
        GameGUI::Clear();
        Player::panelUpdateSliders = {};
        Player::panelLevelGained = {};
        // The sink writes to `warnings`, which is declared after the world and so destroyed before
        // it. Left in place, a message logged while the world is torn down would write to a dead
        // vector.
        log::setSink(nullptr);
    }

    /// The human player's character as its controller makes it, reading the store as it is now.
    Player* hero() {
        // Each call makes a further character and leaves earlier ones in the world. Tests use this
        // to stand for the next scene or the next run.
        GameObject* o = f.world.CreateGameObject("Hero");
        // The object stays inactive until the model and its four skills are attached, so
        // activation finds a complete character instead of one with an empty skill table.
        o->SetActive(false);
        Player* p = o->AddComponent<Player>();
        GameObject* model = f.world.CreateGameObject("Model", &o->transform());
        auto* table = model->AddComponent<PlayerSkills>();
        for (const char* name : {"Bite", "Claw", "Fire", "Grab"}) {
            Skill s;
            s.name = name;
            table->skills.push_back(s);
        }
        o->SetActive(true);
        p->RegisterEvents();
        // Makes this the current character; a second call replaces the first here. A panel already
        // on show may still hold the old one until it is shown again.
        BasicPlayerController::pl = p;
        return p;
    }

    /// A hidden panel of `T` with one row per name: a box holding a Text (child 0),
    /// and a second child (a Text for skill rows, a StatButton for stat rows).
    template <class T>
    T* panel(const std::vector<std::string>& rows) {
        // The screen starts hidden, so a test decides when the panel is first shown, after the
        // store and the character are ready. The returned component sits on the "Rows" child,
        // which is why tests reach the screen through its parent.
        GameObject* screen = f.makeBox("Screen", canvas, {0, 0}, {600, 600}, false);
        screen->SetActive(false);
        remaining = f.makeBox("Remaining", screen, {0, 260}, {200, 40}, false)
                        ->AddComponent<ui::Text>();
        GameObject* list = f.makeBox("Rows", screen, {0, 0}, {600, 400}, false);
        T* p = list->AddComponent<T>();
        p->remainingstats = remaining;
        // Rows are centred at 150, 50, -50 and -150 units above the canvas centre. The tap
        // positions in the tests are computed from these values.
        float y = 150;
        for (const std::string& name : rows) {
            // The last argument is true for skill rows only: there the row itself is the button,
            // while a stat row is clicked through its "Plus" box.
            GameObject* row = f.makeBox(name, list, {0, y}, {500, 80}, !std::is_same_v<T, StatPanel>);
            f.makeBox("Points", row, {-150, 0}, {100, 60}, false)->AddComponent<ui::Text>();
            if constexpr (std::is_same_v<T, StatPanel>) {
                GameObject* plus = f.makeBox("Plus", row, {200, 0}, {80, 80});
                plus->AddComponent<ui::Button>();
                // Row and button carry the same stat name, so a click on the button and a direct
                // upgrade(name) mean the same stat.
                plus->AddComponent<StatButton>()->key = name;
            } else {
                f.makeBox("Level", row, {150, 0}, {100, 60}, false)->AddComponent<ui::Text>();
                // SkillPanel::upgrade() receives this button and not a name; the row it sits on
                // says which skill is meant.
                row->AddComponent<ui::Button>();
            }
            y -= 100;
        }
        return p;
    }
    // The child must hold a Text: 0 is the points box, 1 the level of a skill row. Child 1 of a
    // stat row is its button and has no Text.
    static std::string shows(GameObject& row, int child) {
        return row.transform().GetChild(child)->gameObject().GetComponent<ui::Text>()->text;
    }
    GameObject& row(Component* p, const std::string& name) {
        return p->transform().Find(name)->gameObject();
    }
    // Names the clips of the one-shot sound objects in the world's object order. Objects already
    // marked for destruction are skipped, as they may still be listed until they are removed.
    std::vector<std::string> soundsPlaying() const {
        std::vector<std::string> out;
        for (const auto& o : f.world.objects()) {
            if (o->name != "One Shoot" || o->destroying()) continue;
            out.push_back(o->GetComponent<AudioSource>()->clip->name());
        }
        return out;
    }
    // `def` is returned for a key that was never written. Skill levels are read with 1, the level
    // of a skill on which nothing was spent.
    static int stored(const char* key, int def = 0) { return Prefs::global().GetInt(key, def); }

    // Declared before the world so that it is built first and destroyed last; whatever the world's
    // objects do to the preferences while they go still meets the temporary store.
    TempStore store;
    UiFixture f;
    GameObject* canvas = nullptr;
    ui::Text* remaining = nullptr;
    std::vector<std::string> warnings;
};

// --- the stat panel ------------------------------------------------------------------------------

TEST_F(Panels, AStatPointSpentRaisesTheStatOnceAndTheNextFindsNoneLeft) {
    // A single point, so the first upgrade succeeds and each later one must be refused.
    Prefs::global().SetInt("stats", 1);
    Player* p = hero();
    const float regen = p->MPRegenerate;
    auto* sp = panel<StatPanel>({"hp", "mp", "agility", "defance"});
    // Showing the screen is what fills the texts; the checks below run without a frame in between.
    sp->transform().parent()->gameObject().SetActive(true);  // shown
    EXPECT_EQ(remaining->text, "1");
    EXPECT_EQ(shows(row(sp, "agility"), 0), "0");

    // One call has to move five things together: the stored points, the stored stat, the
    // character's own stat, the row's text and the remaining count.
    sp->upgrade("agility");
    EXPECT_EQ(stored("stats"), 0);
    EXPECT_EQ(stored("agility"), 1);
    EXPECT_EQ(*p->stat("agility"), 1);
    EXPECT_EQ(shows(row(sp, "agility"), 0), "1");
    EXPECT_EQ(remaining->text, "0");
    EXPECT_THAT(soundsPlaying(), ElementsAre("upgrade"));
    EXPECT_GE(p->MPRegenerate, regen);  // UpdateStats ran: regeneration kept its 5 or more

    sp->upgrade("agility");  // none left: nothing changes, nothing plays
    sp->upgrade("hp");
    EXPECT_EQ(stored("agility"), 1);
    EXPECT_EQ(stored("hp"), 0);
    EXPECT_EQ(*p->stat("agility"), 1);
    // Still a single sound: a second "upgrade" in the list would mean that a refused call had
    // played one.
    EXPECT_THAT(soundsPlaying(), ElementsAre("upgrade"));
    EXPECT_THAT(warnings, IsEmpty());
}

TEST_F(Panels, StatPointsTakeEffectAtOnceOnTheMaximaButNotOnCurrentHealth) {
    Prefs::global().SetInt("stats", 3);
    Player* p = hero();
    // Below the maximum on purpose, so that a refill caused by the upgrade would show.
    p->HP = 150;
    auto* sp = panel<StatPanel>({"hp", "mp", "agility", "defance"});
    sp->transform().parent()->gameObject().SetActive(true);
    sp->upgrade("hp");
    sp->upgrade("hp");
    sp->upgrade("defance");
    // Each hp point is worth 10: the 200 of a level 1 character plus 2 × 10 gives 220.
    EXPECT_EQ(p->maxhp, 220);
    EXPECT_EQ(p->HP, 150);
    EXPECT_EQ(stored("hp"), 2);
    EXPECT_EQ(stored("defance"), 1);
    EXPECT_EQ(stored("stats"), 0);
    EXPECT_EQ(shows(row(sp, "hp"), 0), "2");
    EXPECT_EQ(shows(row(sp, "defance"), 0), "1");
}

TEST_F(Panels, TheStatButtonSpendsOnePointPerClickThroughThePointer) {
    Prefs::global().SetInt("stats", 2);
    hero();
    auto* sp = panel<StatPanel>({"hp", "mp", "agility", "defance"});
    sp->transform().parent()->gameObject().SetActive(true);
    // Pointer pixels count y downwards from the top, while boxes measure upwards from the canvas
    // centre. The row at +50 is therefore at pixel 360 - 50 = 310, and its button at 640 + 200 =
    // 840.
    f.frame();
    // "mp" is the second row: 50 units above the centre; its "+" 200 to the right.
    const Vec2 plus{640 + 200, 360 - 50};
    f.tap(0, plus);
    EXPECT_EQ(stored("mp"), 1);
    EXPECT_EQ(stored("stats"), 1);
    f.tap(0, plus);
    f.tap(0, plus);  // the third finds no point left
    EXPECT_EQ(stored("mp"), 2);
    EXPECT_EQ(stored("stats"), 0);
    EXPECT_EQ(shows(row(sp, "mp"), 0), "2");
}

TEST_F(Panels, AnUnknownStatKeyNoCharacterOrAFullStatSpendsNothing) {
    Prefs::global().SetInt("stats", 2);
    auto* sp = panel<StatPanel>({"hp"});
    sp->transform().parent()->gameObject().SetActive(true);  // no character yet
    // With no character to receive the stat, the call has to leave both points in the store.
    sp->upgrade("hp");
    EXPECT_EQ(stored("stats"), 2);
    hero();
    sp->upgrade("strength");
    EXPECT_EQ(stored("stats"), 2) << "a point spent on no stat would be lost";
    // Exactly one warning, so the earlier call without a character gave none. The assertion also
    // guards the index on the next line.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("\"strength\""));

    // A stat at the most the store reads back: a point spent there would be gone at the next load.
    Prefs::global().SetInt("defance", Player::kMaxPoints);
    hero();
    GameObject& screen = sp->transform().parent()->gameObject();
    screen.SetActive(false);
    screen.SetActive(true);  // shown again: it takes the new character
    sp->upgrade("defance");
    EXPECT_EQ(stored("defance"), Player::kMaxPoints);
    EXPECT_EQ(stored("stats"), 2);
    EXPECT_THAT(soundsPlaying(), IsEmpty());
}

TEST_F(Panels, SpentPointsComeBackWithTheNextCharacter) {
    Prefs::global().SetInt("stats", 2);
    hero();
    auto* sp = panel<StatPanel>({"hp", "mp", "agility", "defance"});
    sp->transform().parent()->gameObject().SetActive(true);
    sp->upgrade("hp");
    sp->upgrade("agility");
    // onDisk() below shows only what was saved, so without this call the spent points would not be
    // seen there.
    ASSERT_TRUE(Prefs::global().Save());

    const Prefs later = store.onDisk();  // what the next run reads
    EXPECT_EQ(later.GetInt("hp", 0), 1);
    EXPECT_EQ(later.GetInt("agility", 0), 1);
    EXPECT_EQ(later.GetInt("stats", 0), 0);

    Player* again = hero();  // the next scene's character reloads them
    EXPECT_EQ(*again->stat("hp"), 1);
    EXPECT_EQ(*again->stat("agility"), 1);
    // One hp point on top of the base 200 gives 210, so the reloaded stat also reached the derived
    // maximum.
    EXPECT_EQ(again->maxhp, 210);
    EXPECT_EQ(again->speed, 1);
}

// --- the skill panel -----------------------------------------------------------------------------

TEST_F(Panels, ASkillIsRaisedByOnePointUpToTheCharactersLevel) {
    // One row of the table: the stored state before the click and what must hold after it. A raise
    // needs both a point to spend and a skill level below the character's.
    struct Case {
        const char* what;
        int level;       // the character's
        int skillLevel;  // stored "sl" + name
        int points;      // stored "skill"
        // Depends on the two levels only, not on the points: a row with no points left stays
        // clickable, and the click then changes nothing.
        bool clickable;
        int levelAfter;
        int pointsAfter;
    };
    const Case cases[] = {
        {"from level 1 with points", 3, 1, 2, true, 2, 1},
        {"at the character's level", 3, 3, 5, false, 3, 5},
        {"below it, with no points", 5, 2, 0, true, 2, 0},
        {"one below it, the last step", 4, 3, 1, true, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case stored; otherwise its levels and points would leak into
        // this one.
        Prefs::global().DeleteAll();
        Prefs::global().SetInt("level", c.level);
        Prefs::global().SetInt("slFire", c.skillLevel);
        Prefs::global().SetInt("skill", c.points);
        Player* p = hero();
        auto* sp = panel<SkillPanel>({"Bite", "Fire"});
        sp->transform().parent()->gameObject().SetActive(true);
        f.frame();
        auto* button = row(sp, "Fire").GetComponent<ui::Button>();
        EXPECT_EQ(button->interactable, c.clickable);
        EXPECT_EQ(shows(row(sp, "Fire"), 1), std::to_string(c.skillLevel));

        // A sound from an earlier case may still be in the world, so the check below counts only
        // what this upgrade adds.
        const std::size_t playing = soundsPlaying().size();
        // Called directly, which bypasses the button's interactable flag. The case at the
        // character's level with 5 points therefore shows that upgrade() itself refuses, and not
        // merely the button.
        sp->upgrade(button);
        const Skill* fire = p->gameObject().GetComponentInChildren<PlayerSkills>()->find("Fire");
        EXPECT_EQ(fire->level, c.levelAfter);
        EXPECT_EQ(stored("slFire", 1), c.levelAfter);
        EXPECT_EQ(stored("skill"), c.pointsAfter);
        EXPECT_EQ(shows(row(sp, "Fire"), 1), std::to_string(c.levelAfter));
        EXPECT_EQ(remaining->text, std::to_string(c.pointsAfter));
        // The row is judged again after the raise: 2 of 3 stays clickable, while 4 of 4 does not.
        EXPECT_EQ(button->interactable, c.levelAfter < c.level);
        EXPECT_EQ(soundsPlaying().size() - playing, c.levelAfter != c.skillLevel ? 1u : 0u);
        // The other row must not move when Fire is raised.
        EXPECT_EQ(shows(row(sp, "Bite"), 1), "1");
        // Character and panel of this case are switched off, so that only the next case's pair is
        // active in the shared world.
        p->gameObject().SetActive(false);
        sp->transform().parent()->gameObject().SetActive(false);
        f.frame();
    }
}

TEST_F(Panels, ClickingASkillRowRaisesItAndTheNextTableReadsTheNewLevel) {
    Prefs::global().SetInt("level", 3);
    Prefs::global().SetInt("skill", 3);
    hero();
    auto* sp = panel<SkillPanel>({"Bite", "Claw", "Fire", "Grab"});
    sp->transform().parent()->gameObject().SetActive(true);
    f.frame();
    const Vec2 claw{640, 360 - 50};  // the second row
    // Starting from level 1, two taps reach 2 and then 3, the character's level. The third does
    // nothing, so one of the three points is left.
    f.tap(0, claw);
    f.tap(0, claw);
    f.tap(0, claw);  // level 3 reached: the row is no longer clickable
    EXPECT_EQ(stored("slClaw", 1), 3);
    EXPECT_EQ(stored("skill"), 1);
    EXPECT_FALSE(row(sp, "Claw").GetComponent<ui::Button>()->interactable);
    EXPECT_THAT(soundsPlaying(), ElementsAre("skill", "skill"));

    // The new character gets a freshly built skill table, so a level of 3 can come only from the
    // store.
    Player* next = hero();  // a new skill table reads the level back
    EXPECT_EQ(next->gameObject().GetComponentInChildren<PlayerSkills>()->find("Claw")->level, 3);
}

TEST_F(Panels, ASkillRowNamingNoSkillShowsNothingAndSpendsNothing) {
    Prefs::global().SetInt("level", 5);
    Prefs::global().SetInt("skill", 2);
    hero();
    auto* sp = panel<SkillPanel>({"Tail"});
    sp->transform().parent()->gameObject().SetActive(true);
    auto* button = row(sp, "Tail").GetComponent<ui::Button>();
    // An unknown name makes the row unclickable and leaves its level text empty, instead of
    // showing a level that belongs to no skill.
    EXPECT_FALSE(button->interactable);
    EXPECT_EQ(shows(row(sp, "Tail"), 1), "");
    // The direct call gets past the disabled button, so the refusal has to come from the lookup of
    // the skill.
    sp->upgrade(button);
    EXPECT_EQ(stored("skill"), 2);
    ASSERT_FALSE(warnings.empty());
    EXPECT_THAT(warnings[0], HasSubstr("\"Tail\""));
}

// --- the character panel -------------------------------------------------------------------------

class CharacterPanel : public Panels {
  protected:
    /// A bar with its text on a child, as the HUD has them.
    ui::Slider* bar(const std::string& name, float y) {
        GameObject* o = f.makeBox(name, canvas, {0, y}, {300, 30});
        auto* s = o->AddComponent<ui::Slider>();
        s->interactable = false;
        f.makeBox(name + " Text", o, {0, 0}, {300, 30}, false)->AddComponent<ui::Text>();
        return s;
    }
    // The panel is built on the visible canvas, so it comes to life with the next frame;
    // statpoints and skillpoints stay unset unless a test adds them.
    CharPanel* make() {
        GameObject* o = f.makeBox("Character", canvas, {0, 0}, {10, 10}, false);
        auto* cp = o->AddComponent<CharPanel>();
        cp->level = f.makeBox("Level", o, {0, 0}, {80, 40}, false)->AddComponent<ui::Text>();
        cp->hp = bar("Health", 100);
        cp->mp = bar("Mana", 60);
        cp->exp = bar("Experience", 20);
        return cp;
    }
};

TEST_F(CharacterPanel, ShowsLevelBarsAndTextsAndFollowsBlowsAndLevelGains) {
    // Kept below 148, the experience that level 1 asks for, so that the gain further down crosses
    // the limit.
    Prefs::global().SetInt("EXP", 37);
    Player* p = hero();
    CharPanel* cp = make();
    f.frame();
    EXPECT_EQ(CharPanel::instance.get(), cp);
    EXPECT_EQ(cp->level->text, "1");
    EXPECT_EQ(cp->thp()->text, "200/200");
    EXPECT_EQ(cp->tmp()->text, "200/200");
    EXPECT_EQ(cp->texp()->text, "37/148");
    EXPECT_EQ(cp->exp->maxValue(), 148);
    EXPECT_EQ(cp->exp->value(), 37);

    // The text drops the fraction while the slider keeps it: 153.6 reads as "153" but fills the
    // bar to 153.6.
    p->HP = 153.6f;
    // Without regeneration this would read "12/". The frame lifts it past 13, so only the part
    // before the maximum is compared.
    p->MP = 12.9f;
    f.frame();
    EXPECT_EQ(cp->thp()->text, "153/200");
    EXPECT_FLOAT_EQ(cp->hp->value(), 153.6f);
    EXPECT_EQ(cp->tmp()->text.substr(0, 3), "13/");  // regenerating

    // The shown number stops at zero; cutting off the fraction alone would give "-1".
    p->HP = -1.7f;  // past the killing blow
    f.frame();
    EXPECT_EQ(cp->thp()->text, "0/200");
    p->HP = 153.6f;

    // 37 + 120 = 157, and 157 - 148 = 9 carries over. The new limit is twice the old one, 296.
    p->AddExperience(120);  // 157 > 148: level 2 with 9 left over
    f.frame();
    EXPECT_EQ(cp->level->text, "2");
    EXPECT_EQ(cp->texp()->text, "9/296");
    EXPECT_EQ(cp->exp->maxValue(), 296);
    EXPECT_EQ(cp->thp()->text, "200/200");  // refilled; the maxima follow the next UpdateStats

    // Now the level's larger maximum arrives: 205, while current health stays at the 200 it was
    // refilled to.
    p->UpdateStats();
    f.frame();
    EXPECT_EQ(cp->hp->maxValue(), 205);
    EXPECT_EQ(cp->thp()->text, "200/205");
}

TEST_F(CharacterPanel, ItsBadgesShowUnspentPointsOnlyWhileThereAreSome) {
    Prefs::global().SetInt("stats", 2);
    hero();
    CharPanel* cp = make();
    GameObject* statBadge = f.makeBox("Stat Badge", &cp->gameObject(), {0, 0}, {30, 30});
    // The panel is given the count text only, yet it is the enclosing badge that has to appear and
    // disappear.
    cp->statpoints = f.makeBox("Count", statBadge, {0, 0}, {30, 30}, false)->AddComponent<ui::Text>();
    GameObject* skillBadge = f.makeBox("Skill Badge", &cp->gameObject(), {40, 0}, {30, 30});
    cp->skillpoints = f.makeBox("Count", skillBadge, {0, 0}, {30, 30}, false)->AddComponent<ui::Text>();
    f.frame();
    EXPECT_TRUE(statBadge->activeSelf());
    EXPECT_EQ(cp->statpoints->text, "2");
    EXPECT_FALSE(skillBadge->activeSelf()) << "no skill points";

    // The store is changed behind the panel's back, with no upgrade call, so the panel must look
    // at it again in a later frame.
    Prefs::global().SetInt("stats", 0);
    Prefs::global().SetInt("skill", 3);
    f.frame();
    EXPECT_FALSE(statBadge->activeSelf());
    EXPECT_TRUE(skillBadge->activeSelf());
    EXPECT_EQ(cp->skillpoints->text, "3");
}

TEST_F(CharacterPanel, WaitsForACharacterThatComesLate) {
    CharPanel* cp = make();
    f.frame();
    // The panel has to run a frame without a character, warn and carry on.
    EXPECT_EQ(cp->player(), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("Character"));
    hero();
    // Two frames give the panel time to find the character and to fill its texts.
    f.frame();
    f.frame();
    EXPECT_EQ(cp->thp()->text, "200/200");
    EXPECT_EQ(cp->level->text, "1");
    // The warning came once and is not repeated while the panel keeps looking.
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(CharacterPanel, AGonePanelIsNoLongerCalledByTheCharacter) {
    Player* p = hero();
    CharPanel* cp = make();
    f.frame();
    f.world.Destroy(&cp->gameObject());
    // Destruction is completed by a frame, so the panel is really gone before the character makes
    // its calls.
    f.frame();
    p->UpdateStats();  // would reach a destroyed panel
    // One call raises one level here: 500 - 148 = 352 would also cover the 296 of level 2, yet the
    // character ends at level 2.
    p->AddExperience(500);
    EXPECT_EQ(p->level, 2);
}

}  // namespace
}  // namespace ew::test
