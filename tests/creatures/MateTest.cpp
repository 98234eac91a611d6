#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../dragon/DragonFixture.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/DragonMateController.h"
#include "creatures/MateController.h"
#include "dragon/DragonCont.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Prefs.h"
#include "platform/ui/Text.h"
#include "skills/PlayerSkills.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew::test {
namespace {

constexpr float kPi = 3.14159265f;

/// Mates built in code next to a character they follow. The followed character is a bare
/// Player published as the human player's, standing where it is put whatever its `v` (the
/// test's to set), unless a test
/// makes a real human dragon for the mating offer. Every mate's skill table has four
/// entries whose `Attack` is their index + 1, on the fixture animator (no skill states, so
/// no request is ever held back): the animator's "Skill" tells which one was asked for.
class MateTest : public DragonTest {
  protected:
    Player* leader(const Vec3& at, const Quat& facing = Quat::identity()) {
        GameObject* o = world().CreateGameObject("Leader");
        o->transform().SetPositionAndRotation(at, facing);
        auto* p = o->AddComponent<Player>();
        p->level = 20;
        p->HP = 1e6f;
        p->setEnabled(false);  // it does not walk off by its own `v`
        BasicPlayerController::pl = p;
        return p;
    }
    static void addSkills(GameObject& o) {
        auto* skills = o.AddComponent<PlayerSkills>();
        skills->UI = false;
        for (int i = 0; i < 4; ++i) {
            Skill s;
            s.name = "S" + std::to_string(i);
            s.Attack = i + 1;
            skills->skills.push_back(s);
        }
    }
    /// A walking mate: a character, its skill table and the controller, on the layer "Mate".
    MateController* walker(const std::string& name, int level, const Vec3& at) {
        GameObject* o = world().CreateGameObject(name);
        o->SetActive(false);
        o->setLayer(12);
        o->transform().setPosition(at);
        o->AddComponent<BoxCollider>()->size = {1, 1, 1};
        o->AddComponent<Player>()->level = level;
        o->AddComponent<Animator>()->controller = AnimationLibrary::findController("testdragon");
        addSkills(*o);
        auto* c = o->AddComponent<MateController>();
        o->SetActive(true);
        return c;
    }
    /// A dragon mate, held still (kinematic) so that distances are as placed.
    DragonMateController* flyer(const std::string& name, int level, const Vec3& at) {
        DragonCont* d = dragon(at, level);
        GameObject& o = d->gameObject();
        o.name = name;
        body(*d).isKinematic = true;
        o.SetActive(false);
        addSkills(o);
        auto* c = o.AddComponent<DragonMateController>();
        o.SetActive(true);
        return c;
    }
    static void place(Component& c, const Vec3& at) {
        c.transform().SetPositionAndRotation(at, Quat::identity());
    }
    static int requested(Component& mate) {
        return mate.gameObject().GetComponent<Animator>()->GetInteger("Skill");
    }
};

// --- joining -----------------------------------------------------------------------------------

TEST_F(MateTest, JoinsAPlayerOfItsLevelOrAboveAndRemembersIt) {
    const struct {
        int playerLevel;
        bool joins;
    } cases[] = {{7, false}, {8, true}, {30, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.playerLevel);
        Prefs::global().DeleteAll();
        Player* hero = leader({0, 0, 0});
        hero->level = c.playerLevel;
        MateController* m = walker("Sapphire", 8, {4, 0, 0});
        steps(1);
        m->makemate();
        EXPECT_EQ(m->didmate, c.joins);
        EXPECT_EQ(Prefs::global().GetInt("mateSapphire", 0), c.joins ? 1 : 0);
        EXPECT_EQ(m->followed(), c.joins ? hero : nullptr);
        EXPECT_EQ(hero->mates.size(), c.joins ? 1u : 0u);
        EXPECT_EQ(m->gameObject().layer(), c.joins ? 0 : 12) << "a mate leaves the layer Mate";
        m->makemate();
        EXPECT_EQ(hero->mates.size(), c.joins ? 1u : 0u) << "joining is once";
        world().Destroy(&hero->gameObject());
        world().Destroy(&m->gameObject());
        steps(1);
    }
}

TEST_F(MateTest, AMateStoredAsJoinedRejoinsOnItsFirstFrameAndOthersWait) {
    const struct {
        int stored;
        bool joined;
    } cases[] = {{1, true}, {0, false}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Prefs::global().DeleteAll();
        Prefs::global().SetInt("mateIvory", c.stored);
        Player* hero = leader({0, 0, 0});
        hero->level = 1;  // a stored mate rejoins whatever the level
        MateController* m = walker("Ivory", 12, {20, 0, 0});
        MateController* other = walker("Jade", 3, {-20, 0, 0});
        steps(1);
        EXPECT_EQ(m->didmate, c.joined);
        EXPECT_EQ(hero->mates.size(), c.joined ? 1u : 0u);
        if (c.joined) {
            EXPECT_EQ(hero->mates[0].get(), m);
        }
        EXPECT_FALSE(other->didmate);
        steps(10);
        if (c.joined) {
            EXPECT_GT(m->player->v, 0) << "it runs to the player";
        } else {
            EXPECT_EQ(m->player->v, 0);
        }
        EXPECT_EQ(other->player->v, 0) << "a creature that has not joined stands";
        world().Destroy(&hero->gameObject());
        world().Destroy(&m->gameObject());
        world().Destroy(&other->gameObject());
        steps(1);
    }
}

// --- following -------------------------------------------------------------------------------

TEST_F(MateTest, AWalkingMateRunsToItsSpotAtThePlayersRightAndStopsWithinItsDistance) {
    Player* hero = leader({-3, 0, 0});
    MateController* m = walker("Jade", 1, {0, 0, 0});
    m->makemate();
    // One row a frame, in order: the latch carries over. The spot is 3 units to the
    // player's right; the mate stands at the origin facing +Z, with mdist 3.
    const struct {
        Vec3 spot;
        float leaderV;
        float v, h;
        bool foll;
    } rows[] = {
        {{0, 0, 6.5f}, 0, 1.3f, 0, true},    // beyond twice mdist: runs, latch set
        {{0, 0, 4}, 0, 1.3f / 3, 0, true},   // still beyond mdist: slows as it comes in
        {{0, 0, 3.3f}, 0, 1.3f * 0.25f, 0, true},  // at the edge: a quarter of the run, no less
        {{0, 0, 3}, 0, 0, 0, true},          // at mdist: stops, latch kept
        {{0, 1.5f, 2}, 1, 0, 0, true},       // close over the ground, but the player walks on
        {{0, 0, 2}, 0, 0, 0, false},         // close and the player stands: latch clear
        {{0, 3.5f, 2}, 0, 0, 0, false},      // close over the ground, the player higher up
        {{5, 0, 5}, 0, 1.3f * 0.70710678f, kPi / 4, true},  // ahead to the right: slows to turn
        {{6, 0, 0}, 0, 1.3f * 0.2f, kPi / 2, true},  // beside it: creeps while it turns
        {{-7, 0, 0}, 0, 1.3f * 0.2f, -kPi / 2, true},
        {{0, 0, -7}, 0, 1.3f * 0.2f, kPi, true},      // behind it: turns round before running
        {{0, 0, -4.5f}, 0, 1.3f * 0.2f * 0.5f, kPi, true},  // closer behind it: slower still
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.spot.x + r.spot.z);
        place(*hero, r.spot - Vec3(3, 0, 0));
        hero->v = r.leaderV;
        place(*m, {0, 0, 0});
        m->player->v = 0;
        m->player->h = 0;
        steps(1);
        hero->v = 0;
        EXPECT_NEAR(m->player->v, r.v, 1e-5f);
        EXPECT_NEAR(m->player->h, r.h, 1e-5f);
        EXPECT_EQ(m->following(), r.foll);
    }
}

