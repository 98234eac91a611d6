/*
 * Runs Player characters inside a real World and checks their derived stats, experience, death,
 * mates and saving. The fixture builds hidden screens, two sounds and a level-up template; a
 * character becomes the human player only once RegisterEvents is called on it. Stored points reach
 * a hero through Prefs::global(), so a test seeds the store before making the hero or calls
 * UpdateStats afterwards. Results are read from fields, screens, one-shot sound objects and the
 * temporary store's files. The GUI bindings, clips and panel hooks are static, so the fixture
 * empties them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "../flow/TempStore.h"
#include "../platform/anim/AnimTestUtil.h"
#include "assets/AssetManager.h"
#include "combat/MateLink.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/PlayerHud.h"
#include "flow/DestroyAfter.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/math/Random.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew {
namespace {

// Sixty ticks of this length make one second, so the tests can check a rate as the total after 60
// frames.
constexpr float kFrame = 1.0f / 60;

// 2205 samples at 22050 per second last a tenth of a second; the tests only look at the clip's
// name.
AudioClipPtr clip(const std::string& name) {
    return AudioClip::Create(name, 1, 22050, std::vector<std::int16_t>(2205, 1000));
}

/// A scene with what the player's character expects: the screens "btnmate",
/// "gover" and "blnk" (hidden), the sounds "levelup" and "dead", and the
/// template "levelup" that removes itself.
class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to unset it before the fixture is
        // destroyed. Info messages are dropped; everything else lands in warnings, which lets a
        // test demand an exact count.
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) warnings.emplace_back(text);
        });
        GameGUI::Clear();
        AssetManager::clips.clear();
        Player::panelUpdateSliders = {};
        Player::panelLevelGained = {};
        GameObject* ui = world.CreateGameObject("UI");
        for (const char* key : {"btnmate", "gover", "blnk"}) {
            GameObject* s = world.CreateGameObject(key, &ui->transform());
            s->AddComponent<NavigationObject>()->key = key;
            s->SetActive(false);
        }
        ui->AddComponent<NavigationManager>();
        auto* sounds = world.CreateGameObject("assets")->AddComponent<AssetManager>();
        sounds->audioclips = {{"levelup", false, 0, {clip("fanfare")}},
                              {"dead", false, 0, {clip("groan")}}};
        world.CreateTemplate("levelup")->AddComponent<DestroyAfter>()->seconds = 0.5f;
        world.Tick(kFrame);  // the sounds register on their first frame
    }
    void TearDown() override {
        AssetManager::clips.clear();
        GameGUI::Clear();
        Player::panelUpdateSliders = {};
        Player::panelLevelGained = {};
        log::setSink(nullptr);
    }

    // Leaves out RegisterEvents, so the result is not the human player: its stats stay at 1 each
    // and it takes nothing from the store.
    template <class T = Player>
    T* character(const std::string& name, Vec3 at = {}) {
        GameObject* o = world.CreateGameObject(name);
        o->transform().setPosition(at);
        return o->AddComponent<T>();
    }
    /// The human player's character, as its walking controller makes it.
    template <class T = Player>
    T* hero(Vec3 at = {}) {
        T* p = character<T>("Hero", at);
        // This call makes the character the human player and reads level and points from the
        // store. Keys set after it take effect only at the next UpdateStats.
        p->RegisterEvents();
        return p;
    }
    // The experience given here is what the killer's reward is drawn from, not progress of the
    // monster's own. The low health lets a single hit of 100 kill it.
    Player* monster(int experience) {
        Player* m = character("Wolf");
        m->experience = experience;
        m->HP = 10;
        return m;
    }
    bool shown(const char* key) const {
        return NavigationManager::Get(key)->gameObject().activeSelf();
    }
    // A sound started by the game shows up as an object named "One Shoot" with its own
    // AudioSource. Objects already marked for destruction are skipped, so a finished sound is not
    // counted.
    std::vector<std::string> soundsPlaying() const {
        std::vector<std::string> out;
        for (const auto& o : world.objects()) {
            if (o->name != "One Shoot" || o->destroying()) continue;
            out.push_back(o->GetComponent<AudioSource>()->clip->name());
        }
        return out;
    }
    // Recognises a spawned level-up effect by its DestroyAfter component. The template from SetUp
    // is not among the world's objects, so the list is empty until a level is gained.
    std::vector<GameObject*> effects() const {
        std::vector<GameObject*> out;
        for (const auto& o : world.objects()) {
            if (o->GetComponent<DestroyAfter>() && !o->destroying()) out.push_back(o.get());
        }
        return out;
    }

    // Declared before the world, so it is constructed first and destroyed after it.
    test::TempStore store;
    World world;
    std::vector<std::string> warnings;
};

// --- stats ---------------------------------------------------------------------------------------

TEST_F(PlayerTest, ANewGameStartsAtLevelOneWithFullBarsAndNoPointsSpent) {
    Player* fresh = character("Boar");
    using Stats = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(fresh->stats, (Stats{{"hp", 1}, {"mp", 1}, {"agility", 1}, {"defance", 1}}));

    Player* p = hero();
    EXPECT_TRUE(p->humanPlayer());
    EXPECT_FALSE(fresh->humanPlayer());
    EXPECT_EQ(p->level, 1);
    EXPECT_EQ(p->experience, 0);
    EXPECT_EQ(p->stats, (Stats{{"hp", 0}, {"mp", 0}, {"agility", 0}, {"defance", 0}}));
    EXPECT_EQ(p->maxhp, 200);
    EXPECT_EQ(p->maxmp, 200);
    EXPECT_EQ(p->HP, 200);
    EXPECT_EQ(p->MP, 200);
    EXPECT_EQ(p->speed, 1);
    EXPECT_FLOAT_EQ(p->MPRegenerate, 10);
    EXPECT_EQ(p->btnmate(), &NavigationManager::Get("btnmate")->gameObject());
    EXPECT_NE(GameGUI::GetVal("mate"), nullptr);
    // The message after << is evaluated only when the check fails, and then warnings has at least
    // one entry, so front() is valid.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(PlayerTest, DerivedValuesFollowTheLevelAndTheStoredPoints) {
    struct Row {
        int level, hp, mp, agility;
        int maxhp, maxmp, speed;
        float regenerate;
    };
    // At level 1 a point of hp or mp adds 10 to its maximum, as 5 mp points give 250. At level 10
    // the same 5 points of hp give 326 against 260 without them, so the worth of a point grows
    // with the level. Speed steps up in whole numbers: 4 agility gives 1, 7 gives 2 and 10 gives
    // 3.
    const Row rows[] = {
        {1, 0, 0, 0, 200, 200, 1, 10},  {2, 0, 0, 0, 205, 205, 1, 10},  // single precision: not 206
        {10, 5, 0, 0, 326, 260, 1, 10}, {20, 10, 0, 0, 526, 350, 1, 10},
        {1, 0, 0, 4, 200, 200, 1, 10},  {1, 0, 0, 7, 200, 200, 2, 10},
        {1, 0, 0, 10, 200, 200, 3, 10}, {1, 0, 5, 0, 200, 250, 1, 10.5f},
        {5, 0, 25, 0, 225, 506, 1, 12},  // the per-point part stops at 2
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("level " + std::to_string(r.level) + " hp " + std::to_string(r.hp) + " mp " +
                     std::to_string(r.mp) + " agility " + std::to_string(r.agility));
        // Each row overwrites all four keys, so nothing carries over from the row before, and it
        // does so before hero() reads them.
        Prefs& prefs = Prefs::global();
        prefs.SetInt("level", r.level);
        prefs.SetInt("hp", r.hp);
        prefs.SetInt("mp", r.mp);
        prefs.SetInt("agility", r.agility);
        Player* p = hero();
        EXPECT_EQ(p->maxhp, r.maxhp);
        EXPECT_EQ(p->maxmp, r.maxmp);
        EXPECT_EQ(p->speed, r.speed);
        EXPECT_FLOAT_EQ(p->MPRegenerate, r.regenerate);
        EXPECT_EQ(*p->stat("hp"), r.hp);
        EXPECT_EQ(*p->stat("agility"), r.agility);
    }
}

// The 10 stored points raise the maximum from 200 to 300, while current health stays at 120:
// UpdateStats does not refill.
TEST_F(PlayerTest, UpdateStatsTakesTheStoredPointsNotTheDictionaryAndLeavesHealthAlone) {
    Player* p = hero();
    p->HP = 120;
    *p->stat("hp") = 50;  // the panel writes the store; the dictionary alone changes nothing
    p->UpdateStats();
    EXPECT_EQ(p->maxhp, 200);
    Prefs::global().SetInt("hp", 10);
    p->UpdateStats();
    EXPECT_EQ(p->maxhp, 300);
    EXPECT_EQ(p->HP, 120);
}

TEST_F(PlayerTest, ManaRegenerationIsRecomputedNotAddedUp) {
    Prefs::global().SetInt("mp", 25);
    Player* p = hero();
    EXPECT_FLOAT_EQ(p->MPRegenerate, 12);
    // The 25 points are worth 2 on top of the base 10. Were that added to the previous result,
    // three more calls would reach 18.
    for (int i = 0; i < 3; ++i) p->UpdateStats();
    EXPECT_FLOAT_EQ(p->MPRegenerate, 12) << "calling again must not grow it";

    // Spending points on agility (the stat panel writes the store, then updates).
    Prefs::global().SetInt("mp", 0);
    for (int spent = 1; spent <= 3; ++spent) {
        Prefs::global().SetInt("agility", spent);
        p->UpdateStats();
    }
    EXPECT_FLOAT_EQ(p->MPRegenerate, 10);
    EXPECT_EQ(p->speed, 1);

    // The next scene's character reads the same value from the same points.
    Prefs::global().SetInt("mp", 25);
    // A scene load builds a new character from the same store. Getting 12 again shows that the
    // bonus comes from the stored points and not from a value carried over from the old character.
    world.setSceneBuilder([](World& w, int) {
        w.CreateGameObject("Hero")->AddComponent<Player>()->RegisterEvents();
    });
    world.LoadSceneNow(0);
    Player* reloaded = world.FindObjectOfType<Player>();
    ASSERT_NE(reloaded, nullptr);
    EXPECT_FLOAT_EQ(reloaded->MPRegenerate, 12);
}

TEST_F(PlayerTest, ManaRefillsAtTheRegenerationRateAndMayOvershoot) {
    Player* p = hero();
    p->MP = 100;
    for (int i = 0; i < 60; ++i) world.Tick(kFrame);
    EXPECT_NEAR(p->MP, 110, 0.05f);
    // One frame adds 10 / 60 = 0.167, which takes 199.99 to about 200.16. The next frame starts
    // above the maximum and adds nothing.
    p->MP = 199.99f;
    world.Tick(kFrame);
    EXPECT_GT(p->MP, 200) << "nothing clamps the last step";
    const float full = p->MP;
    world.Tick(kFrame);
    EXPECT_EQ(p->MP, full) << "no regeneration once at the maximum";
}

TEST_F(PlayerTest, MoveWalksFiveUnitsAndTurnsSixtyDegreesASecond) {
    Player* p = character("Walker");
    p->v = 1;
    for (int i = 0; i < 60; ++i) world.Tick(kFrame);
    EXPECT_NEAR(p->transform().position().z, 5, 1e-3f);
    EXPECT_NEAR(p->transform().position().x, 0, 1e-4f);
    p->v = 0;
    p->h = 0.5f;
    for (int i = 0; i < 60; ++i) world.Tick(kFrame);
    EXPECT_NEAR(p->transform().eulerAngles().y, 30, 1e-2f) << "turns right, about its own up axis";
    p->h = 0;
    p->v = -1;
    world.Tick(kFrame);
    // The heading is now 30 degrees, so one frame's step of 5 / 60 = 0.083 units changes z by
    // 0.083 * cos(30) = 0.072, to about 4.928.
    EXPECT_NEAR(p->transform().position().z, 5 - 5 * kFrame * std::cos(Mathf::Deg2Rad * 30), 1e-3f);
}

TEST_F(PlayerTest, AttractLayersBecomeAMaskAndUnknownNamesAreReported) {
    auto& layers = ProjectSettings::current().layers;
    const auto authored = layers;
    layers[11] = "Enemy";
    layers[12] = "Mate";
    GameObject* o = world.CreateGameObject("Hero");
    // The names are turned into a mask when the character wakes, so the object stays inactive
    // until attractlayers is filled in.
    o->SetActive(false);
    auto* p = o->AddComponent<Player>();
    p->attractlayers = {"Enemy", "Mate", "Enemyy"};
    o->SetActive(true);
    EXPECT_EQ(p->attracktlayer, LayerMask::GetMask({"Enemy", "Mate"}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"Enemyy\""), std::string::npos) << warnings[0];
    // Each known name sets the bit of its layer index, here 2048 + 4096 = 6144. The misspelt name
    // adds no bit, only the one warning.
    EXPECT_EQ(p->attracktlayer, (1u << 11) | (1u << 12));
    layers = authored;
}

// --- experience ----------------------------------------------------------------------------------

TEST_F(PlayerTest, ExperienceGainsAtMostOneLevelPerCallAndCarriesTheSurplus) {
    struct Row {
        const char* what;
        int level;
        std::vector<int> gains;
        int wantLevel, wantExperience, wantStats, wantSkill;
    };
    // The threshold is 148 times the current level and has to be exceeded, not just met. From
    // level 1 a gain of 1000 leaves 852; the next call subtracts 296 and leaves 556, and the one
    // after subtracts 444 and leaves 112, which is below 592. Each level also stores 2 stat points
    // and 3 skill points.
    const Row rows[] = {
        {"148 is not enough", 1, {148}, 1, 148, 0, 0},
        {"149 levels with 1 left", 1, {149}, 2, 1, 2, 3},
        {"148 then 1", 1, {148, 1}, 2, 1, 2, 3},
        {"1000 gives one level", 1, {1000}, 2, 852, 2, 3},
        {"the surplus levels at the next call", 1, {1000, 0}, 3, 556, 4, 6},
        {"556 is still above the next threshold", 1, {1000, 0, 0}, 4, 112, 6, 9},
        {"and 112 is not", 1, {1000, 0, 0, 0}, 4, 112, 6, 9},
        {"level 3 needs 445", 3, {444, 1}, 4, 1, 2, 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Points and experience saved by the previous row would otherwise flow into this row's
        // hero.
        Prefs::global().DeleteAll();
        Prefs::global().SetInt("level", r.level);
        Player* p = hero();
        for (int e : r.gains) p->AddExperience(e);
        EXPECT_EQ(p->level, r.wantLevel);
        EXPECT_EQ(p->experience, r.wantExperience);
        Prefs disk = store.onDisk();  // every gain is written through at once
        EXPECT_EQ(disk.GetInt("level", 1), r.wantLevel);
        // The default of -1 matches no expected value, so a missing key fails the check instead of
        // passing as 0.
        EXPECT_EQ(disk.GetInt("EXP", -1), r.wantExperience);
        EXPECT_EQ(disk.GetInt("stats", 0), r.wantStats);
        EXPECT_EQ(disk.GetInt("skill", 0), r.wantSkill);
    }
}

/// Records the level it is called at, and the panel's view of the gain.
class LevellingHero : public Player {
  public:
    std::vector<int> calledAt;
    // The base version is not called from here, so the screen, sound, effect and analytics event
    // that the next test expects must come from the gain itself and not from levelup.
    void levelup() override { calledAt.push_back(level); }
};

TEST_F(PlayerTest, ALevelGainPresentsItselfAndRefillsWithoutNewMaxima) {
    auto* p = hero<LevellingHero>(Vec3(3, 0, 4));
    GameObject* panel = world.CreateGameObject("CharPanel");
    std::vector<std::pair<int, int>> panelSaw;  // level, experience bar maximum
    // The hook pairs an owner object with a callback and is skipped once the owner is destroyed.
    // The callback refers to locals of this test, which is why TearDown has to empty the static
    // hook.
    Player::panelLevelGained = {panel, [&](Player& who) {
                                    panelSaw.emplace_back(who.level,
                                                          Player::kExperiencePerLevel * who.level);
                                }};
    p->HP = 12;
    p->MP = 3;
    p->AddExperience(149);

    EXPECT_EQ(p->calledAt, std::vector<int>{1}) << "levelup runs while the old level holds";
    // The panel is called after the level has risen, so it sees level 2 and a bar maximum of 148 *
    // 2 = 296, whereas levelup still saw level 1.
    EXPECT_EQ(panelSaw, (std::vector<std::pair<int, int>>{{2, 296}}));
    // Level 2 would give a maximum of 205, but a gain does not recompute the maxima. They stay at
    // 200 until UpdateStats is called.
    EXPECT_EQ(p->HP, 200) << "refilled to the maxima of before the gain";
    EXPECT_EQ(p->MP, 200);
    EXPECT_EQ(p->maxhp, 200);
    EXPECT_TRUE(shown("blnk"));
    EXPECT_FALSE(shown("gover"));
    EXPECT_EQ(soundsPlaying(), std::vector<std::string>{"fanfare"});

    const auto events = store.analytics();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["event"], "levelup");
    EXPECT_EQ(events[0]["values"], (nlohmann::json{{"level", 2}}));

    auto fx = effects();
    ASSERT_EQ(fx.size(), 1u);
    EXPECT_EQ(fx[0]->transform().position(), Vec3(3, 0, 4));
    // 40 frames are about 0.67 seconds, longer than the 0.5 seconds the template sets.
    for (int i = 0; i < 40; ++i) world.Tick(kFrame);
    EXPECT_TRUE(effects().empty()) << "the effect removes itself";

    world.Destroy(panel);
    world.Tick(kFrame);
    // One point was left over from the first gain, so 1 + 297 = 298 exceeds the 296 that level 2
    // requires.
    p->AddExperience(297);
    EXPECT_EQ(p->level, 3);
    EXPECT_EQ(panelSaw.size(), 1u) << "a panel that is gone is not called";
}

TEST_F(PlayerTest, WithoutALevelUpTemplateTheRestOfTheGainStillHappens) {
    World bare;  // no template, no screens, no sounds
    Player* p = bare.CreateGameObject("Hero")->AddComponent<Player>();
    p->RegisterEvents();
    // Drops whatever was logged while the character was set up in a world without screens, so the
    // single warning counted below belongs to the gain.
    warnings.clear();
    p->AddExperience(149);
    EXPECT_EQ(p->level, 2);
    EXPECT_EQ(store.analytics().size(), 1u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"levelup\""), std::string::npos) << warnings[0];
}

TEST_F(PlayerTest, TheStatsHookRunsAfterEveryUpdate) {
    GameObject* panel = world.CreateGameObject("CharPanel");
    std::vector<int> maxima;
    // Set before hero() because RegisterEvents already runs one update. That gives the 200; the
    // explicit call with 10 stored points gives the 300.
    Player::panelUpdateSliders = {panel, [&](Player& who) { maxima.push_back(who.maxhp); }};
    Player* p = hero();
    Prefs::global().SetInt("hp", 10);
    p->UpdateStats();
    EXPECT_EQ(maxima, (std::vector<int>{200, 300}));
}

TEST_F(PlayerTest, MonstersNeverGainExperienceNorWriteTheStore) {
    Player* wolf = monster(40);
    wolf->AddExperience(1000);
    EXPECT_EQ(wolf->experience, 40);
    EXPECT_EQ(wolf->level, 1);
    EXPECT_FALSE(Prefs::global().HasKey("EXP"));
    EXPECT_FALSE(store.savedOnce());
    EXPECT_TRUE(store.analytics().empty());

    Player* p = hero();
    wolf->Hit(1000, &p->gameObject());  // the reward goes to the hero, not the other way round
    Player* other = monster(10);
    p->Hit(1000, &other->gameObject());
    EXPECT_EQ(other->experience, 10);
    EXPECT_EQ(other->level, 1);
}

TEST_F(PlayerTest, AFallenHeroGainsNothingFromAKillAfterItsDeath) {
    Player* p = hero();
    // A reward of at least 400 would exceed the 148 of level 1, so if the fallen hero were paid,
    // the level, the health and the EXP key would all show it.
    Player* wolf = monster(400);
    p->Hit(100000, nullptr);
    ASSERT_TRUE(p->Dead);
    const float health = p->HP;
    wolf->Hit(100000, &p->gameObject());
    EXPECT_EQ(p->experience, 0);
    EXPECT_EQ(p->level, 1);
    EXPECT_EQ(p->HP, health) << "no level gain refills a fallen hero";
    EXPECT_FALSE(Prefs::global().HasKey("EXP"));
}

TEST_F(PlayerTest, AKillRewardsBetweenOneAndOneAndAHalfTimesTheMonstersExperience) {
    Player* p = hero();
    int lowest = 1000, highest = 0;
    for (int seed = 1; seed <= 200; ++seed) {
        // The reward is drawn from the shared generator, so a separate Random with the same seed
        // predicts it. This holds only while nothing between here and the draw takes another
        // number from that generator.
        Random::InitState(static_cast<std::uint64_t>(seed));
        // Without the reset the rewards would add up over the seeds and trigger level gains, and
        // the value could not be compared with a single draw.
        p->experience = 0;
        Player* wolf = monster(10);
        wolf->Hit(100, &p->gameObject());
        ASSERT_TRUE(wolf->Dead);
        lowest = std::min(lowest, p->experience);
        highest = std::max(highest, p->experience);
        Random expected(static_cast<std::uint64_t>(seed));
        // The drawn float is truncated to an int, so a draw of 14.9 pays 14.
        EXPECT_EQ(p->experience, static_cast<int>(expected.Range(10.0f, 15.0f))) << "seed " << seed;
    }
    EXPECT_GE(lowest, 10);
    EXPECT_LE(highest, 15);
    EXPECT_LE(lowest, 10);
    EXPECT_GE(highest, 14) << "the whole range is drawn, not only its start";

    Player* dummy = monster(0);
    p->experience = 5;
    dummy->Hit(100, &p->gameObject());
    EXPECT_EQ(p->experience, 5) << "a monster worth nothing pays nothing";

    Hitable* bare = world.CreateGameObject("trap")->AddComponent<Hitable>();
    monster(10)->Hit(100, &bare->gameObject());  // a killer without a character gets nothing
    monster(10)->Hit(100, nullptr);
    EXPECT_EQ(p->experience, 5);
}

// --- a store seeded by hand
// -------------------------------------------------------------------------

// People read and seed the store by hand. Whatever they write, the character and its HUD hold
// values the game can compute with, gains cannot overflow them, and the keys the game does not
// write keep what was seeded. The suite runs under UBSan, which stops at any overflow.
TEST_F(PlayerTest, AHandSeededStoreCannotOverflowTheCharacterOrItsHud) {
    // Here hp is the number of points the character ends up with, while maxhp and maxmp are the
    // maxima computed from them.
    struct Row {
        const char* seeded;
        int level, experience, hp, maxhp, maxmp, speed;
    };
    constexpr int kTop = Player::kMaxLevel;
    // Levels are brought into 1 to kMaxLevel, points into 0 to kMaxPoints and experience into 0 to
    // kMaxExperience. So 551 gives the same character as 2147483647, and 249 is kept. With
    // everything at its top the maxima are 1572363008, still below the int limit of 2147483647.
    const Row rows[] = {
        {R"({"level": 2147483647})", kTop, 0, 0, 314409, 314409, 1},
        {R"({"level": -2147483648})", 1, 0, 0, 200, 200, 1},
        {R"({"level": 0, "EXP": 5})", 1, 5, 0, 200, 200, 1},
        {R"({"level": 551})", kTop, 0, 0, 314409, 314409, 1},
        {R"({"level": 249})", 249, 0, 0, 305252, 305252, 1},
        {R"({"hp": 2000000000})", 1, 0, Player::kMaxPoints, 1000200, 200, 1},
        {R"({"level": 2147483647, "hp": 2147483647, "mp": 2147483647, "agility": 2147483647})",
         kTop, 0, Player::kMaxPoints, 1572363008, 1572363008, 20001},
        {R"({"hp": -2147483648, "mp": -1, "agility": -2147483648, "defance": -2147483648})", 1, 0,
         0, 200, 200, 1},
        {R"({"EXP": 2147483647})", 1, Player::kMaxExperience, 0, 200, 200, 1},
        {R"({"EXP": -2147483648})", 1, 0, 0, 200, 200, 1},
        {R"({"stats": 2147483647, "skill": -2147483648})", 1, 0, 0, 200, 200, 1},
        // Numbers of the wrong kind read as the defaults; the last is skipped with a warning.
        {R"({"level": 2.5e9, "EXP": 1.0e30, "hp": 99999999999999999999})", 1, 0, 0, 200, 200, 1},
        {R"({"level": "NaN", "EXP": "Infinity", "hp": "-inf", "mp": "1e999"})", 1, 0, 0, 200, 200,
         1},
    };
    world.CreateGameObject("HUD")->AddComponent<PlayerHud>();
    const auto hud = [](const char* key) { return GameGUI::Get(key).toString(); };
    const std::vector<std::string> untouched = {"hp", "mp", "agility", "defance"};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seeded);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before Prefs::open reads it.
        std::ofstream(store.prefsFile()) << r.seeded;
        ASSERT_TRUE(Prefs::open(store.prefsFile()));
        // A second, read-only view opened before the character exists. It keeps what was seeded
        // for the comparison at the end of the row.
        const Prefs seeded(store.prefsFile(), Prefs::Access::ReadOnly);

        GameObject* o = world.CreateGameObject("Hero");
        // Both components are attached while the object is inactive, so the controller finds its
        // Player beside it when they wake together.
        o->SetActive(false);
        Player* p = o->AddComponent<Player>();
        o->AddComponent<BasicPlayerController>();
        o->SetActive(true);
        ASSERT_EQ(BasicPlayerController::pl.get(), p);

        EXPECT_EQ(p->level, r.level);
        EXPECT_EQ(p->experience, r.experience);
        EXPECT_EQ(*p->stat("hp"), r.hp);
        EXPECT_EQ(p->maxhp, r.maxhp);
        EXPECT_EQ(p->maxmp, r.maxmp);
        EXPECT_EQ(p->speed, r.speed);
        EXPECT_EQ(p->HP, static_cast<float>(r.maxhp));
        for (const auto& [key, value] : p->stats) {
            EXPECT_GE(value, 0) << key;
            EXPECT_LE(value, Player::kMaxPoints) << key;
        }
        EXPECT_EQ(hud("hudLevel"), "Level " + std::to_string(r.level));
        EXPECT_EQ(hud("hudHealth"),
                  "Health " + std::to_string(r.maxhp) + " / " + std::to_string(r.maxhp));
        EXPECT_EQ(hud("hudExperience"), "Experience " + std::to_string(r.experience) + " / " +
                                            std::to_string(Player::kExperiencePerLevel * r.level));

        // The largest gains there are, and a loss: one level each at most, never past the top.
        for (const int e : {INT_MAX, INT_MAX, INT_MIN, INT_MAX}) p->AddExperience(e);
        // Gains leave the maxima alone, so they are recomputed here to put the highest level
        // reached through the formula as well.
        p->UpdateStats();
        // Three of the four calls are positive and can raise one level each; the loss raises none.
        // A hero seeded at level 1 ends at 4, and one at kTop stays there.
        EXPECT_EQ(p->level, std::min(r.level + 3, kTop));
        EXPECT_GE(p->experience, 0);
        EXPECT_LE(p->experience, Player::kMaxExperience);
        EXPECT_GT(p->maxhp, 0);
        p->Hit(1e30f, nullptr);
        // The hit takes health far below zero, but the HUD shows 0.
        EXPECT_EQ(hud("hudHealth"), "Health 0 / " + std::to_string(p->maxhp));
        EXPECT_EQ(hud("hudExperience"), "Experience " + std::to_string(p->experience) + " / " +
                                            std::to_string(Player::kExperiencePerLevel * p->level));

        const Prefs disk = store.onDisk();
        EXPECT_EQ(disk.GetInt("EXP", -1), p->experience);
        // Without a gain the file may still hold the seeded number, such as 551 for a character at
        // kTop, so the level is compared only after it has changed.
        if (p->level != r.level) {
            EXPECT_EQ(disk.GetInt("level", -1), p->level);
        }
        for (const char* key : {"stats", "skill"}) {
            EXPECT_GE(disk.GetInt(key, 0), 0) << key;
            EXPECT_LE(disk.GetInt(key, 0), Player::kMaxPoints) << key;
        }
        for (const std::string& key : untouched) {
            EXPECT_EQ(disk.HasKey(key), seeded.HasKey(key)) << key;
            // The fallback of -7 is not among the seeded values, so a key that was dropped or
            // newly written shows up as a difference.
            EXPECT_EQ(disk.GetInt(key, -7), seeded.GetInt(key, -7)) << key << " as seeded";
        }
        world.Destroy(o);
        world.Tick(kFrame);
    }
}

// --- death ---------------------------------------------------------------------------------------

TEST_F(PlayerTest, ThePlayersDeathShowsGameOverAndPlaysDeadAMonstersDoesNot) {
    // The only state has no transitions, so nothing consumes the Die trigger and it can still be
    // read after the hit.
    auto controller = test::controllerFromJson(
        R"({"parameters": {"Die": "trigger"}, "layers": [{"states": [{"name": "Idle"}]}]})");
    auto withBody = [&](Player* who) {
        GameObject* body = world.CreateGameObject("Body", &who->transform());
        auto* a = body->AddComponent<Animator>();
        a->controller = controller;
        return a;
    };
    Player* p = hero();
    Animator* heroBody = withBody(p);
    Player* wolf = monster(10);
    Animator* wolfBody = withBody(wolf);
    world.Tick(kFrame);

    p->Hit(50, &wolf->gameObject());
    p->Hit(1000, &wolf->gameObject());  // health below 0 at once: no clamping
    wolf->Hit(1000, &p->gameObject());
    EXPECT_TRUE(p->Dead);
    EXPECT_TRUE(heroBody->GetTrigger("Die"));
    EXPECT_TRUE(wolfBody->GetTrigger("Die"));
    EXPECT_TRUE(shown("gover"));
    // The wolf died as well, so a sound for monsters would appear here as a second entry.
    EXPECT_EQ(soundsPlaying(), std::vector<std::string>{"groan"})
        << "only the player's death sounds";
}

TEST_F(PlayerTest, AMonstersDeathShowsNothing) {
    Player* p = hero();
    monster(10)->Hit(100, &p->gameObject());
    EXPECT_FALSE(shown("gover"));
    EXPECT_TRUE(soundsPlaying().empty());
}

/// A mate that only remembers what it was told to fight.
class MateProbe : public Component, public MateLink {
    EW_COMPONENT(MateProbe, Component)
  public:
    Ref<Hitable> enemy;
    // Counts calls with a null enemy too, which tells a mate that was told to fight nobody from
    // one that was not told at all.
    int told = 0;
    void SetEnemy(Hitable* e) override {
        enemy = e;
        ++told;
    }
    bool hasMated() const override { return true; }
    Player* ownCharacter() const override { return nullptr; }
    void makemate() override {}
};
EW_REGISTER_COMPONENT(MateProbe)

TEST_F(PlayerTest, AHitTurnsEveryMateAgainstTheAttackerEvenAfterDeath) {
    Player* p = hero();
    auto* left = world.CreateGameObject("Mate 1")->AddComponent<MateProbe>();
    auto* right = world.CreateGameObject("Mate 2")->AddComponent<MateProbe>();
    GameObject* gone = world.CreateGameObject("Mate 3");
    // The third mate is destroyed but its entry stays in the list, so each hit below also has to
    // cope with a mate that is gone.
    p->mates = {left, right, gone->AddComponent<MateProbe>()};
    world.Destroy(gone);
    world.Tick(kFrame);

    Player* troll = monster(10);
    p->Hit(1, &troll->gameObject());
    EXPECT_EQ(left->enemy.get(), troll);
    EXPECT_EQ(right->enemy.get(), troll);

    p->Hit(5, nullptr);
    EXPECT_EQ(left->told, 1) << "a hit without an attacker leaves the mates alone";

    GameObject* rock = world.CreateGameObject("Rock");  // an attacker that cannot be fought
    p->Hit(5, rock);
    // The rock is an attacker without a Hitable, so the mates are still called, but with null.
    // With no attacker at all they are not called.
    EXPECT_EQ(left->enemy.get(), nullptr);

    p->Hit(1000, &troll->gameObject());
    Player* goblin = monster(10);
    p->Hit(1, &goblin->gameObject());
    EXPECT_TRUE(p->Dead);
    EXPECT_EQ(left->enemy.get(), goblin)
        << "pointed at the attacker even though the hit found the player dead";
    // The four calls are the troll's first hit, the rock, the troll's fatal hit and the goblin.
    // The hit without an attacker adds none.
    EXPECT_EQ(right->told, 4);
}

TEST_F(PlayerTest, TheMateBindingHidesTheMatingButton) {
    Player* p = hero();
    // Shown first, because SetUp hides the button and the check would otherwise pass without the
    // binding doing anything.
    NavigationManager::SetActive("btnmate", true);
    GameGUI::Call("mate");
    EXPECT_FALSE(shown("btnmate"));
    EXPECT_EQ(p->btnmate(), &NavigationManager::Get("btnmate")->gameObject());
}

TEST_F(PlayerTest, QuittingWritesTheStoreToDisk) {
    Player* p = hero();
    Prefs::global().SetInt("agility", 3);  // spent on the stat panel, which does not save
    EXPECT_FALSE(store.savedOnce());
    // The points exist only in memory up to here; reading them back from disk shows that quitting
    // is what saves them.
    world.ApplicationQuit();
    EXPECT_EQ(store.onDisk().GetInt("agility", 0), 3);
    (void)p;
}

}  // namespace
}  // namespace ew
