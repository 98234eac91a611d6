/*
 * Drives two creature controllers frame by frame and checks what they leave in a character's
 * controls: a hostile walker steering by its target or its wander point, and the human player's
 * controller steering by the input axes. A walker test spawns the creature, gives it a quarry and
 * steps the world before reading the controls. Exact comparisons of times work because the world
 * runs 32 steps a second, and 1/32 has no rounding error in a float. The player tests build a
 * character by hand and share the static input state, which is emptied after each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../flow/TempStore.h"
#include "CreatureFixture.h"
#include "creatures/BasicEnemyController.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/MobController.h"
#include "input/CrossInput.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"

namespace ew {

/// A character that notes when it was asked to attract the creatures around it.
class AttractLog : public Player {
    EW_COMPONENT(AttractLog, Player)
  public:
    std::vector<float> times;
    // Notes the time first, then hands over to the base class, so the creatures around still react
    // as they would to a plain character.
    void AttracktEnemy() override {
        times.push_back(Time::time());
        Player::AttracktEnemy();
    }
};
EW_REGISTER_COMPONENT(AttractLog)

namespace test {
namespace {

// --- the hostile walker ------------------------------------------------------------------------

class WalkerTest : public CreatureTest {
  protected:
    // Plain pointers for quick access: the world holds the object, and they dangle once a test
    // destroys it.
    struct Walker {
        GameObject* object;
        BasicEnemyController* ctl;
        Player* self;
    };
    Walker walker(const Vec3& at) {
        GameObject* o = spawn("TestWalker", at);
        return {o, o->GetComponent<BasicEnemyController>(), o->GetComponent<Player>()};
    }
};

TEST_F(WalkerTest, KeepsANearTargetAndWalksUpToTwoUnitsFromIt) {
    Walker w = walker({0, 0, 0});
    Player* near = quarry({0, 0, 4});
    w.ctl->SetTarget(near);
    steps(1);
    EXPECT_EQ(w.ctl->target.get(), near) << "4 units is within the attack range of 5";
    EXPECT_EQ(w.self->v, 1);
    EXPECT_NEAR(w.self->h, 0, 1e-5f);
    seconds(1);
    const float d = Vec3::Distance(w.object->transform().position(), near->transform().position());
    EXPECT_LE(d, 2);
    EXPECT_GT(d, 1.8f) << "5 units a second, stopping at 2";
    EXPECT_EQ(w.self->v, 0);
    EXPECT_EQ(w.self->h, 0);
    EXPECT_EQ(w.ctl->target.get(), near);
}

TEST_F(WalkerTest, DropsAFarTargetAtOnceButHeadsToWhereItStood) {
    Walker w = walker({0, 0, 0});
    Player* far = quarry({0, 0, 12});
    steps(1);
    w.ctl->SetTarget(far);
    steps(1);
    EXPECT_FALSE(w.ctl->target);
    EXPECT_EQ(w.ctl->destination(), Vec3(0, 0, 12));
    // Moving the quarry away shows that the walker kept a copy of the position and no longer
    // follows the character.
    far->transform().setPosition({40, 0, -40});
    seconds(1);
    EXPECT_NEAR(w.object->transform().position().z, 5, 0.3f) << "straight on to the old spot";
    EXPECT_EQ(w.ctl->destination(), Vec3(0, 0, 12));
}

TEST_F(WalkerTest, WithALeashItTakesUpNoTargetFartherThanThatFromItsStart) {
    struct Row {
        const char* what;
        float leash;
        float away;
        bool taken;
    };
    const Row rows[] = {
        {"no leash", 0, 4, true},
        {"leash 20, 4 away", 20, 4, true},
        {"leash 20, a target 4 away from it but 21 from its start", 20, 21, false},
    };
    floor();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Walker w = walker({0, 0, 0});
        w.ctl->leash = r.leash;
        steps(1);
        // The third row puts the walker at 17 and the target at 21: the gap of 4 is within the
        // attack range of 5, so only the leash of 20 can refuse it.
        const Vec3 start = w.ctl->wanderCentre();
        // The walker stands r.away - 4 from its start, the target 4 beyond it.
        w.object->transform().setPosition(start + Vec3(r.away - 4, 0, 0));
        Player* p = quarry(start + Vec3(r.away, 0, 0));
        w.ctl->SetTarget(p);
        EXPECT_EQ(w.ctl->target.get() == p, r.taken);
        world().DestroyImmediate(w.object);
        world().DestroyImmediate(&p->gameObject());
    }
}

// The turn control is the bearing in radians, measured from straight ahead and positive to the
// right: a point at (-5, 5) gives -PI/4. The points all lie beyond the attack range of 5, so the
// walker steers by the remembered spot, not by a held target.
TEST_F(WalkerTest, SteersByTheBearingOfItsPoint) {
    struct Row {
        Vec3 point;
        float bearing;
    };
    const Row rows[] = {
        {{0, 0, 10}, 0},
        {{10, 0, 0}, Mathf::PI / 2},
        {{-5, 0, 5}, -Mathf::PI / 4},
        {{0, 0, -10}, Mathf::PI},  // straight behind: about 188 degrees a second
    };
    for (const Row& r : rows) {
        Walker w = walker({0, 0, 0});
        w.ctl->SetTarget(quarry(r.point));
        steps(1);
        EXPECT_NEAR(std::fabs(w.self->h), std::fabs(r.bearing), 1e-4f)
            << r.point.x << ", " << r.point.z;
        // Straight behind, PI and -PI are the same bearing, so either sign will do there and just
        // the size is checked.
        if (r.bearing != Mathf::PI) {
            EXPECT_NEAR(w.self->h, r.bearing, 1e-4f);
        }
        EXPECT_EQ(w.self->v, 1);
        world().DestroyImmediate(w.object);
    }
}

TEST_F(WalkerTest, StrollsInLegsOfTwoToFourteenSecondsWithoutRests) {
    const Vec3 home(3, 0, -4);
    Walker w = walker(home);
    steps(1);
    EXPECT_TRUE(w.self->showdamage) << "walkers show their damage";
    EXPECT_EQ(w.ctl->wanderCentre(), home);
    Vec3 point = w.ctl->destination();
    float began = now();
    int legs = 0;
    for (int i = 0; i < 200 * 32; ++i) {
        steps(1);
        const Vec3 p = w.ctl->destination();
        // A new leg shows only as a changed destination, so its length is the time between two
        // changes.
        if (p == point) continue;
        const float length = now() - began;
        EXPECT_EQ(length, std::floor(length));
        EXPECT_GE(length, 2);
        EXPECT_LE(length, 14);
        EXPECT_LE(std::fabs(p.x - home.x), 30);
        EXPECT_LE(std::fabs(p.z - home.z), 30);
        EXPECT_EQ(p.y, home.y);
        point = p;
        began = now();
        ++legs;
    }
    // Even if each leg took the full 14 seconds, 200 seconds would hold 14 whole ones.
    EXPECT_GE(legs, 200 / 14);
}

TEST_F(WalkerTest, AFallenWalkerStopsWhereItFell) {
    Walker w = walker({0, 0, 0});
    seconds(1);
    w.self->Hit(1000, nullptr);
    steps(1);
    EXPECT_EQ(w.self->v, 0);
    EXPECT_EQ(w.self->h, 0);
    const Vec3 fell = w.object->transform().position();
    const Vec3 point = w.ctl->destination();
    w.ctl->SetTarget(quarry({0, 0, 3}));
    // Longer than two of the longest legs of 14 seconds, so a wander cycle still running would
    // have picked a new point by now.
    seconds(30);
    EXPECT_EQ(w.object->transform().position(), fell);
    EXPECT_EQ(w.ctl->destination(), point) << "its wander cycle ended at the next leg";
    EXPECT_EQ(w.self->v, 0);
}

// --- the human player's controller -------------------------------------------------------------

class PlayerControllerTest : public CreatureTest {
  protected:
    // The input classes hold static state: an axis left pushed here would steer the characters of
    // later tests.
    void TearDown() override {
        CrossInput::Clear();
        CrossInput::axisn.fill(0);
        HardwareInput::Reset();
        CreatureTest::TearDown();
    }
    /// A character with the human player's controller, created the way the
    /// game manager creates it: made inactive, then switched on.
    template <class P = Player>
    P* character(const Vec3& at, std::vector<std::string> attract = {"Enemy"}) {
        GameObject* o = world().CreateGameObject("Hero");
        o->SetActive(false);
        o->transform().setPosition(at);
        auto* p = o->AddComponent<P>();
        p->attractlayers = std::move(attract);
        o->AddComponent<BasicPlayerController>();
        // Switched on last, once the position, the layers to attract and the controller are all in
        // place.
        o->SetActive(true);
        return p;
    }
    TempStore store;
};

TEST_F(PlayerControllerTest, ItsCreationMakesTheHumanPlayerWhoAttractsOnceASecond) {
    Player* first = character({0, 0, 0});
    AttractLog* hero = character<AttractLog>({5, 0, 0});
    EXPECT_TRUE(hero->humanPlayer()) << "its progress was loaded";
    EXPECT_EQ(hero->maxhp, 200);
    EXPECT_EQ(hero->HP, 200);
    EXPECT_EQ(BasicPlayerController::pl.get(), hero) << "the most recent one";
    EXPECT_EQ(hero->GetComponent<BasicPlayerController>()->player.get(), hero);
    EXPECT_TRUE(first->humanPlayer());

    seconds(3.5f);
    EXPECT_EQ(hero->times, (std::vector<float>{1, 2, 3}));
    // Far more than its 200 health. The calls at 4 and 5 seconds still come, which makes five by
    // 5.5 seconds.
    hero->Hit(1e6f, nullptr);
    seconds(2);
    EXPECT_EQ(hero->times.size(), 5u) << "it goes on after the character's death";
}

// The first attraction comes at one second, between the two looks at 0.9 and 1.1. Wandering can't
// blur the result: at 12 units a second the near wolf is by then at most 24 units off, and the far
// one no closer than 33.
TEST_F(PlayerControllerTest, MonstersWithinTheCubeTurnOnThePlayerAtTheNextAttraction) {
    floor();
    GameObject* nearWolf = spawn("TestMonster", {12, 0, 0});  // walks 12 units a second at most
    GameObject* farWolf = spawn("TestMonster", {0, 0, 45});
    Player* hero = character({0, 0, 0});
    seconds(0.9f);
    auto* nearMob = nearWolf->GetComponent<MobController>();
    EXPECT_FALSE(nearMob->target);
    seconds(0.2f);
    EXPECT_EQ(nearMob->target.get(), hero);
    EXPECT_FALSE(farWolf->GetComponent<MobController>()->target);
}

// The vertical axis is set in both sources and gives 1 + 1 = 2; the other two are set in one
// source each and arrive unchanged.
TEST_F(PlayerControllerTest, CopiesTheVirtualAxesIntoTheControlsAsTheyAre) {
    Player* hero = character({0, 0, 0});
    CrossInput::SetAxis(Axis::Vertical, 1);
    HardwareInput::SetAxis("Vertical", 1);
    CrossInput::SetAxis(Axis::Horizontal, -0.5f);
    HardwareInput::SetAxis("Pitch", 0.25f);
    steps(1);
    EXPECT_EQ(hero->v, 2) << "touch and keyboard add up, unclamped";
    EXPECT_EQ(hero->h, -0.5f);
    EXPECT_EQ(hero->p, 0.25f);
}

}  // namespace
}  // namespace test
}  // namespace ew
