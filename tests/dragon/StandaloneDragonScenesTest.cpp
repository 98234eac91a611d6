/*
 * Runs the "Free Flight" and "Highlands" scenes from the game's own content without a window and
 * checks what a player would find there. Each test starts with load(), which routes the log into
 * the fixture, fills the world with content and loads the scene by its index in the build list;
 * frames() then advances game time. Input goes in at different levels: raw key state, a GameGUI
 * command, or a click handed straight to a button's component. GameGUI, CrossInput, the log sink
 * and BasicPlayerController::pl are static and outlive the world, so TearDown resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "app/ContentLoader.h"
#include "camera/DrCam.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/RegionController.h"
#include "dragon/Dragon.h"
#include "dragon/DragonSceneButton.h"
#include "input/CrossInput.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Terrain.h"
#include "platform/render/Water.h"
#include "platform/ui/PointerEventData.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew::test {
namespace {

/// A play scene of the build list as the game builds it, headless, seeded, at
/// 60 frames a second. Warnings and errors are collected ("hitt" and the
/// like are information).
class PlayScene : public ::testing::Test {
  protected:
    // A failed ASSERT in here returns from load() only and the calling test runs on, which is why
    // the tests check the objects they look up with ASSERT_NE before using them. It may be called
    // again within one test, as the game-over test does; the same world then loads the scene anew.
    void load(const char* name) {
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) problems.emplace_back(text);
        });
        loadGameContent(content, world);
        world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
        world.setSceneBuilder([this](World& w, int index) { content.buildScene(w, index); });
        Random::InitState(1);
        const int index = ProjectSettings::current().sceneIndex(name);
        ASSERT_GE(index, 0) << name << " is in the build list";
        world.LoadSceneNow(index);
    }
    void TearDown() override {
        GameGUI::Clear();
        CrossInput::Clear();
        BasicPlayerController::pl = nullptr;
        // The sink captured this fixture, so it has to be removed before the fixture and its
        // problems list are destroyed.
        log::setSink(nullptr);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(1.0f / 60);
    }
    bool shown(const char* key) {
        NavigationObject* s = NavigationManager::Get(key);
        return s && s->gameObject().activeInHierarchy();
    }

    // Destruction runs in reverse order: the world goes before the content its scene builder
    // refers to, and the store goes last.
    TempStore store;
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    std::vector<std::string> problems;
};

TEST_F(PlayScene, FreeFlightStartsOnASpireWithTheChaseRigAndEveryScreen) {
    load("Free Flight");
    // 600 frames at 60 a second are 10 seconds of play, so problems that show up only after
    // loading are collected too.
    frames(600);
    EXPECT_TRUE(problems.empty()) << problems.front();
    Dragon* dragon = world.FindObjectOfType<Dragon>();
    ASSERT_NE(dragon, nullptr);
    EXPECT_FALSE(dragon->isFlying()) << "standing on the spire top";
    EXPECT_LT(dragon->groundHeight(), 4);
    DrCam* rig = world.FindObjectOfType<DrCam>();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->target.get(), &dragon->gameObject());
    EXPECT_EQ(rig->transform().position(), dragon->transform().position());
    for (const char* key : {"Grounded", "Flying", "ingame", "gameover", "GameOver", "Game"}) {
        EXPECT_NE(NavigationManager::Get(key), nullptr) << key;
    }
    EXPECT_TRUE(shown("Grounded"));
    EXPECT_FALSE(shown("Flying"));
    EXPECT_FALSE(shown("GameOver"));
    for (const char* key : {"Fly", "Fire", "Glide", "Skill_Flame", "Skill_Fireball"}) {
        EXPECT_NE(GameGUI::GetVal(key), nullptr) << key;
    }
}

TEST_F(PlayScene, FreeFlightTakesOffFromTheKeyboardAndBurnsAnEffigy) {
    load("Free Flight");
    frames(30);
    Dragon* dragon = world.FindObjectOfType<Dragon>();
    ASSERT_NE(dragon, nullptr);
    GameObject* spire = world.Find("Red Spire Effigy");
    ASSERT_NE(spire, nullptr);
    ASSERT_EQ(spire->transform().childCount(), 1);
    GameObject* effigy = &spire->transform().GetChild(0)->gameObject();
    auto* straw = effigy->GetComponent<Hitable>();
    ASSERT_NE(straw, nullptr);
    EXPECT_NEAR(effigy->transform().position().y, spire->transform().position().y, 0.01f)
        << "it stands on the spire top";
    // Take off with Space, as the keyboard does it.
    HardwareInput::BeginFrame();
    // The press and the release each get their own BeginFrame and tick, so the game sees the key
    // down for exactly one frame.
    HardwareInput::SetKey("Space", true);
    frames(1);
    HardwareInput::BeginFrame();
    HardwareInput::SetKey("Space", false);
    frames(1);
    HardwareInput::Reset();
    EXPECT_TRUE(dragon->isFlying());
    EXPECT_TRUE(shown("Flying"));
    EXPECT_FALSE(shown("Grounded"));
    frames(100);  // the take-off holds the skills back for a while
    // Breathe on it from close by, as a player sweeping past it would.
    dragon->transform().SetPositionAndRotation(effigy->transform().position() + Vec3(0, 1, -8),
                                               Quat::identity());
    // The command starts the skill directly, without its button. The dragon was just placed 8
    // units behind the effigy on Z and 1 above it, with the identity rotation, so it faces the
    // effigy along +Z.
    GameGUI::Call("Skill_Flame");
    frames(120);
    EXPECT_LT(straw->HP, straw->maxhp) << "the flame reached it";
    ASSERT_TRUE(straw->Dead) << "burnt: " << straw->HP << " left";
    // The Ref turns empty when its object is destroyed, whereas the raw effigy and straw pointers
    // would dangle after the next 150 frames (2.5 seconds).
    const Ref<GameObject> burnt = effigy;
    frames(150);
    EXPECT_FALSE(burnt) << "the burnt effigy is gone";
    ASSERT_EQ(spire->transform().childCount(), 1) << "a new one stands there";
    EXPECT_FALSE(spire->transform().GetChild(0)->gameObject().GetComponent<Hitable>()->Dead);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(PlayScene, FreeFlightsGameOverButtonsRetryOrGoBackToTheFirstScene) {
    struct Case {
        const char* button;
        bool retry;
    };
    for (const Case c : {Case{"btnRetry", true}, Case{"btnMenu", false}}) {
        SCOPED_TRACE(c.button);
        // Both cases share one fixture, so the problems of the first must not carry over into the
        // second.
        problems.clear();
        load("Free Flight");
        const int here = world.sceneIndex();
        frames(10);
        Dragon* dragon = world.FindObjectOfType<Dragon>();
        ASSERT_NE(dragon, nullptr);
        // One more than the remaining HP is enough to kill whatever the dragon's starting health
        // is.
        dragon->Hit(dragon->HP + 1, nullptr);
        frames(1);
        ASSERT_TRUE(shown("GameOver"));
        GameObject* button = world.Find(c.button);
        ASSERT_NE(button, nullptr);
        ui::PointerEventData click;
        button->GetComponent<DragonSceneButton>()->OnPointerClick(click);
        frames(2);
        // Retry stays on the index noted before the death, while the menu button leads to index 0,
        // the first scene of the build list.
        EXPECT_EQ(world.sceneIndex(), c.retry ? here : 0);
        if (c.retry) {
            ASSERT_NE(world.FindObjectOfType<Dragon>(), nullptr) << "a new dragon on the spire";
            EXPECT_FALSE(shown("GameOver"));
            EXPECT_TRUE(shown("Grounded"));
        }
    }
}

TEST_F(PlayScene, TheHighlandsAreHigherThanTheValleyAndFullOfTrollsAndWolves) {
    load("Highlands");
    frames(600);
    EXPECT_TRUE(problems.empty()) << problems.front();
    Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr) << "the Valley's character was spawned";
    const Vec3 start = world.Find("startpos")->transform().position();
    EXPECT_NEAR(player->transform().position().x, start.x, 0.5f);
    EXPECT_NEAR(player->transform().position().z, start.z, 0.5f);

    Terrain* ground = Terrain::activeTerrain();
    ASSERT_NE(ground, nullptr);
    EXPECT_GT(ground->height, 60) << "higher than the Valley's terrain";
    EXPECT_NE(world.FindObjectOfType<Water>(), nullptr);

    std::vector<RegionController*> regions;
    world.FindObjectsOfType(regions);
    // At least four regions are needed for the two troll and two wolf regions asked for at the
    // end.
    ASSERT_GE(regions.size(), 4u);
    int trolls = 0, wolves = 0;
    for (RegionController* r : regions) {
        SCOPED_TRACE(r->gameObject().name);
        EXPECT_GE(r->range, 60);
        EXPECT_LE(r->range, 150);
        EXPECT_GE(r->mobcount, 4);
        EXPECT_LE(r->mobcount, 6);
        EXPECT_EQ(r->transform().childCount(), r->mobcount);
        const std::string kind = r->templates.front()->name;
        // The comparison adds 1 or 0. A region is counted by its first template only.
        trolls += kind == "Troll";
        wolves += kind == "Wolf";
        for (Transform* m : r->transform().children()) {
            const Vec3 p = m->position();
            // SampleHeight is relative to the terrain object, so the terrain's own y is added
            // before comparing with the creature's world height.
            EXPECT_NEAR(p.y, ground->transform().position().y + ground->SampleHeight(p), 1.0f)
                << m->gameObject().name << " stands on the ground";
        }
    }
    EXPECT_GE(trolls, 2);
    EXPECT_GE(wolves, 2);
}

}  // namespace
}  // namespace ew::test
