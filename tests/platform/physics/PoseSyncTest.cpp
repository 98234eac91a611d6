/*
 * Moves objects between physics steps and checks that ray queries already see the change. Most
 * tests build objects, step once so that physics knows them, move a transform, then cast a ray
 * straight down and compare the name of what it hits. They differ in how the move comes about: on
 * the collider's own object, on a parent or bone, by reparenting, while the collider is off, or
 * just before destruction. The last suite does the same for layers, judged by whether a box drops
 * through the ground.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"

namespace ew::test {
namespace {

// Queries between steps find colliders where their transforms are, however they got there:
// physics follows only the transforms that were flagged since it last looked.
class PoseSync : public PhysicsTest {
protected:
    /// The object a ray down onto (x, z) from high up hits first, or "" for none.
    std::string above(float x, float z) {
        RaycastHit hit;
        // From y = 50 the ray reaches down to y = -50, so objects near y = 0 lie well inside it.
        // Triggers have to be hit as well, since some of the tests look for them.
        if (!Physics::Raycast({x, 50, z}, Vec3::down(), 100, kAllLayers, hit)) return "";
        return hit.gameObject()->name;
    }
};

struct Placed {
    const char* what;
    std::function<GameObject*(World&)> make;  // at x = 0, z = 0
};

void PrintTo(const Placed& p, std::ostream* os) {
    *os << p.what;
}

// Test names may hold only letters, digits and underscores, so "a static collider" becomes
// "a_static_collider".
std::string placedName(const ::testing::TestParamInfo<Placed>& p) {
    std::string name = p.param.what;
    for (char& c : name) {
        // isalnum is undefined for negative values, which a plain char can hold; hence the cast.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class FollowsMoves : public PoseSync, public ::testing::WithParamInterface<Placed> {};

// Each move is checked twice: the object is found at its new place, and its old place is empty.
// The second check catches a stale copy left behind.
TEST_P(FollowsMoves, BetweenTwoQueriesWithAndWithoutAStep) {
    GameObject* o = GetParam().make(world());
    // It stays at x = -20, clear of the range from -15 to 15 that the object covers, so it can be
    // moved without getting in the way of a ray.
    GameObject* other = make("Other", {-20, 0, 0});
    other->AddComponent<BoxCollider>();
    run(1);
    ASSERT_EQ(above(0, 0), o->name);
    struct Move {
        const char* what;
        std::function<void()> apply;
        float x;
        // Runs a step before the move; otherwise only queries lie between one move and the next.
        bool stepFirst;
    };
    // The order matters, as each move starts where the last one ended: x goes from 0 to 5, 10, 10
    // again, 15 and, after half a turn about the origin, -15.
    const Move moves[] = {
        {"moved", [&] { o->transform().setPosition({5, 0, 0}); }, 5, false},
        {"moved again before any step", [&] { o->transform().setPosition({10, 0, 0}); }, 10, false},
        {"only another object moved", [&] { other->transform().Translate({0, 0, 1}); }, 10, false},
        {"moved after a step", [&] { o->transform().setPosition({15, 0, 0}); }, 15, true},
        {"turned about a far point", [&] { o->transform().RotateAround({0, 0, 0}, Vec3::up(), 180); },
         -15, false},
    };
    float was = 0;
    for (const Move& m : moves) {
        if (m.stepFirst) run(1);
        m.apply();
        EXPECT_EQ(above(m.x, 0), o->name) << m.what;
        // When only the other object moved, x is still 10 and the old place is also the right one,
        // so there is nothing to find empty.
        if (m.x != was) {
            EXPECT_EQ(above(was, 0), "") << m.what << ": not where it was";
        }
        was = m.x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, FollowsMoves,
    ::testing::Values(
        Placed{"a static collider",
               [](World& w) {
                   GameObject* o = w.CreateGameObject("Static");
                   o->AddComponent<BoxCollider>();
                   return o;
               }},
        Placed{"a dynamic body",
               [](World& w) {
                   GameObject* o = w.CreateGameObject("Dynamic");
                   o->AddComponent<BoxCollider>();
                   // Without gravity the body does not sink during the steps, so only the test
                   // moves it.
                   o->AddComponent<Rigidbody>()->useGravity = false;
                   return o;
               }},
        Placed{"a kinematic body",
               [](World& w) {
                   GameObject* o = w.CreateGameObject("Kinematic");
                   o->AddComponent<BoxCollider>();
                   o->AddComponent<Rigidbody>()->isKinematic = true;
                   return o;
               }},
        Placed{"a trigger",
               [](World& w) {
                   GameObject* o = w.CreateGameObject("Trigger");
                   o->AddComponent<SphereCollider>()->isTrigger = true;
                   return o;
               }},
        Placed{"a compound whose parts sit on children",
               [](World& w) {
                   GameObject* o = w.CreateGameObject("Compound");
                   o->AddComponent<Rigidbody>()->useGravity = false;
                   // Spheres of radius 0.4 at z = -0.3 and 0.3 both cover z = 0, where the ray
                   // comes down.
                   for (float z : {-0.3f, 0.3f}) {
                       // The parts carry the same name as the root because a hit reports the
                       // object of the collider, not that of the body.
                       GameObject* part = w.CreateGameObject("Compound", &o->transform());
                       part->transform().setLocalPosition({0, 0, z});
                       part->AddComponent<SphereCollider>()->radius = 0.4f;
                   }
                   return o;
               }}),
    placedName);

// A trigger on a child rides along with the body of its parent. The parent is moved first, then
// the child alone, then both, and the ray must find the child at the parent's position plus the
// local offset.
TEST_F(PoseSync, AQuietRiderIsFoundWhereItsBodyWasMoved) {
    GameObject* walker = make("Walker", {0, 0, 0});
    walker->AddComponent<CapsuleCollider>();
    walker->AddComponent<Rigidbody>()->useGravity = false;
    GameObject* lock = world().CreateGameObject("LockOn", &walker->transform());
    lock->transform().setLocalPosition({0, 0, 3});
    auto* sphere = lock->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    run(1);
    ASSERT_EQ(above(0, 3), "LockOn");
    // Only the parent is set; the child's place follows as (8, 0, 0) + (0, 0, 3).
    walker->transform().setPosition({8, 0, 0});
    EXPECT_EQ(above(8, 3), "LockOn");
    lock->transform().setLocalPosition({0, 0, -3});  // on its own, with no step between
    EXPECT_EQ(above(8, -3), "LockOn");
    EXPECT_EQ(above(8, 3), "");
    // Left behind with its body (it still rides where it did), then moved far out on its own
    // before anything looked: its old reach of the body no longer holds.
    walker->transform().setPosition({20, 0, 0});
    (void)above(-30, 0);  // a query far away that passes it by
    lock->transform().setLocalPosition({0, 0, -9});
    EXPECT_EQ(above(20, -9), "LockOn");
}

// The colliders of Body and Head both belong to the rigid body on Body. Moving a bone has to shift
// the part that hangs on it and leave the rest alone.
TEST_F(PoseSync, AChildColliderOfACompoundFollowsItsBone) {
    GameObject* body = make("Body", {0, 0, 0});
    body->AddComponent<Rigidbody>()->useGravity = false;
    body->AddComponent<BoxCollider>()->size = {1, 1, 1};
    GameObject* neck = world().CreateGameObject("Neck", &body->transform());
    GameObject* head = world().CreateGameObject("Head", &neck->transform());
    head->transform().setLocalPosition({0, 0, 3});
    head->AddComponent<SphereCollider>()->radius = 0.5f;
    run(1);
    ASSERT_EQ(above(0, 3), "Head");
    head->transform().setLocalPosition({0, 0, 5});  // the bone the collider sits on
    EXPECT_EQ(above(0, 5), "Head");
    // Neck has no collider. Head's place becomes (2, 0, 0) + (0, 0, 5), so a move of an ancestor
    // must count as a move of the collider.
    neck->transform().setLocalPosition({2, 0, 0});  // a bone above it, not itself watched
    EXPECT_EQ(above(2, 5), "Head");
    EXPECT_EQ(above(0, 5), "");
    // The same kind of move is repeated after a step, since a step must not end the following of
    // the bones.
    run(1);
    neck->transform().setLocalPosition({-2, 0, 0});
    EXPECT_EQ(above(-2, 5), "Head");
    EXPECT_EQ(above(0, 0), "Body") << "the body stays where it was";
}

TEST_F(PoseSync, ATransformMovedBeforeItsBodyWasInTheWorldIsFollowedFromThen) {
    // Moved in the frame its collider was added, before any sync saw it.
    GameObject* early = make("Early", {0, 0, 0});
    early->transform().setPosition({3, 0, 0});
    early->AddComponent<BoxCollider>();
    // No step has run yet, so the query itself has to bring the new collider in.
    EXPECT_EQ(above(3, 0), "Early");
    // A mesh collider with no mesh is out of the world; it moves, then gets its mesh.
    GameObject* late = make("Late", {0, 0, 10});
    auto* mesh = late->AddComponent<MeshCollider>();
    mesh->convex = true;
    run(1);
    late->transform().setPosition({6, 0, 10});
    EXPECT_EQ(above(6, 10), "");
    auto tri = std::make_shared<TriangleMesh>();
    // A tetrahedron of four faces, three indices each. Its tip is at (0, 1, 0), so a ray down
    // through the object's own x and z meets it.
    tri->vertices = {{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}, {0, 1, 0}};
    tri->indices = {0, 1, 2, 0, 2, 3, 0, 3, 1, 1, 3, 2};
    // The mesh is what brings the collider into the world. The move to x = 6 came earlier, so the
    // current place has to be used and not the one it was created at.
    mesh->setMesh(tri);
    EXPECT_EQ(above(6, 10), "Late");
    // From then on its moves are followed, with or without a step between.
    late->transform().setPosition({9, 0, 10});
    EXPECT_EQ(above(9, 10), "Late");
    run(1);
    // Both objects move before the next query, so a single look has to take in two changes.
    early->transform().setPosition({-3, 0, 0});
    late->transform().setPosition({12, 0, 10});
    EXPECT_EQ(above(-3, 0), "Early");
    EXPECT_EQ(above(12, 10), "Late");
}

// The bone moves from z = -3 to -6 while its collider is off. Switching the collider on again must
// place it by the bone as it is now, not as it was when it went off.
TEST_F(PoseSync, ABoneMovedWhileItsColliderWasOffIsFollowedOnceItIsBackOn) {
    GameObject* body = make("Body", {0, 0, 0});
    body->AddComponent<Rigidbody>()->useGravity = false;
    body->AddComponent<BoxCollider>();
    GameObject* tail = world().CreateGameObject("Tail", &body->transform());
    tail->transform().setLocalPosition({0, 0, -3});
    auto* tip = tail->AddComponent<SphereCollider>();
    run(1);
    ASSERT_EQ(above(0, -3), "Tail");
    tip->setEnabled(false);
    // With a step on this side of the move, the move falls wholly within the time the collider is
    // off.
    run(1);
    tail->transform().setLocalPosition({0, 0, -6});
    EXPECT_EQ(above(0, -6), "");
    tip->setEnabled(true);
    EXPECT_EQ(above(0, -6), "Tail");
    // One more move shows that the bone is followed again, and was not merely read once on
    // switching on.
    tail->transform().setLocalPosition({0, 0, -8});
    EXPECT_EQ(above(0, -8), "Tail");
}

// The moves come before the destruction, so changes are still pending for transforms whose objects
// are gone by the next query. That query must drop them and still handle the one object that
// remains.
TEST_F(PoseSync, DestroyedObjectsThatHadMovedLeaveNothingBehind) {
    GameObject* gone = make("Gone", {0, 0, 0});
    gone->AddComponent<BoxCollider>();
    GameObject* body = make("Body", {0, 0, 10});
    body->AddComponent<Rigidbody>()->useGravity = false;
    body->AddComponent<BoxCollider>();
    GameObject* arm = world().CreateGameObject("Arm", &body->transform());
    arm->transform().setLocalPosition({3, 0, 0});
    arm->AddComponent<SphereCollider>();
    GameObject* stays = make("Stays", {-10, 0, 0});
    stays->AddComponent<BoxCollider>();
    run(1);
    gone->transform().setPosition({1, 0, 0});
    arm->transform().setLocalPosition({4, 0, 0});
    world().DestroyImmediate(gone);
    world().DestroyImmediate(arm);
    stays->transform().setPosition({-12, 0, 0});
    EXPECT_EQ(above(1, 0), "");
    // Arm would have been at Body's (0, 0, 10) plus (4, 0, 0).
    EXPECT_EQ(above(4, 10), "");
    EXPECT_EQ(above(-12, 0), "Stays");
    // Moved, then destroyed at the end of the frame.
    stays->transform().setPosition({-14, 0, 0});
    world().Destroy(stays);
    run(1);
    // Another move gives physics a change to follow after the removal, and Body must still be
    // found by it.
    body->transform().setPosition({0, 0, 20});
    EXPECT_EQ(above(-14, 0), "");
    EXPECT_EQ(above(0, 20), "Body");
}

TEST_F(PoseSync, AReparentedColliderIsFoundUnderItsNewParentAtOnce) {
    GameObject* cart = make("Cart", {20, 0, 0});
    GameObject* lantern = make("Lantern", {0, 0, 0});
    lantern->AddComponent<SphereCollider>();
    run(1);
    // False keeps the local position of (0, 0, 0) instead of the world one, so the lantern jumps
    // to its new parent.
    lantern->transform().SetParent(&cart->transform(), false);  // at (20, 0, 0) now
    EXPECT_EQ(above(20, 0), "Lantern");
    EXPECT_EQ(above(0, 0), "");
    // Under a parent that is itself flagged and not read since.
    GameObject* barrow = make("Barrow", {0, 0, 30});
    run(1);
    barrow->transform().setPosition({0, 0, 40});
    lantern->transform().SetParent(&barrow->transform(), false);
    EXPECT_EQ(above(0, 40), "Lantern");
    // The lantern itself is not touched here; it has to follow because its new parent moved.
    barrow->transform().setPosition({0, 0, 45});
    EXPECT_EQ(above(0, 45), "Lantern");
}

// The has-changed flag is the signal physics goes by: a move whose flag was cleared stays unseen,
// even though the position differs.
TEST_F(PoseSync, AFlagSetAgainByHandIsFollowed) {
    GameObject* a = make("A", {0, 0, 0});
    a->AddComponent<BoxCollider>();
    GameObject* b = make("B", {0, 0, 20});
    b->AddComponent<BoxCollider>();
    run(1);
    // Something else that mirrors transforms took the move in and cleared the flag: physics
    // does not see it...
    a->transform().setPosition({5, 0, 0});
    a->transform().setHasChanged(false);
    EXPECT_EQ(above(0, 0), "A");
    // ...until the flag is set again, even with no move of its own since.
    b->transform().setPosition({0, 0, 25});
    a->transform().setHasChanged(true);
    EXPECT_EQ(above(5, 0), "A");
    EXPECT_EQ(above(0, 25), "B");
}

struct LayerCase {
    const char* what;
    // Called once the box is at rest. The bystander is a second body ten units away, there to show
    // that its changes do not affect the box.
    std::function<void(GameObject& box, GameObject& bystander)> change;
    bool fallsThrough;
};

void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.what;
}

// Named by index, case0 to case3; the description appears through PrintTo().
std::string layerCaseName(const ::testing::TestParamInfo<LayerCase>& p) {
    return "case" + std::to_string(p.index);
}

class LayerChanges : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

// Enemies pass through the ground; a box on Default rests on it until a case moves it.
TEST_P(LayerChanges, AreSeenByTheNextStep) {
    Physics::IgnoreLayerCollision(LayerMask::NameToLayer("Enemy"), LayerMask::NameToLayer("Ground"));
    floor("Ground");
    // At this height the box's lower face just touches the floor's top at y = 0, so it starts at
    // rest.
    GameObject* box = make("Box", {0, 0.5f, 0});
    box->AddComponent<BoxCollider>();
    box->AddComponent<Rigidbody>();
    GameObject* bystander = make("Bystander", {10, 0.5f, 0});
    bystander->AddComponent<BoxCollider>();
    bystander->AddComponent<Rigidbody>();
    run(10);
    ASSERT_NEAR(box->transform().position().y, 0.5f, 0.05f);
    GetParam().change(*box, *bystander);
    // 30 steps are 0.6 s, in which free fall covers about 1.8 units: from 0.5 to about -1.3, just
    // past the -1 tested below. With noticeably fewer steps a falling box would not get there.
    run(30);
    EXPECT_EQ(box->transform().position().y < -1, GetParam().fallsThrough);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayerChanges,
    ::testing::Values(
        LayerCase{"its object goes onto Enemy",
                  [](GameObject& box, GameObject&) {
                      box.setLayer(LayerMask::NameToLayer("Enemy"));
                  },
                  true},
        LayerCase{"onto Enemy after another object changed layer a step before",
                  [](GameObject& box, GameObject& other) {
                      other.setLayer(LayerMask::NameToLayer("Water"));
                      // This step deals with the bystander's change alone, so the box's own change
                      // comes later and has to be noticed separately.
                      other.world().Tick(kStep);
                      box.setLayer(LayerMask::NameToLayer("Enemy"));
                  },
                  true},
        LayerCase{"onto Enemy and back before the step",
                  [](GameObject& box, GameObject&) {
                      box.setLayer(LayerMask::NameToLayer("Enemy"));
                      // No step ran in between, so only the final layer counts and the box stays
                      // on the ground.
                      box.setLayer(LayerMask::NameToLayer("Default"));
                  },
                  false},
        LayerCase{"only another object changes layer",
                  [](GameObject&, GameObject& other) {
                      // The bystander may now fall, but the box must keep its contact with the
                      // ground.
                      other.setLayer(LayerMask::NameToLayer("Enemy"));
                  },
                  false}),
    layerCaseName);

}  // namespace
}  // namespace ew::test