TEST_F(MateTest, AFlyingMateHoversUntilThePointAheadIsPastFlydistThenFollowsIt) {
    Player* hero = leader({0, 0, 0});
    DragonMateController* m = flyer("Ivory", 12, {0, 0, 0});
    m->makemate();
    steps(1);
    ASSERT_NE(m->dragon(), nullptr);
    m->dragon()->flying = true;
    // The point is 5 units ahead of the player (who faces +Z); the mate faces +Z at the origin.
    const struct {
        Vec3 point;
        float leaderV;
        bool foll;
        float v, h, p;
    } rows[] = {
        {{0, 0, 20}, 0, false, 0, 0, 0},       // within flydist: holds still
        {{0, 0, 25.1f}, 0, true, 1, 0, 0},     // past it: sets off at full speed
        {{0, 0, 9}, 0, true, 0.5f, 0, 0},      // easing off over the last 12 units
        {{0, 0, 3.5f}, 1, true, 0.5f / 12, 0, 0},  // nearly there, the player flying on
        {{0, 6, 8}, 0, true, 7.0f / 12, 0, 1.2f},  // above: pitch 2 × (0.6 − 0)
        // to the right: slowed by the bearing
        {{6, 0, 6}, 0, true, (std::sqrt(72.0f) - 3) / 12 * 0.70710678f, kPi / 4, 0},
        {{26, 0, 0}, 0, true, 0, kPi / 2, 0},  // beside it: turns where it hovers
        {{0, 0, -26}, 0, true, 0, kPi, 0},     // behind it: the same
        {{0, 0, 2.5f}, 1, true, -0.5f / 12, 0, 0},  // close, the player flying on: following
        {{0, 0, 5.5f}, 0, false, 0, 0, 0},     // within twice mdist, the player nearly still: holds
        {{0, 0, 20}, 0, false, 0, 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.point.y * 100 + r.point.z);
        place(*hero, r.point - Vec3(0, 0, DragonMateController::kAheadOffset));
        hero->v = r.leaderV;
        place(*m, {0, 0, 0});
        steps(1);
        hero->v = 0;
        EXPECT_EQ(m->following(), r.foll);
        EXPECT_NEAR(m->player->v, r.v, 1e-5f);
        EXPECT_NEAR(m->player->h, r.h, 1e-5f);
        EXPECT_NEAR(m->player->p, r.p, 1e-5f);
    }
}

