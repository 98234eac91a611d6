#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "app/ContentLoader.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/MobController.h"
#include "creatures/RegionController.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Terrain.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"

namespace ew::test {
namespace {

/// The Valley as the game builds it, headless, seeded, at 60 frames a second.
class ValleyScene : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) problems.emplace_back(text);
        });
        loadGameContent(content, world);
        world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
        world.setSceneBuilder([this](World& w, int index) { content.buildScene(w, index); });
        Random::InitState(1);
        world.LoadSceneNow(ProjectSettings::current().sceneIndex("Valley"));
    }
    void TearDown() override {
        GameGUI::Clear();
        BasicPlayerController::pl = nullptr;
        log::setSink(nullptr);
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60); ++i) world.Tick(1.0f / 60);
    }

    TempStore store;
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    std::vector<std::string> problems;
};

TEST_F(ValleyScene, IsBuildIndexOneAndStartsWithThePlayerAtTheLakeAndItsRegionsFull) {
    EXPECT_EQ(ProjectSettings::current().sceneIndex("Valley"), 1);
    seconds(0.5f);
    Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr) << "the catalogue's character was spawned";
    EXPECT_TRUE(player->humanPlayer());
    EXPECT_EQ(player->gameObject().tag, "Player");
    const Vec3 start = world.Find("startpos")->transform().position();
    const Vec3 at = player->transform().position();
    // The dragon stands free on the sloping shore: it settles by a few centimetres.
    EXPECT_NEAR(at.x, start.x, 0.05f);
    EXPECT_NEAR(at.z, start.z, 0.05f);
    for (const char* key : {"Game", "gover", "blnk", "btnmate", "exit"}) {
        EXPECT_NE(NavigationManager::Get(key), nullptr) << key;
    }
    EXPECT_EQ(GameGUI::Get("hudLevel").toString(), "Level 1");
    EXPECT_EQ(GameGUI::Get("hudHealth").toString(), "Health 200 / 200");

    Terrain* ground = Terrain::activeTerrain();
    ASSERT_NE(ground, nullptr);
    std::vector<RegionController*> regions;
    world.FindObjectsOfType(regions);
    ASSERT_GE(regions.size(), 4u);
    for (RegionController* r : regions) {
        SCOPED_TRACE(r->gameObject().name);
        ASSERT_EQ(r->transform().childCount(), r->mobcount);
        for (Transform* m : r->transform().children()) {
            const Vec3 p = m->position();
            EXPECT_NEAR(p.y, ground->transform().position().y + ground->SampleHeight(p), 0.4f)
                << m->gameObject().name << " stands on the ground";
        }
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ValleyScene, TheWolvesNearTheStartFindTheStandingPlayerAndStrikeIt) {
    seconds(30);
    Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr);
    EXPECT_LT(player->HP, static_cast<float>(player->maxhp)) << "struck within half a minute";
    int hunting = 0;
    std::vector<MobController*> mobs;
    world.FindObjectsOfType(mobs);
    for (MobController* m : mobs) hunting += m->target.get() == player;
    EXPECT_GE(hunting, 1);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace ew::test
