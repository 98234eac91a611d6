#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/GameWorld.h"
#include "app/ContentLoader.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/DragonMateController.h"
#include "creatures/RegionController.h"
#include "dragon/DragonCont.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Terrain.h"
#include "platform/services/Prefs.h"
#include "platform/ui/Text.h"
#include "ui/GameGUI.h"
#include "input/CrossInput.h"

namespace ew::test {
namespace {

/// A play scene of the game as it is built, headless, seeded, at 60 frames a second.
class MateScene : public ::testing::Test, protected GameWorld {
  protected:
    void SetUp() override {
    }
};

TEST_F(MateScene, TheCandidatesStandOnTheGroundWithTheirLevels) {
    const struct {
        const char* scene;
        const char* name;
        int level;
    } cases[] = {{"Valley", "JadeMate", 3},
                 {"Valley", "SapphireMate", 8},
                 {"Valley", "IvoryMate", 12},
                 {"Highlands", "HighlandJadeMate", 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.scene);
        seconds(3);
        GameObject* o = world.Find(c.name);
        ASSERT_NE(o, nullptr);
        auto* ctl = o->GetComponent<DragonMateController>();
        ASSERT_NE(ctl, nullptr);
        ASSERT_NE(ctl->player.get(), nullptr);
        EXPECT_EQ(ctl->player->level, c.level);
        EXPECT_FALSE(ctl->didmate);
        EXPECT_EQ(o->layer(), LayerMask::NameToLayer("Mate"));
        Terrain* ground = Terrain::activeTerrain();
        ASSERT_NE(ground, nullptr);
        const Vec3 p = o->transform().position();
        const float h = ground->transform().position().y + ground->SampleHeight(p);
        EXPECT_NEAR(p.y, h, 0.4f) << "stands on the ground";
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(MateScene, AtLevelEightThePlayerWinsTheSapphireMateWhichThenFollows) {
    Prefs::global().SetInt("level", 8);
    load("Valley");
    seconds(0.5f);
    Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr);
    GameObject* sapphire = world.Find("SapphireMate");
    ASSERT_NE(sapphire, nullptr);
    // Brought next to the candidate, the player is offered it at the next attraction.
    const Vec3 beside = sapphire->transform().position() + Vec3(-4, 0.5f, -4);
    player->transform().setPosition(beside);
    seconds(1.5f);
    GameObject* button = player->btnmate();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->name, "Mate Button");
    ASSERT_TRUE(button->activeSelf()) << "offered";
    ASSERT_GT(button->transform().childCount(), 1);
    auto* label = button->transform().GetChild(1)->gameObject().GetComponent<ui::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Requires Level 8");

    GameGUI::Call("mate");  // the button's binding
    auto* mate = sapphire->GetComponent<DragonMateController>();
    EXPECT_TRUE(mate->didmate);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(Prefs::global().GetInt("mateSapphireMate", 0), 1);
    ASSERT_EQ(player->mates.size(), 1u);

    // The player walks away; the mate keeps up with it.
    player->transform().setPosition(beside + Vec3(-25, 0, 0));
    seconds(8);
    const Vec3 spot = player->transform().position() + 3 * player->transform().right();
    Vec3 gap = sapphire->transform().position() - spot;
    gap.y = 0;
    // It set off 27 units away and comes round to the player's side (wolves near the shore
    // may draw it off to fight, so only roughly: the settling is tested without them).
    EXPECT_LT(gap.magnitude(), 10.0f) << "it came to the player's side";
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(MateScene, AWalkingMateComesToRestCloseToItsSpotWhereverItSetOffFrom) {
    Prefs::global().SetInt("level", 8);
    Prefs::global().SetInt("mateSapphireMate", 1);
    load("Valley");
    // No monsters: nothing hits the player, so the mate only follows.
    std::vector<RegionController*> regions;
    world.FindObjectsOfType<RegionController>(regions);
    ASSERT_FALSE(regions.empty());
    for (RegionController* r : regions) r->gameObject().SetActive(false);
    seconds(0.5f);
    Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr);
    GameObject* sapphire = world.Find("SapphireMate");
    ASSERT_NE(sapphire, nullptr);
    ASSERT_TRUE(sapphire->GetComponent<DragonMateController>()->didmate);
    const Vec3 from = sapphire->transform().position();
    // The player stands still at each of these places from the mate; the mate comes to it.
    const Vec3 places[] = {{-25, 0.5f, 0}, {0, 0.5f, 20}, {18, 0.5f, -12}, {-6, 0.5f, -6}};
    for (const Vec3& offset : places) {
        SCOPED_TRACE(std::to_string(offset.x) + ", " + std::to_string(offset.z));
        player->transform().setPosition(from + offset);
        seconds(10);
        const Vec3 spot = player->transform().position() + 3 * player->transform().right();
        Vec3 gap = sapphire->transform().position() - spot;
        gap.y = 0;
        EXPECT_LT(gap.magnitude(), 3.5f) << "it settles at its spot, not some way off";
        EXPECT_EQ(sapphire->GetComponent<DragonMateController>()->player->v, 0)
            << "it has come to rest rather than circling the spot";
        sapphire->transform().setPosition(from);
        seconds(0.2f);
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(MateScene, AFlyingMateHoldsStationByAHoveringPlayerRatherThanClimbingOrWheelingRound) {
    Prefs::global().SetInt("level", 10);
    Prefs::global().SetInt("mateIvoryMate", 1);
    load("Valley");
    std::vector<RegionController*> regions;
    world.FindObjectsOfType<RegionController>(regions);
    for (RegionController* r : regions) r->gameObject().SetActive(false);
    seconds(6);  // the mate walks to the player's side
    Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr);
    GameObject* ivory = world.Find("IvoryMate");
    ASSERT_NE(ivory, nullptr);
    auto* mate = ivory->GetComponent<DragonMateController>();
    ASSERT_TRUE(mate->didmate);
    GameGUI::Call("Fly");
    seconds(3);
    ASSERT_TRUE(mate->dragon()->flying) << "it took off after the player";
    // Side by side, the player hovering: the mate hovers too, at its height.
    const float took = ivory->transform().position().y;
    seconds(6);
    EXPECT_NEAR(ivory->transform().position().y, took, 2.0f) << "it hovers rather than climbing";

    // The player flies off for a few seconds and then hovers; the mate follows and then stays.
    CrossInput::SetAxis(Axis::Vertical, 1);
    seconds(4);
    CrossInput::SetAxis(Axis::Vertical, 0);
    seconds(20);
    for (int i = 0; i < 8; ++i) {
        const Vec3 was = ivory->transform().position();
        seconds(1);
        const Vec3 now = ivory->transform().position();
        SCOPED_TRACE("second " + std::to_string(i));
        EXPECT_LT((now - was).magnitude(), 1.0f) << "it holds station instead of wheeling round";
        EXPECT_LT((now - player->transform().position()).magnitude(), mate->flydist + 10)
            << "near the player";
        EXPECT_TRUE(mate->dragon()->flying);
    }
    CrossInput::SetAxis(Axis::Vertical, 0);
    EXPECT_TRUE(problems.empty()) << problems.front();
}

}  // namespace
}  // namespace ew::test
