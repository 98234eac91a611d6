/*
 * Runs a fixture monster through exact steps of 1/32 s and checks how it wanders, takes up a
 * target, chases, strikes, gives up, dies and is switched off. The usual path is to spawn the
 * monster, let it walk for 1.5 s so that strikes are already allowed, hand it a victim through
 * SetTarget and step the world. Results are read from the controller, the animator parameters, the
 * body's velocity and the victim's own log of hits. Because game times are exact in binary, many
 * checks compare floats for equality, and they would stop holding with a step that is not a power
 * of two.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "CreatureFixture.h"
#include "creatures/MobController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/physics/Rigidbody.h"

namespace ew {

/// A character that notes when it was struck and how hard.
class HitLog : public Player {
    EW_COMPONENT(HitLog, Player)
  public:
    // Parallel lists: entry i of both belongs to the same hit. The times are game time, so they
    // can be compared exactly with now().
    std::vector<float> times;
    std::vector<float> damage;
    // Logs before handing the hit on, so the killing hit and hits on an already dead victim are
    // recorded too, whatever Player::Hit makes of them.
    void Hit(float val, GameObject* attacker) override {
        times.push_back(Time::time());
        damage.push_back(val);
        Player::Hit(val, attacker);
    }
};
EW_REGISTER_COMPONENT(HitLog)

namespace test {
namespace {

class MobTest : public CreatureTest {
  protected:
    // Pointers to one spawned monster and its components. The world owns them all, so none may be
    // used after the object is destroyed.
    struct Monster {
        GameObject* object;
        MobController* mob;
        Animator* anim;
        Rigidbody* body;
        Player* self;
    };
    Monster monster(const Vec3& at, float range = 10) {
        GameObject* o = spawn("TestMonster", at);
        Monster m{o, o->GetComponent<MobController>(), o->GetComponent<Animator>(),
                  o->GetComponent<Rigidbody>(), o->GetComponent<Player>()};
        // Overrides the template's range before the monster's first step, so every decision it
        // takes uses this value.
        m.mob->range = range;
        return m;
    }
    // The default health outlasts any run of strikes at 6 damage each; a test that wants a kill
    // passes a small value instead.
    HitLog* victim(const Vec3& at, float hp = 1e6f) {
        GameObject* o = world().CreateGameObject("Victim");
        o->transform().setPosition(at);
        auto* v = o->AddComponent<HitLog>();
        v->HP = hp;
        return v;
    }
    /// A character that attracts the creatures on `layers` (its creation step makes the mask).
    Player* hunter(const Vec3& at, std::vector<std::string> layers) {
        GameObject* o = world().CreateGameObject("Hunter");
        // Kept inactive until attractlayers is filled. The mask is built from that list when the
        // object is created in the world, so names added after activation would come too late.
        o->SetActive(false);
        o->transform().setPosition(at);
        auto* p = o->AddComponent<Player>();
        p->attractlayers = std::move(layers);
        o->SetActive(true);
        return p;
    }
    // Horizontal speed only, so that falling or settling on the floor does not count as walking.
    static float flatSpeed(const Rigidbody& b) {
        const Vec3 v = b.velocity();
        return std::hypot(v.x, v.z);
    }
};

TEST_F(MobTest, WandersInLegsOfWholeSecondsWithRestsAroundItsSpawnSpot) {
    floor();
    const Vec3 spot(5, 0, 5);
    Monster m = monster(spot);
    steps(1);
    // The centre is compared after one step, before the monster has had time to walk away from its
    // spot.
    EXPECT_EQ(m.mob->wanderCentre(), spot);

    // One leg, measured from one change of destination to the next; a rest at its end belongs to
    // it.
    struct Leg {
        float seconds;
        bool rested;
    };
    std::vector<Leg> legs;
    Vec3 point = m.mob->destination();
    float began = now();
    bool rested = false;
    for (int i = 0; i < 400 * 32; ++i) {
        // A leg's speed is drawn after the frame's physics step: the velocity follows a frame
        // later.
        const float stepSpeed = m.mob->moveSpeed();
        steps(1);
        EXPECT_NEAR(flatSpeed(*m.body), stepSpeed, 0.05f) << "at " << now();
        const float s = m.mob->moveSpeed();
        // Speed 0 within a leg is its rest. One such step marks the whole leg as rested.
        if (s == 0) {
            rested = true;
            EXPECT_FALSE(m.anim->GetBool("isMoving"));
        } else {
            // Rating 3: legs at 8 to 12 units a second, whole numbers, walking.
            ASSERT_TRUE(s >= 8 && s <= 12 && s == std::floor(s)) << s;
            EXPECT_TRUE(m.anim->GetBool("isMoving"));
            EXPECT_EQ(m.anim->GetFloat("Speed"), 0);
        }
        const Vec3 p = m.mob->destination();
        // A new destination is the only sign that a leg has ended. The finished leg is stored
        // first, then the clock and the rest flag start afresh for the new one.
        if (p != point) {
            legs.push_back({now() - began, rested});
            EXPECT_LE(std::fabs(p.x - spot.x), 10);
            EXPECT_LE(std::fabs(p.z - spot.z), 10);
            EXPECT_EQ(p.y, spot.y) << "legs aim at the spawn spot's height";
            EXPECT_GE(m.mob->turnRate(), 0.7f);
            EXPECT_LE(m.mob->turnRate(), 1.3f);
            point = p;
            began = now();
            rested = false;
        }
    }
    ASSERT_GE(legs.size(), 20u);
    int rests = 0;
    for (const Leg& leg : legs) {
        EXPECT_EQ(leg.seconds, std::floor(leg.seconds)) << "whole seconds of game time";
        if (leg.rested) {
            ++rests;
            // A rest adds 5 to 9 s to a walk of 2 to 14 s, so a rested leg lasts from 7 to 23 s.
            EXPECT_GE(leg.seconds, 2 + 5);
            EXPECT_LE(leg.seconds, 14 + 9);
        } else {
            EXPECT_GE(leg.seconds, 2);
            EXPECT_LE(leg.seconds, 14);
        }
    }
    // About 40 % of the legs end in a rest.
    EXPECT_GT(rests, static_cast<int>(legs.size()) / 5);
    EXPECT_LT(rests, static_cast<int>(legs.size()) * 3 / 5);
}

// No step is run here, so without a floor the monsters still stay exactly at their offsets while
// the attraction is checked.
TEST_F(MobTest, TheAttractionIsACubeOfSixtyUnitsOnTheAttractLayers) {
    struct Row {
        Vec3 offset;
        bool attracted;
    };
    // Offsets of the monster's feet from the hunter; its capsule stands 2 units tall.
    const Row rows[] = {
        {{29, 29, 0}, true},  {{-29, 29, 29}, true}, {{0, -29, -29}, true},
        {{31, 0, 0}, false},  {{-31, 0, 0}, false},  {{0, 0, 31}, false},
        {{0, 0, -31}, false}, {{0, 31, 0}, false},   {{0, -33, 0}, false},  // its head 31 below
    };
    // The cube reaches 30 units each way, so 29 is inside and 31 outside. The corner (-29, 29, 29)
    // is about 50 units away, which a sphere of radius 30 would miss.
    const Vec3 centre(0, 100, 0);
    Player* player = hunter(centre, {"Enemy"});
    std::vector<Monster> monsters;
    for (const Row& r : rows) monsters.push_back(monster(centre + r.offset));
    // Well inside the cube, so only its layer can keep it from being attracted.
    Monster mate = monster(centre + Vec3(5, 0, 0));
    mate.object->setLayer(12);  // "Mate": not among the hunter's layers
    Monster busy = monster(centre + Vec3(0, 0, 5));
    Player* other = quarry({0, 0, 0});
    busy.mob->SetTarget(other);

    player->AttracktEnemy();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Vec3 o = rows[i].offset;
        EXPECT_EQ(monsters[i].mob->target.get() == player, rows[i].attracted)
            << "offset " << o.x << ", " << o.y << ", " << o.z;
    }
    EXPECT_FALSE(mate.mob->target);
    EXPECT_EQ(busy.mob->target.get(), other) << "a held target is never replaced";

    Player* nobody = hunter(centre, {});
    // This monster was attracted above, and a held target is never replaced. Without clearing it
    // first, the check below could not tell an empty mask from a kept target.
    monsters.front().mob->target = nullptr;
    nobody->AttracktEnemy();
    EXPECT_FALSE(monsters.front().mob->target) << "no attract layers, nobody is attracted";
}

TEST_F(MobTest, EachPhysicsStepChasesStrikesOrGivesUpByDistanceAndHeight) {
    // ChaseThenDrop is a step that sets the chase speed and animation and still ends without a
    // target; Drop lets go before either is touched.
    enum Outcome { Chase, Strike, ChaseThenDrop, Drop };
    struct Row {
        const char* what;
        float range;
        Vec3 offset;
        Outcome outcome;
    };
    // The two rows for range 20 both lie 15 away, since 9² + 12² = 15², so height alone separates
    // them: 12 up is dropped, 9 down is struck. The rows for range 80 reach past the usual chase,
    // showing that a target can be in range and still be given up.
    const Row rows[] = {
        {"10.0 away with range 10 is chased", 10, {10, 0, 0}, Chase},
        {"9.99 away is struck", 10, {9.99f, 0, 0}, Strike},
        {"75 away is still chased", 10, {0, 0, 75}, Chase},
        {"just beyond 75 the step chases, then gives up", 10, {0, 0, 75.01f}, ChaseThenDrop},
        {"range 20: 15 away and 12 higher is dropped at once", 20, {9, 12, 0}, Drop},
        {"range 20: 15 away and 9 lower is struck", 20, {12, -9, 0}, Strike},
        {"range 80: 72 away in range is dropped", 80, {72, 0, 0}, Drop},
        {"range 80: 70 away is struck", 80, {-70, 0, 0}, Strike},
    };
    floor();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Monster m = monster({0, 0, 0}, r.range);
        seconds(1.5f);  // past the first second, when strikes may begin
        const Vec3 base(0, 0, 0);
        // The monster has walked during the wait. Putting it back makes the offset exact, which
        // matters when 9.99 and 10.0 must give different outcomes.
        m.object->transform().setPosition(base);
        HitLog* v = victim(base + r.offset);
        // Read before the target is set, so the Drop case can show that the step left the
        // wandering speed alone.
        const float walking = m.mob->moveSpeed();
        m.mob->SetTarget(v);
        steps(1);

        const bool kept = m.mob->target.get() == v;
        switch (r.outcome) {
            case Chase:
            case ChaseThenDrop:
                EXPECT_EQ(kept, r.outcome == Chase);
                // The monster's rating of 3 plus 10 for the chase.
                EXPECT_EQ(m.mob->moveSpeed(), 3 + 10);
                EXPECT_TRUE(m.anim->GetBool("isMoving"));
                EXPECT_EQ(m.anim->GetFloat("Speed"), 1);
                EXPECT_TRUE(v->times.empty());
                break;
            case Strike:
                EXPECT_TRUE(kept);
                ASSERT_EQ(v->times.size(), 1u);
                EXPECT_EQ(v->damage[0], 6) << "the monster's own attack";
                EXPECT_FALSE(m.anim->GetBool("isMoving"));
                EXPECT_NEAR(flatSpeed(*m.body), 0, 1e-4f) << "it stands to strike";
                break;
            case Drop:
                EXPECT_FALSE(kept);
                EXPECT_TRUE(v->times.empty());
                EXPECT_EQ(m.mob->moveSpeed(), walking);
                EXPECT_EQ(m.anim->GetFloat("Speed"), 0) << "not a chase step";
                break;
        }
        // Removed at once, so that neither this monster nor its victim is around in the next row.
        world().DestroyImmediate(m.object);
        world().DestroyImmediate(&v->gameObject());
    }
}

TEST_F(MobTest, ADeadTargetIsClearedWithoutAStrike) {
    floor();
    Monster m = monster({0, 0, 0});
    seconds(1.5f);
    HitLog* v = victim(m.object->transform().position() + Vec3(0, 0, 3));
    // Only the flag is set and the health stays full, so the flag alone must stop the strike. At 3
    // units and past the first second, a living victim would be struck in this step.
    v->Dead = true;
    m.mob->SetTarget(v);
    steps(1);
    EXPECT_FALSE(m.mob->target);
    EXPECT_TRUE(v->times.empty());
}

TEST_F(MobTest, StrikesNoSoonerThanMoreThanTwoSecondsApart) {
    floor();
    Monster m = monster({0, 0, 0});
    HitLog* v = victim({0, 0, 5});
    m.mob->SetTarget(v);
    // Each gap is 2 s plus one step: 1.03125, 3.0625, 5.09375, 7.125 and 9.15625. A sixth strike
    // would fall at 11.1875, after the ten seconds run here.
    const float strikes[] = {1 + 1 / 32.f, 3 + 2 / 32.f, 5 + 3 / 32.f, 7 + 4 / 32.f, 9 + 5 / 32.f};
    int sounds = 0;
    for (int i = 0; i < 10 * 32; ++i) {
        const std::size_t before = v->times.size();
        steps(1);
        if (v->times.size() > before) {
            // Counts all one-off sounds alive at the strike, so the total matches only if each
            // strike starts one and the previous one has already gone.
            sounds += soundsPlaying();
            EXPECT_EQ(m.mob->lastStrike(), now());
            EXPECT_TRUE(m.anim->GetTrigger("Attack"));
        }
    }
    // The clock starts the last strike at -1: the first comes once it passes 1 s. A strike
    // exactly 2.0 s after the last (at 3.03125, 5.0625 …) is refused; the next step strikes.
    ASSERT_EQ(v->times.size(), std::size(strikes));
    for (std::size_t i = 0; i < std::size(strikes); ++i) {
        EXPECT_EQ(v->times[i], strikes[i]) << "strike " << i;
        EXPECT_EQ(v->damage[i], 6);
    }
    EXPECT_EQ(sounds, static_cast<int>(std::size(strikes))) << "one strike sound each";
    EXPECT_NEAR(flatSpeed(*m.body), 0, 1e-4f);
}

TEST_F(MobTest, AKillingStrikeLeavesItStandingUntilItsNextLeg) {
    floor();
    Monster m = monster({0, 0, 0});
    seconds(1.5f);
    // A walk lasts at least 2 s, so at 1.5 s the first leg cannot have reached its rest.
    ASSERT_GT(m.mob->moveSpeed(), 0) << "walking its first leg";
    const Transform& t = m.object->transform();
    HitLog* v = victim(t.position() + t.forward() * 5, 12);  // two strikes of 6
    m.mob->SetTarget(v);
    // Long enough for exactly two strikes: one at 1.53125 s, the next at 3.5625 s, and the wait
    // ends at 4 s.
    seconds(2.5f);
    ASSERT_EQ(v->times.size(), 2u);
    EXPECT_TRUE(v->Dead);
    EXPECT_EQ(m.mob->moveSpeed(), 0);
    EXPECT_FALSE(m.mob->target) << "the dead target is cleared at the next step";
    const Vec3 stood = t.position();
    const Vec3 point = m.mob->destination();
    // Checks come before the step, so the step that starts the new leg is not measured as
    // standing. The limit of 30 s ends the loop if no leg comes; the longest leg, rest included,
    // is 23 s.
    while (m.mob->destination() == point && now() < 30) {
        EXPECT_NEAR(flatSpeed(*m.body), 0, 1e-4f);
        EXPECT_NEAR(Vec3::Distance(t.position(), stood), 0, 1e-3f);
        steps(1);
    }
    EXPECT_NE(m.mob->destination(), point) << "a new leg sets it walking again";
    EXPECT_EQ(v->times.size(), 2u);
}

TEST_F(MobTest, ChasesAtItsRatingPlusTenAndStrikesOnceInRange) {
    floor();
    Monster m = monster({0, 0, 0});
    seconds(1.5f);
    const Transform& t = m.object->transform();
    // Off to its side and above it: it turns, but keeps a level heading.
    HitLog* v = victim(t.position() + t.right() * 40 + Vec3(0, 6, 0));
    // About 40.4 units away and 6 higher, which is out of range but near and level enough for the
    // chase to go on.
    m.mob->SetTarget(v);
    seconds(1);
    EXPECT_NEAR(t.forward().y, 0, 1e-3f);
    EXPECT_NEAR(flatSpeed(*m.body), 13, 0.05f);
    EXPECT_TRUE(m.anim->GetBool("isMoving"));
    EXPECT_EQ(m.anim->GetFloat("Speed"), 1);
    // Flattened, because the monster keeps a level heading while its target is 6 units up.
    Vec3 to = v->transform().position() - t.position();
    to.y = 0;
    EXPECT_GT(Vec3::Dot(t.forward(), to.normalized()), 0.98f) << "turned to face the target";
    while (v->times.empty() && now() < 10) steps(1);
    ASSERT_EQ(v->times.size(), 1u);
    const float d = Vec3::Distance(t.position(), v->transform().position());
    EXPECT_LT(d, 10);
    // At 13 units a second one step covers about 0.41, so the first step that brings the distance
    // below 10 still leaves more than 9.
    EXPECT_GT(d, 9) << "it stops as soon as it is in range";
}

TEST_F(MobTest, WithALeashItTakesUpNoTargetBeyondItAndWithoutOneAnyDistanceDoes) {
    struct Row {
        const char* what;
        float leash;
        float away;  // the target's distance from the den
        bool taken;
    };
    const Row rows[] = {
        {"no leash: 60 from the den is taken up", 0, 60, true},
        {"leash 30: 29.9 from the den is taken up", 30, 29.9f, true},
        {"leash 30: 30.1 from the den is not", 30, 30.1f, false},
    };
    floor();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Monster m = monster({0, 0, 0});
        m.mob->leash = r.leash;
        // One step fixes the den, from which the leash is measured.
        steps(1);
        const Vec3 den = m.mob->wanderCentre();
        HitLog* v = victim(den + Vec3(0, 0, r.away));
        m.mob->SetTarget(v);
        // No step lies between SetTarget and this check: the refusal happens in SetTarget itself,
        // not in a later physics step.
        EXPECT_EQ(m.mob->target.get() == v, r.taken);
        world().DestroyImmediate(m.object);
        world().DestroyImmediate(&v->gameObject());
    }

    // Before its first frame the spot it stands on is its den.
    Monster fresh = monster({100, 0, 0});
    fresh.mob->leash = 30;
    // 20 units from the monster but about 102 from the world's origin, so it is taken up only if
    // the leash is measured from where the monster stands.
    HitLog* near = victim({100, 0, 20});
    fresh.mob->SetTarget(near);
    EXPECT_EQ(fresh.mob->target.get(), near);
}

TEST_F(MobTest, AChaseThatReachesTheLeashIsGivenUpForTheWalkHome) {
    floor();
    Monster m = monster({0, 0, 0});
    m.mob->leash = 30;
    seconds(1.5f);
    const Vec3 den = m.mob->wanderCentre();
    m.object->transform().setPosition(den);  // back home from its first leg
    const Transform& t = m.object->transform();
    HitLog* v = victim(den + Vec3(0, 0, 20));
    m.mob->SetTarget(v);
    // The target backs away at 8 units a second, slower than the chase: the monster keeps up.
    float gaveUp = -1;
    // The target needs 10 more units at 8 a second, about 1.25 s, to pass the leash. The chase
    // gains at most 5 units a second, so the gap is still above 13 by then and no strike comes
    // first. Six seconds is only a cap.
    for (int i = 0; i < 32 * 6 && gaveUp < 0; ++i) {
        v->transform().setPosition(v->transform().position() + Vec3(0, 0, 8 * kCreatureStep));
        steps(1);
        if (!m.mob->target) gaveUp = Vec3::Distance(v->transform().position(), den);
    }
    ASSERT_GT(gaveUp, 0) << "the chase was given up";
    // The target moves 0.25 units a step, so the tolerance allows for a step or two around the
    // leash.
    EXPECT_NEAR(gaveUp, 30, 0.5f) << "as the target passed the leash";
    EXPECT_LT(Vec3::Distance(t.position(), v->transform().position()), 20) << "closer than at first";
    EXPECT_EQ(m.mob->moveSpeed(), 3 + 5) << "walking, not running";
    EXPECT_TRUE(m.anim->GetBool("isMoving"));
    EXPECT_EQ(m.anim->GetFloat("Speed"), 0);
    EXPECT_TRUE(v->times.empty() || v->times.back() < now());

    // It turns round towards its den while the target is still near, and is not drawn
    // back by the target beyond the leash.
    seconds(3);
    // Offered again while it stands beyond the leash, the same target must be refused.
    m.mob->SetTarget(v);
    EXPECT_EQ(m.mob->target.get(), nullptr);
    Vec3 home = den - t.position();
    home.y = 0;
    // Any heading within 90 degrees of the den passes; the turn need not be complete.
    EXPECT_GT(Vec3::Dot(t.forward(), home.normalized()), 0) << "turned round towards home";
}

TEST_F(MobTest, AChasingMonsterNeverRests) {
    floor();
    Monster m = monster({0, 0, 0});
    seconds(1.5f);
    HitLog* v = victim({0, 0, 0});
    m.mob->SetTarget(v);
    const Transform& t = m.object->transform();
    // A minute spans several legs, as none lasts over 23 s. 40 units is beyond the range of 10 and
    // within the chase limit, so neither a strike nor giving up interrupts the run.
    for (int i = 0; i < 60 * 32; ++i) {
        // The target keeps 40 units ahead: an endless chase across many legs' ends.
        v->transform().setPosition(t.position() + t.forward() * 40);
        steps(1);
        ASSERT_TRUE(m.anim->GetBool("isMoving")) << "at " << now();
        ASSERT_EQ(m.mob->moveSpeed(), 13) << "at " << now();
    }
}

TEST_F(MobTest, AfterItsDeathItNeitherTurnsNorMovesNorStrikesAndStopsWandering) {
    floor();
    Monster m = monster({0, 0, 0});
    HitLog* v = victim({0, 0, 30});
    seconds(2);
    m.self->Hit(1000, nullptr);
    // Counted before any step, so the sound must start within the hit itself.
    EXPECT_EQ(soundsPlaying(), 1) << "the death sound";
    // Clears what is left of its walk, so that any movement after this would come from the
    // controller.
    m.body->setVelocity(Vec3::zero());
    m.mob->SetTarget(v);  // a dead monster chases nobody
    v->transform().setPosition(m.object->transform().position() + Vec3(0, 0, 4));
    const Quat facing = m.object->transform().rotation();
    const Vec3 lay = m.object->transform().position();
    const Vec3 point = m.mob->destination();
    // Longer than the longest leg of 23 s, so the wander cycle is sure to reach its next leg,
    // where it finds the monster dead and ends.
    seconds(30);
    EXPECT_TRUE(v->times.empty());
    EXPECT_LT(Quat::Angle(m.object->transform().rotation(), facing), 0.01f);
    EXPECT_NEAR(flatSpeed(*m.body), 0, 1e-4f);
    EXPECT_NEAR(Vec3::Distance(m.object->transform().position(), lay), 0, 1e-2f);
    EXPECT_EQ(m.mob->destination(), point);
    // The count covers the whole world, so no other routine may be left running either.
    EXPECT_EQ(world().routineCount(), 0u) << "the wander cycle ended at the next leg";
}

TEST_F(MobTest, SwitchedOffAndOnItWalksOnWithoutEverWanderingAgain) {
    floor();
    Monster m = monster({0, 0, 0});
    steps(1);
    while (m.mob->moveSpeed() == 0) steps(1);
    m.object->SetActive(false);
    steps(10);
    // Read while the object is off; both values must survive the switch unchanged.
    const float speed = m.mob->moveSpeed();
    const Vec3 point = m.mob->destination();
    m.object->SetActive(true);
    // Checked before any step, so the walking animation must be on as soon as the object is active
    // again.
    EXPECT_TRUE(m.anim->GetBool("isMoving"));
    // 40 s outlasts the longest leg of 23 s, so a wander cycle still running would have picked a
    // new destination or rested by then.
    for (int i = 0; i < 40 * 32; ++i) {
        steps(1);
        ASSERT_EQ(m.mob->moveSpeed(), speed) << "no more legs and no rests";
        ASSERT_EQ(m.mob->destination(), point);
    }
    EXPECT_NEAR(flatSpeed(*m.body), speed, 0.05f);
    EXPECT_TRUE(m.anim->GetBool("isMoving"));
}

}  // namespace
}  // namespace test
}  // namespace ew
