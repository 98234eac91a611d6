/*
 * Checks what a GameManager does when a scene starts and while it runs: choosing or spawning the
 * player, applying stored settings, pausing, and answering the back key. The helpers build the
 * scene into the current world, and manager() comes last because activating its object runs the
 * creation step, which looks up what is already there. Results are read from the manager's
 * statics, from a probe component on the spawned character and from captured log lines. Much of
 * the state involved is static, so the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempStore.h"
#include "combat/Player.h"
#include "flow/ForwardEvent.h"
#include "flow/GItem.h"
#include "flow/GPref.h"
#include "flow/GameManager.h"
#include "input/CrossInput.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Terrain.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew {
namespace {

constexpr float kFrame = 1.0f / 60;

/// Stands in for the character's walking controller: at its creation it makes
/// the character the human player's, and it notes where and how it was created.
class SpawnProbe : public Component {
    EW_COMPONENT(SpawnProbe, Component)
  public:
    // Counts the Awake calls of this copy; a correctly spawned character has exactly one.
    int created = 0;
    // Position, facing and parent are noted during Awake, so a character that is created elsewhere
    // and moved afterwards is still caught.
    Vec3 createdAt;
    Quat createdFacing;
    bool createdAtRoot = false;
    void Awake() override {
        ++created;
        createdAt = transform().position();
        createdFacing = transform().rotation();
        createdAtRoot = transform().parent() == nullptr;
        if (auto* p = GetComponent<Player>()) p->RegisterEvents();
    }
};
EW_REGISTER_COMPONENT(SpawnProbe)

class GameManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Whatever is not Info goes to warnings, errors included, so an empty list means that
        // neither was logged.
        log::setSink([this](LogLevel level, std::string_view text) {
            (level == LogLevel::Info ? infos : warnings).emplace_back(text);
        });
        reset();
    }
    void TearDown() override {
        // The sink captures this fixture, so it is removed before the fixture is destroyed; the
        // reset before it can still log into the lists.
        reset();
        log::setSink(nullptr);
    }
    static void reset() {
        GameGUI::Clear();
        // Listeners may hold references to locals of a finished test, so none may stay behind for
        // the next one.
        GameManager::PlayerChanged.clear();
        HardwareInput::Reset();
        AudioListener::setPause(false);
        QualitySettings::reset();
        CrossInput::Clear();
    }

    /// The world being built: the fixture's, or one a test case makes for itself.
    static World& w() { return World::current(); }
    /// The screens of the scene, registered as the screen registry does at its creation.
    void screens(const std::vector<std::pair<std::string, bool>>& keys) {
        // The NavigationManager is added last because it registers the screens at its creation, so
        // they must already exist with their keys set.
        GameObject* ui = w().CreateGameObject("UI");
        for (const auto& [key, active] : keys) {
            GameObject* s = w().CreateGameObject(key, &ui->transform());
            s->AddComponent<NavigationObject>()->key = key;
            s->SetActive(active);
        }
        ui->AddComponent<NavigationManager>();
    }
    /// A character template of the catalogue.
    GItem* character(const std::string& name) {
        // The template itself is not counted by spawned(); only copies made from it are. The name
        // goes into desc so that a test can tell which entry was copied.
        GameObject* t = w().CreateTemplate(name);
        auto* item = t->AddComponent<GItem>();
        item->desc = name;
        t->AddComponent<Player>();
        t->AddComponent<SpawnProbe>();
        return item;
    }
    // The position of an entry in this list is the index that the stored "player" value selects.
    GPref* catalogue(std::vector<Ref<GItem>> entries) {
        auto* c = w().CreateGameObject("Catalogue")->AddComponent<GPref>();
        c->players = std::move(entries);
        return c;
    }
    GameObject* startpos() {
        GameObject* s = w().CreateGameObject("startpos");
        // Position and rotation both differ from the defaults, so a character left at the origin
        // or unturned fails the comparison.
        s->transform().setPosition({10, 2, -5});
        s->transform().setRotation(Quat::Euler(0, 90, 0));
        return s;
    }
    /// A manager whose designer fields are set before its creation step runs.
    GameManager* manager(const std::function<void(GameManager&)>& design = {}) {
        GameObject* o = w().CreateGameObject("GameManager");
        // While the object is inactive the component's creation step waits, which gives design
        // time to set the fields. Activation then runs it, so screens, catalogue and start point
        // must be built before this helper is called.
        o->SetActive(false);
        auto* m = o->AddComponent<GameManager>();
        if (design) design(*m);
        o->SetActive(true);
        return m;
    }
    // Objects marked for destruction are skipped, so only characters that stay in the world are
    // counted.
    int spawned() const {
        int n = 0;
        for (const auto& o : w().objects()) n += o->GetComponent<SpawnProbe>() && !o->destroying();
        return n;
    }
    void pressBack() {
        // The release flag is up for exactly one tick; left set, it would count as another press
        // in the next frame.
        HardwareInput::setBackReleased(true);
        w().Tick(kFrame);
        HardwareInput::setBackReleased(false);
    }

    // Of these members the store is constructed first and destroyed last, so it is there for the
    // whole life of the world.
    test::TempStore store;
    World world;
    std::vector<std::string> infos, warnings;
};

// --- the player --------------------------------------------------------------------------------

TEST_F(GameManagerTest, SpawnsTheChosenCharacterAlreadyStandingAtTheStartPoint) {
    screens({{"btnmate", false}, {"gover", false}, {"blnk", false}});
    GItem* red = character("Red");
    GItem* green = character("Green");
    catalogue({red, green});
    GameObject* start = startpos();
    // Index 1 selects Green. Index 0 is also the fallback for a missing or bad value, so it would
    // not prove that the store was read.
    Prefs::global().SetInt("player", 1);
    GameManager* m = manager();

    GameObject* p = GameManager::GetPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GameManager::instance.get(), m);
    EXPECT_EQ(p->GetComponent<GItem>()->desc, "Green");
    EXPECT_EQ(spawned(), 1);
    auto* probe = p->GetComponent<SpawnProbe>();
    EXPECT_EQ(probe->created, 1) << "not created while under the hidden holder";
    // Having no parent during Awake shows that the copy left the holder before it was activated,
    // not after.
    EXPECT_TRUE(probe->createdAtRoot);
    EXPECT_EQ(probe->createdAt, start->transform().position());
    // Rotations are compared by the angle between them, since rounding can make equal facings
    // differ in their last digits.
    EXPECT_LT(Quat::Angle(probe->createdFacing, start->transform().rotation()), 0.01f);
    EXPECT_TRUE(p->activeInHierarchy());
    EXPECT_EQ(p->tag, "Player");
    EXPECT_TRUE(p->GetComponent<Player>()->humanPlayer());
    EXPECT_EQ(p->GetComponent<Player>()->btnmate(),
              &NavigationManager::Get("btnmate")->gameObject());

    Transform* holder = GameManager::inactive();
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->gameObject().activeSelf());
    EXPECT_TRUE(holder->children().empty());
    EXPECT_NE(std::find(infos.begin(), infos.end(), "GameManager"), infos.end());
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

TEST_F(GameManagerTest, AScenePlayerTakesPrecedenceOverSpawning) {
    struct Row {
        const char* what;
        bool preset, tagged, start;
        bool expectPlayer;
    };
    const Row rows[] = {
        {"a designer's player", true, false, true, true},
        {"an object tagged Player", false, true, true, true},
        {"no start point", false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A new World becomes the current one, so the helpers build into it and each row starts
        // with an empty scene.
        World scene;
        catalogue({character("Hero")});
        if (r.start) startpos();
        GameObject* existing = scene.CreateGameObject("Dragon");
        if (r.tagged) existing->tag = "Player";
        manager([&](GameManager& m) {
            if (r.preset) m.player = existing;
        });
        EXPECT_EQ(spawned(), 0);
        EXPECT_EQ(GameManager::GetPlayer(), r.expectPlayer ? existing : nullptr);
        if (r.expectPlayer) {
            // In the first row the object starts without the tag, so this shows that the manager
            // sets it.
            EXPECT_EQ(existing->tag, "Player") << "the player is tagged whatever it was";
        }
    }
}

TEST_F(GameManagerTest, ACatalogueProblemCostsOneWarningNamingIt) {
    struct Row {
        const char* what;
        bool withCatalogue;
        int entries;
        std::optional<int> stored;
        bool expectSpawn;
        std::vector<std::string> mentioned;
    };
    // A missing choice silently means character 0, while an index outside the list means character
    // 0 with a warning: with 2 entries, 5 and -1 both spawn "Hero 0". Without entries or without a
    // catalogue nothing is spawned.
    const Row rows[] = {
        {"no stored choice", true, 2, std::nullopt, true, {}},
        {"an index past the end", true, 2, 5, true, {"\"player\" 5", "2 entries", "character 0"}},
        {"a negative index", true, 2, -1, true, {"\"player\" -1"}},
        {"an empty catalogue", true, 0, std::nullopt, false, {"empty"}},
        {"no catalogue", false, 0, std::nullopt, false, {"GPref"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        World scene;
        screens({{"btnmate", false}, {"gover", false}, {"blnk", false}});
        // The store is shared by all rows, so without this the 5 of one row would still be there
        // in a later row that stores nothing.
        Prefs::global().DeleteAll();
        if (r.stored) Prefs::global().SetInt("player", *r.stored);
        if (r.withCatalogue) {
            std::vector<Ref<GItem>> entries;
            for (int i = 0; i < r.entries; ++i)
                entries.emplace_back(character("Hero " + std::to_string(i)));
            catalogue(entries);
        }
        startpos();
        // Drops what building the scene may have logged, so the count below covers the manager
        // alone.
        warnings.clear();
        manager();
        EXPECT_EQ(spawned(), r.expectSpawn ? 1 : 0);
        if (r.expectSpawn) {
            EXPECT_EQ(GameManager::GetPlayer()->GetComponent<GItem>()->desc, "Hero 0");
        }
        // Rows that mention nothing expect no warning. The assertion stops the test before
        // warnings[0] could be read from an empty list.
        ASSERT_EQ(warnings.size(), r.mentioned.empty() ? 0u : 1u);
        for (const std::string& word : r.mentioned) {
            EXPECT_NE(warnings[0].find(word), std::string::npos)
                << warnings[0] << " lacks " << word;
        }
    }
}

TEST_F(GameManagerTest, SetPlayerReplacesThePlayerAndAnnouncesIt) {
    GameObject* first = world.CreateGameObject("First");
    first->tag = "Player";
    manager();
    GameObject* camera = world.CreateGameObject("Camera");
    std::vector<GameObject*> announced;
    // Added after manager() has run, so the list can hold only what the two SetPlayer calls
    // announce.
    GameManager::PlayerChanged.add(camera, [&](GameObject* g) { announced.push_back(g); });

    GameObject* second = world.CreateGameObject("Second");
    // The flag decides the fate of the player being replaced: false leaves first alive, and true
    // in the next call destroys second.
    GameManager::SetPlayer(second, false);
    EXPECT_EQ(GameManager::GetPlayer(), second);
    GameObject* third = world.CreateGameObject("Third");
    GameManager::SetPlayer(third, true);
    EXPECT_TRUE(second->destroying()) << "the old player goes";
    EXPECT_FALSE(first->destroying());
    EXPECT_EQ(announced, (std::vector<GameObject*>{second, third}));
}

TEST_F(GameManagerTest, LevelLoadKeepsThePlayerOnlyWhenAsked) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        World scene;
        // A Ref turns false once its object is destroyed, so it can still be tested after the
        // load, when a raw pointer might dangle.
        Ref<GameObject> p = scene.CreateGameObject("Dragon");
        p->tag = "Player";
        manager([&](GameManager& m) { m.keepplayer = keep; });
        // The loaded scene is built empty, so the player can be present afterwards only by having
        // survived.
        scene.setSceneBuilder([](World&, int) {});
        GameManager::LevelLoad();
        scene.LoadSceneNow(2);
        EXPECT_EQ(static_cast<bool>(p), keep);
    }
}

TEST_F(GameManagerTest, EachSceneMakesItsOwnHiddenHolder) {
    world.setSceneBuilder(
        [](World& w, int) { w.CreateGameObject("GameManager")->AddComponent<GameManager>(); });
    world.LoadSceneNow(0);
    // Held as a Ref to see the old holder die; the static accessor must then lead to the new
    // scene's holder and not to the dead one.
    Ref<GameObject> first = &GameManager::inactive()->gameObject();
    world.LoadSceneNow(1);
    EXPECT_FALSE(first) << "the holder dies with its scene";
    ASSERT_NE(GameManager::inactive(), nullptr);
    EXPECT_FALSE(GameManager::inactive()->gameObject().activeSelf());
}

// --- settings, time and input ------------------------------------------------------------------

TEST_F(GameManagerTest, FrameRateAndQualityComeFromTheStore) {
    manager();
    EXPECT_EQ(Time::targetFrameRate(), 60);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2) << "the default without a stored value";
    Prefs::global().SetInt("quality", 4);
    // The store is read in the creation step, so a new world with its own manager is needed for
    // the changed quality to take effect.
    World next;
    manager();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 4);
}

TEST_F(GameManagerTest, TreePreferencesApplyToEveryTerrain) {
    struct Row {
        const char* what;
        std::optional<int> drawtree;
        std::optional<float> terrainerror;
        bool authoredTrees;
        bool wantTrees;
        float wantError;
    };
    // Only 1 shows trees and -1 keeps the authored value; 0 and 5 both hide them. The pixel error
    // becomes 200 minus the stored value, so 150 gives 50, while -1 leaves the authored 7.
    const Row rows[] = {
        {"nothing stored", std::nullopt, std::nullopt, true, true, 7},
        {"-1 leaves them as authored", -1, -1.0f, false, false, 7},
        {"0 hides them", 0, std::nullopt, true, false, 7},
        {"5 hides them", 5, std::nullopt, true, false, 7},
        {"1 shows them", 1, std::nullopt, false, true, 7},
        {"terrainerror 150 gives 50", std::nullopt, 150.0f, true, true, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        World scene;
        Prefs::global().DeleteAll();
        if (r.drawtree) Prefs::global().SetInt("drawtree", *r.drawtree);
        if (r.terrainerror) Prefs::global().SetFloat("terrainerror", *r.terrainerror);
        std::vector<Terrain*> terrains;
        // One terrain ends up active and the other inactive, because the preferences must reach
        // both.
        for (bool active : {true, false}) {
            GameObject* o = scene.CreateGameObject("Terrain");
            // The terrain is inactive while its fields are filled in, so its creation step sees
            // them complete.
            o->SetActive(false);
            Terrain* t = o->AddComponent<Terrain>();
            t->resolution = 17;
            t->drawTreesAndFoliage = r.authoredTrees;
            t->heightmapPixelError = 7;
            o->SetActive(active);
            terrains.push_back(t);
        }
        manager();
        for (Terrain* t : terrains) {
            EXPECT_EQ(t->drawTreesAndFoliage, r.wantTrees);
            EXPECT_FLOAT_EQ(t->heightmapPixelError, r.wantError);
        }
    }
}

// The settings a person seeds by hand, at the ends of what the file can hold: each is held to
// what the scene can use, with a warning for the ones out of range, and UBSan stays silent.
TEST_F(GameManagerTest, HandSeededSettingsAtTheEndsOfTheirTypesStartAPlayableScene) {
    const int top = QualitySettings::levelCount() - 1;
    struct Row {
        const char* seeded;
        int quality;
        bool trees;
        float error;
        bool warns;
    };
    // Out-of-range quality is held to the nearest end, the top level or 0, and a bad player index
    // falls back to character 0, both with a warning. The error is still 200 minus the value: the
    // largest float swallows the 200 and gives -FLT_MAX, and 1.0e-45 is too small to change it.
    // Text in place of a number acts like a missing value, without a warning.
    const Row rows[] = {
        {R"({"quality": 2147483647, "player": 2147483647})", top, true, 7, true},
        {R"({"quality": -2147483648, "player": -2147483648})", 0, true, 7, true},
        {R"({"drawtree": -2147483648, "terrainerror": 3.4028235e38})", 2, false, -FLT_MAX, false},
        {R"({"drawtree": 2147483647, "terrainerror": -3.4028235e38})", 2, false, FLT_MAX, false},
        {R"({"terrainerror": 1.0e-45, "drawtree": 1})", 2, true, 200, false},
        {R"({"quality": "Infinity", "player": "NaN", "terrainerror": "-inf"})", 2, true, 7, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.seeded);
        World scene;
        // The temporary stream closes at the end of this statement, so the whole text is in the
        // file before Prefs::open reads it.
        std::ofstream(store.prefsFile()) << r.seeded;
        ASSERT_TRUE(Prefs::open(store.prefsFile()));
        // The quality level outlives the row's world, so it is put back before the next row is
        // judged.
        QualitySettings::reset();
        screens({{"btnmate", false}, {"gover", false}, {"blnk", false}});
        catalogue({character("Hero 0"), character("Hero 1")});
        startpos();
        GameObject* t = scene.CreateGameObject("Terrain");
        t->SetActive(false);
        Terrain* terrain = t->AddComponent<Terrain>();
        terrain->resolution = 17;
        terrain->heightmapPixelError = 7;
        t->SetActive(true);
        warnings.clear();
        manager();
        EXPECT_EQ(spawned(), 1);
        EXPECT_EQ(GameManager::GetPlayer()->GetComponent<GItem>()->desc, "Hero 0");
        EXPECT_EQ(QualitySettings::GetQualityLevel(), r.quality);
        EXPECT_EQ(terrain->drawTreesAndFoliage, r.trees);
        EXPECT_FLOAT_EQ(terrain->heightmapPixelError, r.error);
        EXPECT_EQ(!warnings.empty(), r.warns);
        // One frame is run as well, so the extreme values also pass through the update and not
        // just the start.
        scene.Tick(kFrame);
    }
}

TEST_F(GameManagerTest, ASceneStartsRunningWithEmptyInputTables) {
    world.clock().timeScale = 0;  // the previous scene was left paused
    AudioListener::setPause(true);
    CrossInput::SetAxis("Turn", 1);
    CrossInput::SetButtonDown("FlyUp");
    // Axes named by a string live in a table that the manager empties; an Axis value indexes the
    // fixed array axisn, which keeps its 0.5.
    CrossInput::SetAxis(Axis::Vertical, 0.5f);
    manager();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(AudioListener::pause());
    EXPECT_TRUE(CrossInput::axis.empty());
    EXPECT_TRUE(CrossInput::button.empty());
    EXPECT_EQ(CrossInput::axisn[static_cast<int>(Axis::Vertical)], 0.5f)
        << "the fixed axes are not tables";
    // The manager leaves this array alone, so the value is set back by hand to keep it out of
    // later tests.
    CrossInput::SetAxis(Axis::Vertical, 0);
}

TEST_F(GameManagerTest, PauseTwiceReturnsToTheRunningGame) {
    GameObject* controls = world.CreateGameObject("Controls");
    GameObject* minimap = world.CreateGameObject("Minimap");
    GameManager* m = manager([&](GameManager& g) { g.disableOnPause = {controls, minimap}; });

    // The same call pauses and resumes: it goes through the "pause" entry in GameGUI, and the
    // manager's own state decides which way it turns.
    GameGUI::Call("pause");
    EXPECT_TRUE(m->paused());
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_FALSE(minimap->activeSelf());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(AudioListener::pause());
    const float before = Time::time();
    // With a time scale of 0 the frame adds 1/60 times 0 to game time, so the two readings can be
    // compared exactly.
    world.Tick(kFrame);
    EXPECT_EQ(Time::time(), before) << "game time stands still";

    GameGUI::Call("pause");
    EXPECT_FALSE(m->paused());
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_TRUE(minimap->activeSelf());
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(AudioListener::pause());
}

// --- the back key ------------------------------------------------------------------------------

TEST_F(GameManagerTest, TheBackKeyLeavesTheGameScreenOrAsksToExit) {
    struct Row {
        const char* what;
        bool gameScreen, gameShown;
        bool wantLoad;
    };
    // Only a Game screen that exists and is shown leads to a load; in the other cases the key
    // brings up the exit screen.
    const Row rows[] = {
        {"no Game screen", false, false, false},
        {"the Game screen hidden", true, false, false},
        {"on the Game screen", true, true, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        World scene;
        std::vector<std::pair<std::string, bool>> keys{{"exit", false}};
        if (r.gameScreen) keys.emplace_back("Game", r.gameShown);
        screens(keys);
        // The starter field is the index of the scene that the back key loads.
        manager([](GameManager& m) { m.starter = 3; });
        std::vector<int> loaded;
        bool registryEmptyAtLoad = false;
        scene.setSceneBuilder([&](World&, int index) {
            loaded.push_back(index);
            // Sampled while the new scene is being built, which shows that the old scene's entries
            // are cleared before anything new could register.
            registryEmptyAtLoad = GameGUI::values.empty();
        });

        scene.Tick(kFrame);
        EXPECT_TRUE(loaded.empty()) << "nothing without the key";
        NavigationObject* exit = NavigationManager::Get("exit");
        pressBack();
        if (r.wantLoad) {
            // pressBack runs a single tick, so the load has to happen within the frame that sees
            // the key.
            EXPECT_EQ(loaded, std::vector<int>{3});
            EXPECT_TRUE(registryEmptyAtLoad);
        } else {
            EXPECT_TRUE(loaded.empty());
            EXPECT_TRUE(exit->gameObject().activeSelf());
            // Without a load the registry must stay intact, or the scene still running would lose
            // its pause entry.
            EXPECT_NE(GameGUI::GetVal("pause"), nullptr);
        }
    }
}

// --- the scene as content gives it -------------------------------------------------------------

TEST_F(GameManagerTest, TheScreensAreRegisteredBeforeTheCharacterIsSpawned) {
    Content project(EW_SOURCE_CONTENT_DIR);
    // Loads the project's own settings, so the execution orders compared next are those of the
    // real content; the lower one is created first.
    project.loadProject();
    EXPECT_LT(ClassRegistry::find("NavigationManager")->executionOrder,
              ClassRegistry::find("GameManager")->executionOrder);

    // The manager comes first in the file, yet the screen registry is created before it.
    const auto dir =
        std::filesystem::temp_directory_path() / ("ew-flow-" + std::to_string(::getpid()));
    // The process id in the directory name keeps test runs going on at the same time from sharing
    // files.
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "valley.json") << R"({"objects": [
        {"name": "GameManager", "components": [{"type": "GameManager"}, {"type": "ForwardEvent"}]},
        {"name": "Catalogue", "components": [{"type": "GPref", "players": [{"template": "Hero"}]}]},
        {"name": "startpos", "position": [1, 2, 3]},
        {"name": "UI", "components": [{"type": "NavigationManager"}], "children": [
            {"name": "btnmate", "active": false,
             "components": [{"type": "NavigationObject", "key": "btnmate"}]},
            {"name": "gover", "active": false,
             "components": [{"type": "NavigationObject", "key": "gover"}]},
            {"name": "blnk", "active": false,
             "components": [{"type": "NavigationObject", "key": "blnk"}]}]}]})";
    // The catalogue in the file refers to this template by name, so it must exist before the scene
    // is built.
    character("Hero");
    Content(dir).buildSceneFile(world, dir / "valley.json");
    // Removed before the checks, because a failed ASSERT returns at once and would leave the
    // directory behind.
    std::filesystem::remove_all(dir);

    GameObject* p = GameManager::GetPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->transform().position(), Vec3(1, 2, 3));
    // The button is found only if the screens were registered before the spawn, although the
    // manager stands first in the file.
    EXPECT_NE(p->GetComponent<Player>()->btnmate(), nullptr)
        << "the character found its mating button";
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
}  // namespace ew
