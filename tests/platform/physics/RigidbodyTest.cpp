/*
 * Steps small physics scenes and checks where bodies end up and how fast they move. The tests
 * build bodies with the fixture's helpers, advance the world with run(n), which takes n steps of
 * kStep, and compare the outcome with values worked out by hand. Fifty steps make one second, so
 * kStep is 0.02. Mass, constraints and gravity are set before the run that should feel them, while
 * velocities and pushes often follow a first step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "PhysicsFixture.h"
#include "platform/core/Heightmap.h"
#include "platform/math/Mathf.h"
#include "platform/physics/TerrainCollider.h"

namespace ew::test {
namespace {

struct RestCase {
    const char* what;
    int shape;  // 0 box, 1 sphere, 2 capsule, 3 capsule lying along x
    float expectedY;
};

// GoogleTest finds this overload through the argument's namespace, so a failing case shows its
// shape in words instead of raw bytes.
void PrintTo(const RestCase& c, std::ostream* os) {
    *os << c.what;
}

class ComesToRest : public PhysicsTest, public ::testing::WithParamInterface<RestCase> {
protected:
    Rigidbody* drop(int shape, const Vec3& at) {
        switch (shape) {
            case 0:
                return dynamic<BoxCollider>("Body", at);
            case 1:
                return dynamic<SphereCollider>("Body", at);
            case 2:
                return dynamic<CapsuleCollider>("Body", at);
            default: {
                // The capsule is laid down through its collider's axis, not its transform, so the
                // body's rotation stays untouched while the resting height drops from half the
                // length, 1, to the radius, 0.5.
                Rigidbody* rb = dynamic<CapsuleCollider>("Body", at);
                rb->GetComponent<CapsuleCollider>()->direction = CapsuleCollider::Direction::X;
                return rb;
            }
        }
    }
};

TEST_P(ComesToRest, OnABox) {
    floor();
    Rigidbody* rb = drop(GetParam().shape, {0.3f, 3, -0.2f});
    // Without this the standing capsule could topple to a height of 0.5 and the sphere could roll
    // away from x = 0.3.
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    // 150 steps are 3 seconds. The longest fall, 2.5 units, takes about 0.7 seconds, which leaves
    // time to settle.
    run(150);
    EXPECT_NEAR(rb->transform().position().y, GetParam().expectedY, 0.02f);
    EXPECT_NEAR(rb->transform().position().x, 0.3f, 1e-3f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

// A terrain: a flat plateau 2 units high in the middle of bumps, placed by its corner.
std::shared_ptr<Heightmap> bumpyTerrain() {
    auto map = std::make_shared<Heightmap>();
    // 33 samples across 32 units put one sample on each whole unit. The heights are stored row by
    // row, at z * 33 + x.
    map->resolution = 33;
    map->size = 32;
    map->heights.resize(33 * 33);
    for (int z = 0; z < 33; ++z) {
        for (int x = 0; x < 33; ++x) {
            // With the terrain's corner at -16, samples 12 to 20 cover world -4 to 4 in x and z,
            // so the drop point (0.3, -0.2) is well inside the flat part. Outside it the heights
            // swing between 1.2 and 2.8.
            const bool plateau = x >= 12 && x <= 20 && z >= 12 && z <= 20;
            map->heights[static_cast<std::size_t>(z * 33 + x)] =
                plateau ? 2.0f
                        : 2.0f + 0.8f * std::sin(0.7f * static_cast<float>(x)) *
                                     std::cos(0.5f * static_cast<float>(z));
        }
    }
    return map;
}

TEST_P(ComesToRest, OnTheTerrain) {
    GameObject* ground = make("Terrain", {-16, 1, -16});
    ground->AddComponent<TerrainCollider>()->setHeightmap(bumpyTerrain());
    Rigidbody* rb = drop(GetParam().shape, {0.3f, 6, -0.2f});
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    run(150);
    // The plateau stands 2 above the terrain's origin at y = 1.
    EXPECT_NEAR(rb->transform().position().y, 3 + GetParam().expectedY, 0.02f);
    EXPECT_LT(rb->velocity().magnitude(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ComesToRest,
                         ::testing::Values(RestCase{"unit box", 0, 0.5f},
                                           RestCase{"sphere of radius 0.5", 1, 0.5f},
                                           RestCase{"capsule 2 high", 2, 1.0f},
                                           RestCase{"capsule lying along x", 3, 0.5f}));

// Rotation is left free here, so a lean of 25 degrees is enough for gravity to tip the capsule
// over. Once it lies down, its centre is one radius above the floor.
TEST_F(PhysicsTest, ATiltedCapsuleFallsOverAndLiesOnItsSide) {
    floor();
    Rigidbody* rb = dynamic<CapsuleCollider>("Log", {0, 1.5f, 0});
    rb->transform().setRotation(Quat::Euler(0, 0, 25));
    run(250);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(std::abs(rb->transform().up().y), 0, 0.05f);  // its axis lies flat
    // Pushed half into a block, a capsule is pushed back out on top.
    staticBox("Block", {20, 1, 0}, {4, 2, 4});
    // The block's top is at y = 2 and the capsule's lower end at 2.2 - 1 = 1.2, so it starts 0.8
    // deep. Standing on top puts its centre at 2 + 1 = 3.
    Rigidbody* sunk = dynamic<CapsuleCollider>("Sunk", {20, 2.2f, 0});
    sunk->constraints = RigidbodyConstraints::FreezeRotation;
    run(100);
    EXPECT_NEAR(sunk->transform().position().y, 3, 0.02f);
}

TEST_F(PhysicsTest, VelocityWrittenInAStepMovesTheBodyByVelocityTimesStep) {
    Rigidbody* rb = dynamic<SphereCollider>("Ball", {1, 5, 2});
    rb->useGravity = false;
    run(1);
    rb->setVelocity({3, -2, 0.5f});
    // A written velocity reads back at once, before a step has run.
    EXPECT_EQ(rb->velocity(), Vec3(3, -2, 0.5f));
    run(1);
    const Vec3 p = rb->transform().position();
    // With a step of 0.02 the ball goes from (1, 5, 2) to (1.06, 4.96, 2.01).
    EXPECT_NEAR(p.x, 1 + 3 * kStep, 1e-5f);
    EXPECT_NEAR(p.y, 5 - 2 * kStep, 1e-5f);
    EXPECT_NEAR(p.z, 2 + 0.5f * kStep, 1e-5f);
    // With gravity the same step also gains g × step of speed, and falls by it over the step.
    rb->useGravity = true;
    rb->setVelocity({0, 0, 0});
    run(1);
    // Speed is updated before position: the ball gains 9.81 * 0.02 = 0.196 downwards and already
    // moves at that speed, 0.0039 in this step. Moving at the old speed would give no fall at all.
    EXPECT_NEAR(rb->velocity().y, -9.81f * kStep, 1e-5f);
    EXPECT_NEAR(rb->transform().position().y, p.y - 9.81f * kStep * kStep, 1e-5f);
}

// The modes differ in whether the push is divided by the mass and multiplied by the step. For 100
// on mass 5, Force gives 100 / 5 * 0.02 = 0.4, Acceleration 100 * 0.02 = 2, Impulse 100 / 5 = 20
// and VelocityChange 100.
struct ForceCase {
    ForceMode mode;
    float mass;
    float expectedSpeed;  // after one step, for a push of 100 along x
};

void PrintTo(const ForceCase& c, std::ostream* os) {
    // The mode's numeric value is the index, so this list must keep the order of the enumerators.
    const char* names[] = {"Force", "Acceleration", "Impulse", "VelocityChange"};
    *os << names[static_cast<int>(c.mode)] << " on mass " << c.mass;
}

class Forces : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(Forces, ChangeTheVelocityByTheirMode) {
    Rigidbody* rb = dynamic<BoxCollider>("Crate", {0, 10, 0});
    rb->useGravity = false;
    rb->mass = GetParam().mass;
    run(1);
    rb->AddForce({100, 0, 0}, GetParam().mode);
    run(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedSpeed, 1e-4f);
    // Forces last one step only.
    run(1);
    EXPECT_NEAR(rb->velocity().x, GetParam().expectedSpeed, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, Forces,
                         ::testing::Values(ForceCase{ForceMode::Force, 1, 100 * kStep},
                                           ForceCase{ForceMode::Force, 5, 20 * kStep},
                                           ForceCase{ForceMode::Acceleration, 1, 100 * kStep},
                                           ForceCase{ForceMode::Acceleration, 5, 100 * kStep},
                                           ForceCase{ForceMode::Impulse, 5, 20},
                                           ForceCase{ForceMode::VelocityChange, 5, 100}));

TEST_F(PhysicsTest, AccelerationModeLiftCancelsGravityWhateverTheMass) {
    for (float mass : {0.5f, 3.0f, 40.0f}) {
        Rigidbody* rb = dynamic<SphereCollider>("Flyer", {0, 50, 0});
        rb->mass = mass;
        run(1);
        // The step before has already given the ball some downward speed. Clearing it means that a
        // drift from y0 can only come from lift and gravity not cancelling. Under Force mode the
        // same push would lift mass 0.5 at 19.62 and mass 40 at about 0.25.
        rb->setVelocity(Vec3::zero());
        const float y0 = rb->transform().position().y;
        for (int i = 0; i < 50; ++i) {
            rb->AddForce({0, 9.81f, 0}, ForceMode::Acceleration);
            run(1);
        }
        EXPECT_NEAR(rb->transform().position().y, y0, 1e-3f) << "mass " << mass;
        // Removed at once, so the next ball can start in the same place without touching this one.
        world().DestroyImmediate(&rb->gameObject());
    }
}

TEST_F(PhysicsTest, ConstraintsHoldAgainstVelocitiesGravityAndContacts) {
    floor();
    // Frozen in height: gravity cannot pull it down.
    Rigidbody* hover = dynamic<SphereCollider>("Hover", {0, 3, 0});
    hover->constraints = RigidbodyConstraints::FreezePositionY;
    // Frozen along x: a velocity along x is dropped.
    Rigidbody* rail = dynamic<SphereCollider>("Rail", {5, 0.5f, 0});
    rail->useGravity = false;
    rail->constraints = RigidbodyConstraints::FreezePositionX;
    // Frozen rotation: a tilted box lands on a corner and stays tilted.
    Rigidbody* tilted = dynamic<BoxCollider>("Tilted", {-5, 2, 0});
    tilted->transform().setRotation(Quat::Euler(30, 0, 20));
    tilted->constraints = RigidbodyConstraints::FreezeRotation;
    // Only spin about y allowed.
    Rigidbody* top = dynamic<BoxCollider>("Top", {0, 10, 8});
    top->useGravity = false;
    top->constraints =
        RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
    run(1);
    rail->setVelocity({4, 0, 1});
    top->setAngularVelocity({2, 1, 3});
    // The setters drop the frozen components straight away, so the filtered values can be read
    // before the next step.
    EXPECT_EQ(rail->velocity(), Vec3(0, 0, 1));
    EXPECT_EQ(top->angularVelocity(), Vec3(0, 1, 0));
    run(100);
    EXPECT_NEAR(hover->transform().position().y, 3, 1e-4f);
    EXPECT_NEAR(rail->transform().position().x, 5, 1e-4f);
    // 100 steps at 1 unit per second last 2 seconds, hence z = 2: the axes left free still move.
    EXPECT_NEAR(rail->transform().position().z, 2, 0.05f);
    EXPECT_TRUE(tilted->transform().rotation() == Quat::Euler(30, 0, 20));
    // No corner of a unit box is further than about 0.87 from its centre, so lying on the floor at
    // whatever tilt keeps the centre below 1.2.
    EXPECT_LT(tilted->transform().position().y, 1.2f);  // it did fall onto the floor
    const Vec3 up = top->transform().up();
    EXPECT_NEAR(up.y, 1, 1e-4f);  // turned about y only
}

TEST_F(PhysicsTest, AngularVelocityIsInRadiansPerSecondAboutTheCentreOfMass) {
    Rigidbody* rb = dynamic<BoxCollider>("Spinner", {0, 5, 0});
    rb->useGravity = false;
    // Angular drag would slow the spin and leave the turn short of 90 degrees.
    rb->angularDrag = 0;
    rb->setCenterOfMass({1, 0, 0});
    EXPECT_EQ(rb->worldCenterOfMass(), Vec3(1, 5, 0));
    run(1);
    rb->setAngularVelocity({0, Mathf::PI / 2, 0});
    run(50);  // one second: a quarter turn
    const Quat quarter = Quat::AngleAxis(90, Vec3::up());
    EXPECT_TRUE(rb->transform().rotation() == quarter);
    // The body turns about its centre of mass, so the object's origin circles it. The origin
    // starts at (-1, 0, 0) from that point; a quarter turn takes the offset to (0, 0, 1), and the
    // origin ends at (1, 5, 1).
    const Vec3 expected = Vec3(1, 5, 0) + quarter * Vec3(-1, 0, 0);
    EXPECT_NEAR(Vec3::Distance(rb->transform().position(), expected), 0, 1e-3f);
    EXPECT_NEAR(Vec3::Distance(rb->worldCenterOfMass(), Vec3(1, 5, 0)), 0, 1e-3f);
}

TEST_F(PhysicsTest, CentreOfMassFollowsTheCollidersUntilSet) {
    Rigidbody* rb = dynamic<BoxCollider>("Two", {0, 5, 0});
    rb->useGravity = false;
    GameObject* tail = world().CreateGameObject("Tail", &rb->transform());
    tail->transform().setLocalPosition({0, 0, 3});
    tail->AddComponent<BoxCollider>()->size = {1, 1, 1};
    auto* head = rb->GetComponent<BoxCollider>();
    head->size = {2, 2, 2};  // 8 times the tail's volume
    run(1);
    // The centre is weighted by volume: 8 at z = 0 and 1 at z = 3 give 3 / 9. The tail counts
    // because it is a child without a Rigidbody of its own.
    EXPECT_NEAR(rb->centerOfMass().z, 3.0f / 9.0f, 1e-4f);
    rb->setCenterOfMass({0, -1, 0});
    run(1);
    // A centre set by hand survives the step and is not worked out from the colliders again until
    // ResetCenterOfMass.
    EXPECT_EQ(rb->centerOfMass(), Vec3(0, -1, 0));
    EXPECT_NEAR(Vec3::Distance(rb->worldCenterOfMass(), Vec3(0, 4, 0)), 0, 1e-4f);
    rb->ResetCenterOfMass();
    run(1);
    EXPECT_NEAR(rb->centerOfMass().z, 3.0f / 9.0f, 1e-4f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBodyAndKinematicBodiesPush) {
    floor();
    Rigidbody* ball = dynamic<SphereCollider>("Ball", {0, 0.5f, 0});
    Rigidbody* pusher = dynamic<BoxCollider>("Pusher", {-3, 0.5f, 0});
    pusher->isKinematic = true;
    run(10);
    // A teleport keeps the body's velocity and takes effect for the next step.
    ball->transform().setPosition({0, 0.5f, 10});
    run(1);
    EXPECT_NEAR(ball->transform().position().z, 10, 1e-3f);
    // The kinematic box sweeps through the ball's old place and a new ball there gets pushed along
    // +x.
    ball->transform().setPosition({0, 0.5f, 0});
    for (int i = 0; i < 60; ++i) {
        // The box moves 0.1 a step, or 5 units per second. It touches the ball when its centre
        // reaches -1, after 20 steps, and pushes it during the other 40.
        pusher->MovePosition(pusher->transform().position() + Vec3(0.1f, 0, 0));
        run(1);
    }
    EXPECT_NEAR(pusher->transform().position().x, 3, 1e-4f);
    // The box's front face ends at 3.5, so a ball touching it has its centre at 4; the limit
    // leaves slack for overlap.
    EXPECT_GT(ball->transform().position().x, 3.4f);
    EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-5f);  // gravity does not move it
}

TEST_F(PhysicsTest, BodiesComeAndGoWithTheirComponentsAndObjects) {
    floor();
    Rigidbody* rb = dynamic<SphereCollider>("Ball", {0, 5, 0});
    run(5);
    // Without its Rigidbody (gone at the end of the frame) the collider stays where it is, a static
    // body.
    world().Destroy(rb);
    run(1);
    // The pointer rb is dead from here on, so the ball is looked up by name.
    const float falling = world().Find("Ball")->transform().position().y;
    EXPECT_LT(falling, 5);
    run(20);
    GameObject* ball = world().Find("Ball");
    EXPECT_NEAR(ball->transform().position().y, falling, 1e-5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject(), ball);
    EXPECT_EQ(hit.rigidbody(), nullptr);
    // A new Rigidbody takes the collider over again, velocity and all.
    Rigidbody* again = ball->AddComponent<Rigidbody>();
    again->setVelocity({0, 3, 0});
    EXPECT_EQ(again->velocity(), Vec3(0, 3, 0));
    run(1);
    // Gravity takes 0.196 off the speed of 3, so the ball still rises by about 0.056 in the step.
    EXPECT_GT(ball->transform().position().y, falling);
    // Deactivated, the body is gone; active again, it carries on with the speed it had.
    const Vec3 before = again->velocity();
    ball->SetActive(false);
    // A hit alone is no failure, as the ray may reach the floor instead; hitting the ball is. The
    // && also keeps hit from being read when nothing was struck.
    EXPECT_FALSE(
        Physics::Raycast({0, 20, 0}, {0, -1, 0}, 30, LayerMask::GetMask({"Default"}), hit) &&
        hit.gameObject() == ball);
    // Steps taken while the ball is inactive must not change the speed it keeps.
    run(10);
    ball->SetActive(true);
    EXPECT_EQ(again->velocity(), before);
    run(200);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, DragSlowsTheBodyAsOneOverOnePlusDragTimesStep) {
    Rigidbody* rb = dynamic<SphereCollider>("Ball", {0, 5, 0});
    rb->useGravity = false;
    rb->drag = 2;
    run(1);
    rb->setVelocity({10, 0, 0});
    run(10);
    // Each step divides the speed by 1 + 2 * 0.02 = 1.04, so ten steps leave 10 / 1.04^10, about
    // 6.76. A division cannot turn the speed round however large the drag, which a factor of 1 -
    // drag * step could.
    EXPECT_NEAR(rb->velocity().x, 10 * std::pow(1 / (1 + 2 * kStep), 10.0f), 1e-3f);
}

TEST_F(PhysicsTest, ABodyAtRestSleepsAndWakesWhenPushed) {
    floor();
    Rigidbody* rb = dynamic<BoxCollider>("Crate", {0, 0.5f, 0});
    run(200);
    EXPECT_TRUE(rb->IsSleeping());
    rb->AddForce({0, 5, 0}, ForceMode::VelocityChange);
    // The push wakes the body inside AddForce, without waiting for a step.
    EXPECT_FALSE(rb->IsSleeping());
    run(5);
    // Starting at 5 units per second, five steps under gravity lift the crate by about 0.44, to
    // near 0.94.
    EXPECT_GT(rb->transform().position().y, 0.55f);
}

}  // namespace
}  // namespace ew::test