TEST_F(MateTest, AJoinedDragonMateTakesOffAndLandsAfterThePlayer) {
    Prefs::global().SetInt("level", 12);
    DragonCont* hero = dragon({0, 0, 0}, 1, true);
    DragonMateController* m = flyer("Ivory", 12, {6, 0, -30});
    steps(1);
    m->makemate();
    ASSERT_EQ(hero->mates.size(), 1u);
    GameGUI::Call("Fly");
    EXPECT_TRUE(hero->flying);
    EXPECT_FALSE(m->dragon()->flying) << "the mate follows a moment later";
    seconds(2.5f);
    EXPECT_TRUE(m->dragon()->flying);
    EXPECT_TRUE(m->following()) << "in the air the point ahead of the player is past flydist";
    EXPECT_GT(m->player->v, 0.95f) << "nearly full speed: the point lies almost straight ahead";
    GameGUI::Call("Fly");
    seconds(2.5f);
    EXPECT_FALSE(hero->flying);
    EXPECT_FALSE(m->dragon()->flying) << "and lands after it";
}

// --- fighting --------------------------------------------------------------------------------

TEST_F(MateTest, WhatHitsThePlayerIsChasedAndFoughtWithASkillEveryHalfSecondUntilItDies) {
    const struct {
        bool flying;
        std::set<int> skills;  // the "Skill" values a request may set (Attack = index + 1)
    } cases[] = {{false, {1, 2, 3}}, {true, {3, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flying);
        Player* hero = leader({0, 0, -30});
        DragonMateController* m = flyer("Mate", 12, {0, 0, 0});
        m->makemate();
        steps(1);
        m->dragon()->flying = c.flying;
        Player* wolf = leader({1, 0, 20});  // a bare creature; the leader stays published
        BasicPlayerController::pl = hero;
        hero->Hit(1, &wolf->gameObject());
        EXPECT_EQ(m->enemy.get(), wolf);

        steps(1);
        const float b = std::atan2(1.0f, 20.0f);
        EXPECT_NEAR(m->player->v, MateController::kRunControl * (c.flying ? 1 : std::cos(b)), 1e-5f)
            << "far: it runs at the enemy";
        EXPECT_NEAR(m->player->h, 2 * b, 1e-4f) << "turning twice as hard";

        place(*wolf, {1, 0, 2});  // within mdist: it stands and fights
        std::vector<float> times;
        std::set<int> seen;
        for (int i = 0; i < 320; ++i) {
            const float before = m->lastSkillRequest();
            steps(1);
            EXPECT_EQ(m->player->v, 0);
            EXPECT_NEAR(m->player->h, 2 * std::atan2(1.0f, 2.0f), 1e-4f);
            if (m->lastSkillRequest() != before) {
                times.push_back(m->lastSkillRequest());
                seen.insert(requested(*m));
            }
            place(*m, {0, 0, 0});
        }
        ASSERT_GE(times.size(), 15u) << "ten seconds of fighting";
        for (std::size_t i = 1; i < times.size(); ++i) {
            EXPECT_GT(times[i] - times[i - 1], MateController::kSkillInterval);
            EXPECT_LT(times[i] - times[i - 1], MateController::kSkillInterval + 0.04f);
        }
        EXPECT_EQ(seen, c.skills) << "every skill of the range, and no other";

        wolf->Hit(1e7f, nullptr);
        steps(1);
        EXPECT_EQ(m->enemy.get(), nullptr) << "a dead enemy is let go";
        steps(1);
        if (!c.flying) {
            EXPECT_NEAR(m->player->h, std::atan2(3.0f, -30.0f), 1e-4f)
                << "and it turns back to its spot at the player's right";
        }
        for (Component* o : std::initializer_list<Component*>{hero, wolf, m}) {
            world().Destroy(&o->gameObject());
        }
        steps(1);
    }
}

// --- the mating offer ------------------------------------------------------------------------

/// The mating offer as the human player's dragon makes it, with a mating button whose
/// second child shows the requirement.
class MatingOfferTest : public MateTest {
  protected:
    void SetUp() override {
        MateTest::SetUp();
        GameObject* b = world().CreateGameObject("Mate Button");
        world().CreateGameObject("Label", &b->transform())->AddComponent<ui::Text>()->text = "Mate";
        text_ = world().CreateGameObject("Requirement", &b->transform())->AddComponent<ui::Text>();
        auto* nav = b->AddComponent<NavigationObject>();
        nav->key = "btnmate";
        NavigationManager::Set("btnmate", nav);
        b->SetActive(false);
        button_ = b;
    }
    DragonCont* hero(int level) {
        Prefs::global().SetInt("level", level);
        DragonCont* d = dragon({0, 0, 0}, 1, true);
        d->attracktlayer = LayerMask::GetMask({"Enemy"});
        return d;
    }
    /// One attraction, as the player's one-second cycle makes it.
    void check(Player& p) {
        steps(1);
        p.AttracktEnemy();
    }
    bool offered() const { return button_->activeSelf(); }
    const std::string& requirement() const { return text_->text; }

    GameObject* button_ = nullptr;
    ui::Text* text_ = nullptr;
};

TEST_F(MatingOfferTest, ALowPlayerIsRefusedAndOfferedTheSameCandidateAgain) {
    DragonCont* p = hero(5);
    MateController* ivory = walker("Ivory", 12, {4, 0, 3});
    check(*p);
    ASSERT_TRUE(offered());
    EXPECT_EQ(requirement(), "Requires Level 12");
    EXPECT_EQ(p->tomate.get(), ivory);

    GameGUI::Call("mate");
    EXPECT_FALSE(offered());
    EXPECT_EQ(p->tomate.get(), nullptr);
    EXPECT_FALSE(ivory->didmate);
    EXPECT_TRUE(p->mates.empty());
    text_->text.clear();
    check(*p);
    EXPECT_TRUE(offered()) << "offered again at the next check";
    EXPECT_EQ(requirement(), "Requires Level 12");
}

TEST_F(MatingOfferTest, TwoCandidatesAreOfferedInTurnAndTwoMatesEndTheOffersButNotTheAttraction) {
    DragonCont* p = hero(8);
    MateController* jade = walker("Jade", 3, {3, 0, 0});
    MateController* sapphire = walker("Sapphire", 8, {-3, 0, 0});
    check(*p);
    ASSERT_TRUE(offered());
    auto* first = dynamic_cast<MateController*>(p->tomate.get());
    ASSERT_TRUE(first == jade || first == sapphire);
    MateController* second = first == jade ? sapphire : jade;
    EXPECT_EQ(requirement(), "Requires Level " + std::to_string(first->player->level));

    GameGUI::Call("mate");
    EXPECT_TRUE(first->didmate);
    check(*p);
    EXPECT_TRUE(offered()) << "one mate still gets offers";
    EXPECT_EQ(p->tomate.get(), second);
    EXPECT_EQ(requirement(), "Requires Level " + std::to_string(second->player->level));
    GameGUI::Call("mate");
    EXPECT_TRUE(second->didmate);
    ASSERT_EQ(p->mates.size(), 2u);

    MateController* third = walker("Ivory", 1, {0, 0, 4});
    GameObject* wolf = world().CreateGameObject("Wolf");
    wolf->setLayer(11);
    wolf->transform().setPosition({0, 0, 20});
    wolf->AddComponent<BoxCollider>()->size = {1, 1, 1};
    wolf->AddComponent<Player>();
    auto* wolfCtl = wolf->AddComponent<PlayerController>();
    check(*p);
    EXPECT_FALSE(offered()) << "no offers with two mates";
    EXPECT_EQ(p->tomate.get(), nullptr);
    EXPECT_FALSE(third->didmate);
    EXPECT_EQ(wolfCtl->target.get(), p) << "monsters are still attracted";
}

TEST_F(MatingOfferTest, AnOfferStandsWhileAnyCandidateIsNearAndEndsWhenNoneIs) {
    DragonCont* p = hero(1);
    MateController* jade = walker("Jade", 3, {2, 0, 0});
    check(*p);
    ASSERT_EQ(p->tomate.get(), jade);
    MateController* ivory = walker("Ivory", 12, {-2, 0, 0});
    place(*jade, {15, 0, 0});  // out of the small box; another candidate is in it
    check(*p);
    EXPECT_TRUE(offered());
    EXPECT_EQ(p->tomate.get(), jade) << "the offer stands";
    EXPECT_EQ(requirement(), "Requires Level 3");
    place(*ivory, {0, 0, -11});
    check(*p);
    EXPECT_FALSE(offered()) << "no candidate near";
    EXPECT_EQ(p->tomate.get(), nullptr);
    place(*ivory, {0, 9.5f, 9.5f});  // the box is a cube: a corner still counts
    check(*p);
    EXPECT_EQ(p->tomate.get(), ivory);
    EXPECT_EQ(requirement(), "Requires Level 12");
}

}  // namespace
}  // namespace ew::test
