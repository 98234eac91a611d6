#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../flow/GameWorld.h"
#include "app/ContentLoader.h"
#include "creatures/BasicEnemyController.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/MobController.h"
#include "creatures/RegionController.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Terrain.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"

namespace ew::test {
namespace {

/// The Valley as the game builds it, headless, seeded, at 60 frames a second.
class ValleyScene : public ::testing::Test, protected GameWorld {
  protected:
    void SetUp() override {
        load("Valley");
    }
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

TEST_F(ValleyScene, BoarsRoundThePlayerOnTheSlopingShoreStandOnTheGroundAndLeaveItThere) {
    seconds(0.5f);
    Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr);
    Terrain* ground = Terrain::activeTerrain();
    ASSERT_NE(ground, nullptr);
    const auto above = [&](const Vec3& p) {
        return p.y - ground->transform().position().y - ground->SampleHeight(p);
    };
    GameObject* boar = world.findTemplate("Boar");
    ASSERT_NE(boar, nullptr);
    // Two rows of four come up the shore from one side, the way a pack arrives.
    const Vec3 at = player->transform().position();
    std::vector<MobController*> pack;
    for (int i = 0; i < 8; ++i) {
        Vec3 p = at + Vec3(13.5f + 1.5f * static_cast<float>(i % 4),
                           0, 10 + 2.5f * static_cast<float>(i / 4));
        p.y = ground->transform().position().y + ground->SampleHeight(p) + 0.1f;
        pack.push_back(world.Instantiate(*boar, p, Quat::identity())->GetComponent<MobController>());
    }
    seconds(1.0f / 60);
    for (MobController* m : pack) m->SetTarget(player);
    for (int s = 0; s < 10; ++s) {
        seconds(1);
        player->HP = static_cast<float>(player->maxhp);  // a fight, not a death
    }
    EXPECT_LT(above(player->transform().position()), 0.3f) << "the dragon is not lifted";
    for (std::size_t i = 0; i < pack.size(); ++i) {
        const Vec3 p = pack[i]->transform().position();
        EXPECT_LT(above(p), 0.3f) << "boar " << i << " stands on the ground";
        EXPECT_LT(Vec3::Distance(p, player->transform().position()), 6) << "boar " << i;
    }
}

/// How far a monster of this template follows a target from its den (0: no limit).
float leashOf(const GameObject& templ) {
    if (const auto* m = templ.GetComponent<MobController>()) return m->leash;
    if (const auto* w = templ.GetComponent<BasicEnemyController>()) return w->leash;
    return 0;
}

TEST_F(ValleyScene, EveryChaseEndsInViewAndBeforeTheRegionSwitchesItsMonstersOff) {
    // The farthest the camera shows anything at each quality level: the draw distance,
    // or nearer where the fog has all but swallowed a monster (97 %). The fog thickens
    // to reach its draw distance, as the renderer draws it.
    const auto* air = world.FindObjectOfType<Environment>();
    const auto* camera = world.FindObjectOfType<Camera>();
    ASSERT_NE(air, nullptr);
    ASSERT_NE(camera, nullptr);
    const float hidden97 = std::sqrt(-std::log(0.03f));
    std::vector<RegionController*> regions;
    world.FindObjectsOfType(regions);
    ASSERT_EQ(regions.size(), 7u);

    for (int q = 0; q < QualitySettings::levelCount(); ++q) {
        const QualityLevel& level = QualitySettings::level(q);
        const float draw = std::min(camera->farClipPlane, level.drawDistance);
        const float density = std::max(air->fogDensity, 1.6f / draw);
        const float seen = std::min(draw, hidden97 / density);
        for (const RegionController* r : regions) {
            SCOPED_TRACE(level.name + ", " + r->gameObject().name);
            EXPECT_GE(r->range, 60);
            EXPECT_LE(r->range, 150);
            ASSERT_FALSE(r->templates.empty());
            const float leash = leashOf(*r->templates.front());
            ASSERT_GT(leash, 0) << "its monsters give up a chase at some distance from home";
            // A chase ends as the player gets `leash` from the region's centre, some way
            // short of the distance at which the region switches its monsters off: the
            // monster is seen turning home.
            const float switchOff =
                static_cast<float>(r->range) + RegionController::kSwitchOffMargin;
            EXPECT_LE(leash + 15, switchOff) << "a chase can still be on when the region lets go";
            // The monsters fade out over the last stretch before the switch-off, so that
            // none is seen switched off; a monster still chasing never fades.
            EXPECT_LE(leash + 5, switchOff - RegionController::kFadeBand)
                << "a monster would fade while it still fights";
            // The chase ends with the monster near the player, never farther than the
            // distance at which any chase is given up: well within view.
            EXPECT_LT(MobController::kGiveUpDistance, seen);
        }
    }
}

}  // namespace
}  // namespace ew::test
