/*
 * Runs one scene per table row to check that a collider field written mid-simulation alters the
 * physics from then on. Each row pairs a change with a predicate on the box's body: the box
 * settles, is set sliding, the change is applied, and the predicate judges where it ended. The
 * first row changes nothing, as the baseline for the frictionless one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PhysicsFixture.h"

namespace ew::test {
namespace {

// A collider's designer fields are plain members: a change is seen at the next step.
struct FieldCase {
    const char* what;
    std::function<void(BoxCollider& floor, BoxCollider& box)> change;
    std::function<bool(Rigidbody& box)> seen;  // after the steps that follow
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FieldCase's namespace.
void PrintTo(const FieldCase& c, std::ostream* os) {
    *os << c.what;
}

class ColliderFields : public PhysicsTest, public ::testing::WithParamInterface<FieldCase> {};

// A box slides along a floor; the case changes a field of one of them after a second.
TEST_P(ColliderFields, AreSeenByTheNextStep) {
    BoxCollider* ground = floor();
    GameObject* o = make("Box", {0, 0.5f, 0});
    auto* box = o->AddComponent<BoxCollider>();
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->constraints = RigidbodyConstraints::FreezeRotation;  // grown tall, it would tip over
    run(50);
    rb->setVelocity({4, 0, 0});
    // Applied before any step of the slide, so all of it runs under the new value. At 4 units a
    // second for one second, an unbraked box nears x = 4, past the frictionless row's 3.5.
    GetParam().change(*ground, *box);
    run(50);
    EXPECT_TRUE(GetParam().seen(*rb)) << "at " << rb->transform().position().x << ", "
                                      << rb->transform().position().y;
}

// Test names allow no spaces or colons, which `what` contains; the index also keeps them unique.
std::string fieldCaseName(const ::testing::TestParamInfo<FieldCase>& p) {
    return "case" + std::to_string(p.index);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ColliderFields,
    ::testing::Values(
        FieldCase{"nothing changes: friction stops the box within a few units",
                  [](BoxCollider&, BoxCollider&) {},
                  [](Rigidbody& b) { return b.transform().position().x < 3; }},
        FieldCase{"the floor becomes a trigger: the box falls through",
                  [](BoxCollider& f, BoxCollider&) { f.isTrigger = true; },
                  [](Rigidbody& b) { return b.transform().position().y < -2; }},
        FieldCase{"both lose their friction: the box slides on",
                  [](BoxCollider& f, BoxCollider& b) {
                      f.friction = 0;
                      b.friction = 0;
                  },
                  [](Rigidbody& b) { return b.transform().position().x > 3.5f; }},
        FieldCase{"the box grows taller: a ray above where its top was hits it",
                  [](BoxCollider&, BoxCollider& b) { b.size = {1, 3, 1}; },
                  [](Rigidbody& b) {
                      RaycastHit hit;
                      const Vec3 at = b.transform().position();
                      // A box 3 tall reaches 1.5 above its centre, so even at y = 0.5 its top is
                      // at 2, over the ray's fixed 1.5.
                      return Physics::Raycast({at.x - 5, 1.5f, at.z}, Vec3::right(), 10,
                                              kAllLayers, hit) &&
                             hit.gameObject() == &b.gameObject();
                  }}),
    fieldCaseName);

}  // namespace
}  // namespace ew::test
