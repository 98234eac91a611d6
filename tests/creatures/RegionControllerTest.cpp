#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "CreatureFixture.h"
#include "combat/HealthBar.h"
#include "creatures/MobController.h"
#include "creatures/RegionController.h"
#include "platform/core/Content.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/MeshRenderer.h"

namespace ew::test {
namespace {

class RegionTest : public CreatureTest {
  protected:
    /// The hillside fixture: a 128-unit terrain of hills made solid by its
    /// TerrainGround, and the region "Den" (range 40, five TestMonsters) over it.
    RegionController* hillside() {
        Content(fixtures()).buildSceneFile(world(), "scenes/hillside.json");
        return world().Find("Den")->GetComponent<RegionController>();
    }
    /// A region made in code over the flat floor.
    RegionController* region(const Vec3& at, int range, int count) {
        GameObject* o = world().CreateGameObject("Region");
        o->SetActive(false);
        o->transform().setPosition(at);
        auto* r = o->AddComponent<RegionController>();
        r->range = range;
        r->mobcount = count;
        r->templates = {world().findTemplate("TestMonster")};
        o->SetActive(true);
        return r;
    }
    static std::vector<GameObject*> monsters(const RegionController* r) {
        std::vector<GameObject*> out;
        for (Transform* t : r->transform().children()) out.push_back(&t->gameObject());
        return out;
    }
    static int living(const RegionController* r) {
        int n = 0;
        for (GameObject* m : monsters(r)) n += !m->GetComponent<Player>()->Dead;
        return n;
    }
    static int switchedOn(const RegionController* r) {
        int n = 0;
        for (GameObject* m : monsters(r)) n += m->activeSelf();
        return n;
    }
    /// The height of whatever solid ground is under (x, z).
    float ground(const Vec3& p) {
        RaycastHit hit;
        EXPECT_TRUE(Physics::Raycast({p.x, 500, p.z}, Vec3::down(), 1000, 1u << 0, hit));
        return hit.point.y;
    }
    /// A human player's character standing at `at`.
    Player* human(const Vec3& at) {
        Player* p = quarry(at);
        BasicPlayerController::pl = p;
        return p;
    }
};

TEST_F(RegionTest, KeepsItsFiveAndReplacesTheDeadOnTheGroundTwoSecondsLater) {
    RegionController* den = hillside();
    world().Tick(0);  // first frames, before any physics step moves the monsters
    const Vec3 centre = den->transform().position();
    ASSERT_EQ(monsters(den).size(), 5u);
    for (GameObject* m : monsters(den)) {
        const Vec3 p = m->transform().position();
        EXPECT_NEAR(p.y, ground(p), 1e-3f) << "spawned on the terrain";
        EXPECT_LE(Vec3::Distance({p.x, 0, p.z}, {centre.x, 0, centre.z}), 40.0f);
        EXPECT_TRUE(m->activeSelf());
    }
    seconds(1);

    GameObject* victim = monsters(den)[2];
    const Vec3 fell = victim->transform().position();
    victim->GetComponent<Player>()->Hit(1000, nullptr);
    const float died = now();
    EXPECT_EQ(living(den), 4);
    // Frames up to the last one before the 2 seconds are over.
    for (int i = 1; i < static_cast<int>(2 / kCreatureStep); ++i) {
        steps(1);
        ASSERT_EQ(living(den), 4) << "at " << now();
        ASSERT_EQ(monsters(den).size(), 5u) << "the body lies for 2 seconds";
    }
    steps(1);
    EXPECT_EQ(now(), died + 2);
    EXPECT_EQ(living(den), 5);
    const std::vector<GameObject*> now5 = monsters(den);
    ASSERT_EQ(now5.size(), 5u);
    EXPECT_EQ(std::find(now5.begin(), now5.end(), victim), now5.end()) << "the body is gone";
    const Vec3 p = now5.back()->transform().position();
    EXPECT_GT(Vec3::Distance(p, fell), 0.5f) << "the replacement stands at a new spot";
    EXPECT_NEAR(p.y, ground(p), 1e-3f) << "placed on the terrain";
}

TEST_F(RegionTest, ASpotOverNothingTakesTheRegionsHeight) {
    RegionController* r = region({0, 250, 0}, 20, 0);  // nothing within 100 units below y 280
    floor();
    GameObject* m = r->spawnmob();
    EXPECT_EQ(m->transform().position().y, 250);
    EXPECT_EQ(m->transform().parent(), &r->transform());
}

TEST_F(RegionTest, AMonsterThatFellOutOfTheWorldIsReplacedAtTheNextCheck) {
    floor();
    RegionController* r = region({0, 0, 0}, 20, 3);
    seconds(0.5f);
    GameObject* lost = monsters(r)[1];
    lost->transform().setPosition({5, -400, 5});  // through the ground and still falling
    GameObject* fine = monsters(r)[0];
    fine->transform().setPosition({5, -100, 5});  // low, but within reach of its region
    seconds(2);
    const std::vector<GameObject*> now3 = monsters(r);
    ASSERT_EQ(now3.size(), 3u);
    EXPECT_EQ(std::find(now3.begin(), now3.end(), lost), now3.end()) << "the faller is gone";
    EXPECT_NE(std::find(now3.begin(), now3.end(), fine), now3.end());
    EXPECT_GT(now3.back()->transform().position().y, -1.0f) << "its replacement stands on the floor";
    EXPECT_EQ(living(r), 3);
}

TEST_F(RegionTest, SwitchesItsMonstersOffBeyondRangePlusFiftyWithinTwoSeconds) {
    floor();
    Player* player = human({200, 0, 0});  // range 150: 200 units is still near enough
    RegionController* r = region({0, 0, 0}, 150, 3);
    seconds(2.5f);
    EXPECT_EQ(switchedOn(r), 3);

    player->transform().setPosition({200.5f, 0, 0});
    seconds(2.1f);
    EXPECT_EQ(switchedOn(r), 0) << "off at the next check, at most 2 seconds later";

    // Off, the region still replaces its dead; a newcomer starts on and goes off at the next check.
    GameObject* newcomer = r->spawnmob();
    EXPECT_TRUE(newcomer->activeSelf());
    seconds(2);
    EXPECT_FALSE(newcomer->activeSelf());

    player->transform().setPosition({120, 0, 0});
    seconds(2);
    EXPECT_EQ(switchedOn(r), 4) << "on again when the player comes near";
}

TEST_F(RegionTest, AMonsterOnALeashGivesUpTheChaseBeforeItsRegionSwitchesItOff) {
    floor();
    RegionController* r = region({0, 0, 0}, 60, 1);
    steps(1);
    auto* mob = monsters(r)[0]->GetComponent<MobController>();
    mob->leash = 80;  // from the region's centre: 30 short of the 110 at which it lets go
    const Vec3 den = mob->wanderCentre();
    // The player leads it away from the centre past its den, slower than it chases (13),
    // so that it keeps up all the way.
    Vec3 out = den;
    out.y = 0;
    out = out.sqrMagnitude() > 1e-4f ? out.normalized() : Vec3(1, 0, 0);
    Player* player = human(den + out * 5);
    mob->SetTarget(player);
    float gaveUp = -1, switchedOff = -1;
    Vec3 facingAtSwitchOff;
    Vec3 homeAtSwitchOff;
    for (int i = 0; i < 32 * 30 && switchedOff < 0; ++i) {
        player->transform().setPosition(player->transform().position() + out * (9 * kCreatureStep));
        steps(1);
        if (gaveUp < 0 && !mob->target) gaveUp = now();
        if (!mob->gameObject().activeSelf()) {
            switchedOff = now();
            facingAtSwitchOff = mob->transform().forward();
            homeAtSwitchOff = den - mob->transform().position();
        }
    }
    ASSERT_GT(switchedOff, 0);
    ASSERT_GT(gaveUp, 0) << "the chase was given up";
    EXPECT_LT(gaveUp, switchedOff) << "before the monster was switched off";
    homeAtSwitchOff.y = 0;
    EXPECT_GT(Vec3::Dot(facingAtSwitchOff, homeAtSwitchOff.normalized()), 0)
        << "it had turned back towards its den";
}

TEST_F(RegionTest, TheFirstCheckComesTwoSecondsAfterTheStartAndNoPlayerKeepsThemOn) {
    floor();
    Player* player = human({1000, 0, 0});
    RegionController* r = region({0, 0, 0}, 150, 2);
    seconds(1.9f);
    EXPECT_EQ(switchedOn(r), 2) << "on until the first check";
    seconds(0.2f);
    EXPECT_EQ(switchedOn(r), 0);

    world().DestroyImmediate(&player->gameObject());
    seconds(2);
    EXPECT_EQ(switchedOn(r), 2) << "with no player character the monsters stay on";
}

TEST_F(RegionTest, ItsMonstersFadeOutBeforeTheyAreSwitchedOffAndInWhenThePlayerComesBack) {
    floor();
    Player* player = human({100, 0, 0});
    RegionController* r = region({0, 0, 0}, 150, 3);  // switched off beyond 200
    steps(1);
    // What the player would see of each monster: a body mesh and a health bar.
    for (GameObject* m : monsters(r)) {
        m->AddComponent<MeshRenderer>();
        GameObject* hp = world().CreateGameObject("HP");
        hp->transform().SetParent(&m->transform(), false);
        hp->AddComponent<HealthBar>();
    }
    auto faded = [&](float fade) {
        for (GameObject* m : monsters(r)) {
            std::vector<MeshRenderer*> meshes;
            std::vector<HealthBar*> bars;
            m->GetComponentsInChildren(meshes, true);
            m->GetComponentsInChildren(bars, true);
            for (const MeshRenderer* mr : meshes) {
                if (std::abs(mr->fade - fade) > 0.02f) return false;
            }
            for (const HealthBar* b : bars) {
                if (std::abs(b->opacity - (1 - fade)) > 0.02f) return false;
            }
        }
        return true;
    };
    seconds(1);
    EXPECT_TRUE(faded(0)) << "solid well within the switch-off distance";

    // Where the player stands decides how far they have faded: a table along the way out.
    struct Case {
        float x, fade;
    } const way[] = {{185, 0}, {190, 1.0f / 3}, {192.5f, 0.5f}, {199, 14.0f / 15}, {230, 1}};
    for (const Case& c : way) {
        player->transform().setPosition({c.x, 0, 0});
        seconds(0.6f);
        EXPECT_NEAR(r->fadeWanted(), c.fade, 1e-3f) << "at " << c.x;
        EXPECT_TRUE(faded(c.fade)) << "at " << c.x;
    }

    // Nobody sees one switched off: whenever a monster goes off, it has faded out.
    player->transform().setPosition({199.5f, 0, 0});
    seconds(1);
    player->transform().setPosition({260, 0, 0});
    float solidestAtSwitchOff = 0;
    for (int i = 0; i < 5 * 32; ++i) {
        steps(1);
        for (GameObject* m : monsters(r)) {
            if (!m->activeSelf()) solidestAtSwitchOff = std::max(solidestAtSwitchOff,
                                                                 1 - m->GetComponent<MeshRenderer>()->fade);
        }
    }
    EXPECT_EQ(switchedOn(r), 0);
    EXPECT_EQ(solidestAtSwitchOff, 0);

    // A monster created meanwhile takes the fade too.
    GameObject* newcomer = r->spawnmob();
    auto* body = newcomer->AddComponent<MeshRenderer>();
    steps(1);
    EXPECT_EQ(body->fade, 1);

    // A fast flyer coming back sees them appear over half a second, not pop in.
    player->transform().setPosition({120, 0, 0});
    float firstSeen = -1;
    float fadeWhenOn = -1;
    for (int i = 0; i < 3 * 32 && firstSeen < 0; ++i) {
        steps(1);
        if (newcomer->activeSelf()) {
            firstSeen = now();
            fadeWhenOn = body->fade;
        }
    }
    ASSERT_GE(firstSeen, 0);
    EXPECT_GT(fadeWhenOn, 0.9f);
    seconds(0.6f);
    EXPECT_TRUE(faded(0));
}

}  // namespace
}  // namespace ew::test
