/*
 * Checks the world values a transform keeps against values worked out anew from the local ones,
 * after many kinds of change. A rig of small hierarchies is built for a test, a change is applied
 * to it, and expectAll compares each transform in it. The changes are a parameter list run by two
 * tests that differ in what was read beforehand, since reading is what brings kept values up to
 * date. A second parameter list covers the changed flags, which must reach everything below a move
 * even where a transform is already stale.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace ew::test {
namespace {

/// The world matrix worked out from the local values alone, leaf first, so that
/// it shares nothing with what the transform keeps.
Mat4 fromScratch(const Transform& t) {
    Mat4 m = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    // Parents multiply from the left, so walking up from the leaf leaves the root's matrix
    // outermost.
    for (const Transform* p = t.parent(); p; p = p->parent())
        m = Mat4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    return m;
}

Quat rotationFromScratch(const Transform& t) {
    Quat q = t.localRotation();
    for (const Transform* p = t.parent(); p; p = p->parent()) q = p->localRotation() * q;
    return q;
}

Vec3 scaleFromScratch(const Transform& t) {
    Vec3 s = t.localScale();
    // Multiplied component by component with the rotations left out, so below a turned and
    // unevenly scaled parent this is not the scale held in the matrix.
    for (const Transform* p = t.parent(); p; p = p->parent()) s = Vec3::Scale(p->localScale(), s);
    return s;
}

void expectNear(const Vec3& a, const Vec3& b, const std::string& what) {
    EXPECT_NEAR((a - b).magnitude(), 0, 2e-3f) << what;
}

/// Every world value of `t` agrees with the one worked out from scratch.
void expectWorldValuesOf(const Transform& t) {
    const std::string name = t.gameObject().name;
    const Mat4 want = fromScratch(t);
    const Mat4 got = t.localToWorldMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], 2e-3f) << name << " m" << i;
    expectNear(t.position(), want.GetPosition(), name + " position");
    // A quaternion and its negative are the same rotation, so the sign of the dot product must not
    // count.
    EXPECT_GT(std::abs(Quat::Dot(t.rotation(), rotationFromScratch(t))), 1 - 1e-5f)
        << name << " rotation";
    expectNear(t.lossyScale(), scaleFromScratch(t), name + " lossyScale");
    const Vec3 probe(0.5f, -2, 3);
    expectNear(t.TransformPoint(probe), want.MultiplyPoint3x4(probe), name + " TransformPoint");
    // Going back from world to local only works while no scale in the rig is zero; a new change
    // must keep to that.
    expectNear(t.InverseTransformPoint(want.MultiplyPoint3x4(probe)), probe,
               name + " InverseTransformPoint");
    expectNear(t.forward(), rotationFromScratch(t) * Vec3::forward(), name + " forward");
}

/// A shoulder with an arm, a hand and a finger, a second root, and a chain of 64.
struct Rig {
    // Owns the objects behind the pointers below, so they are valid only as long as the rig.
    World world;
    Transform* shoulder;
    Transform* arm;
    Transform* hand;
    Transform* finger;
    Transform* other;
    std::vector<Transform*> chain;

    Rig() {
        auto make = [&](const char* name, Transform* parent, const Vec3& at) {
            Transform& t = world.CreateGameObject(name, parent)->transform();
            t.setLocalPosition(at);
            return &t;
        };
        shoulder = make("shoulder", nullptr, {1, 2, 3});
        arm = make("arm", shoulder, {0, 0, 2});
        hand = make("hand", arm, {0, 1, 1});
        finger = make("finger", hand, {0.2f, 0, 0.3f});
        other = make("other", nullptr, {-4, 0, 1});
        other->setLocalRotation(Quat::Euler(0, 90, 0));
        other->setLocalScale({2, 2, 2});
        Transform* link = nullptr;
        // The first link gets a null parent and is a root of its own; each later one hangs from
        // the link before it, 64 levels deep.
        for (int i = 0; i < 64; ++i) {
            link = make("link", link, {0, 0.5f, 0.25f});
            link->setLocalRotation(Quat::Euler(1, 2, 3));
            chain.push_back(link);
        }
    }

    std::vector<Transform*> all() const {
        std::vector<Transform*> out{shoulder, arm, hand, finger, other};
        out.insert(out.end(), chain.begin(), chain.end());
        return out;
    }

    void expectAll() const {
        for (const Transform* t : all()) expectWorldValuesOf(*t);
    }
};

struct Change {
    // Also becomes the end of the test's name, so it must be unique in the list and made of
    // letters, digits or underscores.
    const char* name;
    std::function<void(Rig&)> apply;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const Change& c, std::ostream* os) {
    *os << c.name;
}

class WorldValues : public ::testing::TestWithParam<Change> {};

// Each change is made twice: once after every world value was read (so each is
// kept), once straight after a first change that nothing read.
TEST_P(WorldValues, FollowEveryChangeAtOnce) {
    Rig rig;
    rig.expectAll();
    GetParam().apply(rig);
    rig.expectAll();
    GetParam().apply(rig);
    GetParam().apply(rig);
    rig.expectAll();
}

// The rotation, the position and the matrix are kept apart: reading one of them
// before a change (which brings only that one up to date, and the ancestors' with
// it) must not leave another stale value behind once something moves.
TEST_P(WorldValues, FollowEveryChangeWhenOnlyOneKindWasRead) {
    const std::function<void(const Transform&)> reads[] = {
        [](const Transform& t) { (void)t.rotation(); },
        [](const Transform& t) { (void)t.position(); },
        [](const Transform& t) { (void)t.lossyScale(); },
        [](const Transform& t) { (void)t.localToWorldMatrix(); },
    };
    for (std::size_t i = 0; i < std::size(reads); ++i) {
        SCOPED_TRACE("read kind " + std::to_string(i));
        // A new rig for each kind, because expectAll reads every kind and would hide a value left
        // stale by the kind before.
        Rig rig;
        for (const Transform* t : rig.all()) reads[i](*t);
        GetParam().apply(rig);
        // Renews this one kind again while the others stay untouched since the first change. The
        // second change must still mark those, although this kind alone looks up to date.
        for (const Transform* t : rig.all()) reads[i](*t);
        GetParam().apply(rig);
        rig.expectAll();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transform, WorldValues,
    ::testing::Values(
        Change{"ParentMoves", [](Rig& r) { r.shoulder->Translate({1, 0, -2}); }},
        Change{"ParentTurns", [](Rig& r) { r.arm->Rotate({10, 20, 30}); }},
        Change{"ParentScalesUnevenly",
               [](Rig& r) { r.arm->setLocalScale(r.arm->localScale() * 1.5f + Vec3(0, 1, 0)); }},
        Change{"WorldSetterOnAChild",
               [](Rig& r) {
                   // Leaves the hand's ancestors stale, so the world setters below must bring them
                   // up to date before they turn a world value into a local one.
                   r.shoulder->Rotate({0, 45, 0});
                   r.hand->setPosition(r.hand->position() + Vec3(0, 0, 1));
                   r.hand->setRotation(Quat::Euler(0, 30, 0));
               }},
        Change{"ReparentKeepingTheWorldPlace",
               [](Rig& r) {
                   // Switches between two parents because the change is applied up to three times
                   // to one rig: arm to other, back to arm, then to other again. The other root is
                   // turned by 90 degrees and scaled by 2, so the local values have to be
                   // rewritten to hold the place.
                   r.hand->SetParent(r.hand->parent() == r.other ? r.arm : r.other, true);
               }},
        Change{"ReparentKeepingTheLocalValues",
               [](Rig& r) {
                   // Here the local values stay and the world values of the hand and the finger
                   // change with the new parent, though no local setter was called.
                   r.hand->SetParent(r.hand->parent() == r.other ? r.arm : r.other, false);
               }},
        Change{"DetachToTheRoot",
               [](Rig& r) {
                   // The first application makes the arm a root, so the shoulder's move below must
                   // not reach it; the second hangs it back, and then the move must.
                   r.arm->SetParent(r.arm->parent() ? nullptr : r.shoulder);
                   r.shoulder->Translate({0, 1, 0});
               }},
        Change{"DeepChainRootAndMiddleMove",
               [](Rig& r) {
                   // Links from 40 down depend on both changes, and the second one lands on a
                   // transform the first has already made stale.
                   r.chain.front()->Rotate({0, 5, 0});
                   r.chain[40]->setLocalPosition({0, 1, 0});
               }},
        Change{"LeafMovesParentFollows",
               [](Rig& r) {
                   // The finger is stale from its own turn before the shoulder moves, so the move
                   // has to work through a subtree that is partly stale already.
                   r.finger->setLocalRotation(Quat::Euler(0, 0, 15));
                   r.shoulder->setLocalPosition(r.shoulder->localPosition() + Vec3(3, 0, 0));
               }},
        Change{"LookAtAndRotateAround",
               [](Rig& r) {
                   r.arm->LookAt({10, 0, 10});
                   r.hand->RotateAround({0, 0, 0}, Vec3::up(), 30);
               }}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.name); });

TEST(Transform, AnInstantiatedCopyUnderAParentIsPlacedFromTheStart) {
    Rig rig;
    // Brings the arm's kept values up to date before it is copied. They are wrong for the copy,
    // whose new parent is turned and scaled, so taking them over would fail below.
    rig.expectAll();
    GameObject* copy = rig.world.Instantiate(rig.arm->gameObject(), rig.other, false);
    // Follows the first child down from arm to hand to finger, and ends when GetChild(0) gives
    // null.
    for (Transform* t = &copy->transform(); t; t = t->GetChild(0)) expectWorldValuesOf(*t);
    copy->transform().Translate({0, 0, 1});
    for (Transform* t = &copy->transform(); t; t = t->GetChild(0)) expectWorldValuesOf(*t);
}

TEST(Transform, MovingOrTurningByZeroChangesNothing) {
    Rig rig;
    for (Transform* t : rig.all()) t->setHasChanged(false);
    // The count is static, shared by all transforms, so only its difference is compared.
    const std::uint64_t before = Transform::changeCount();
    rig.arm->Translate(Vec3::zero());
    rig.arm->Translate(Vec3::zero(), true);
    rig.arm->Rotate(Vec3::zero());
    rig.arm->Rotate(Vec3::zero(), true);
    EXPECT_EQ(Transform::changeCount(), before);
    for (const Transform* t : rig.all()) EXPECT_FALSE(t->hasChanged()) << t->gameObject().name;
    rig.arm->Translate({0, 0, 1e-3f});
    EXPECT_GT(Transform::changeCount(), before);
    // Only the arm was moved; the flag reaches the finger two levels below.
    EXPECT_TRUE(rig.finger->hasChanged());
}

/// Which of shoulder, arm, hand, finger a mirror (physics) clears before the moves, which
/// move, whether world values are read in between, and which must be flagged after.
struct Flags {
    const char* name;
    std::vector<int> cleared;  // 0 shoulder … 3 finger
    std::vector<int> moved;    // in order
    bool readBetween;
    std::vector<bool> flagged;
};

void PrintTo(const Flags& f, std::ostream* os) {
    *os << f.name;
}

class ChangedFlags : public ::testing::TestWithParam<Flags> {};

TEST_P(ChangedFlags, ReachEveryTransformBelowAMove) {
    const Flags& f = GetParam();
    Rig rig;
    Transform* limb[] = {rig.shoulder, rig.arm, rig.hand, rig.finger};
    for (Transform* t : limb) t->setHasChanged(false);
    // Clearing a flag afterwards does not bring values up to date. A cleared transform is thus
    // stale but not flagged, and a move that stopped at stale transforms would fail to flag it
    // again.
    rig.arm->setLocalPosition({0, 0, 3});  // everything from the arm down is stale and flagged
    for (int i : f.cleared) limb[i]->setHasChanged(false);
    for (int i : f.moved) {
        limb[i]->Rotate({0, 10, 0});
        // Brings the finger and its ancestors up to date, so the next move starts from fresh
        // values instead of stale ones.
        if (f.readBetween) (void)rig.finger->position();
    }
    // Flags go down and not up: in ArmClearedHandMoves the arm stays unflagged while the hand and
    // the finger are flagged.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(limb[i]->hasChanged(), f.flagged[static_cast<std::size_t>(i)]) << i;
    rig.expectAll();
}

INSTANTIATE_TEST_SUITE_P(
    Transform, ChangedFlags,
    ::testing::Values(
        Flags{"NothingClearedArmMoves", {}, {1}, false, {false, true, true, true}},
        Flags{"FingerClearedArmMovesAgain", {3}, {1}, false, {false, true, true, true}},
        Flags{"HandClearedShoulderMoves", {2}, {0}, false, {true, true, true, true}},
        Flags{"ArmClearedHandMoves", {1}, {2}, false, {false, false, true, true}},
        Flags{"AllClearedMovesTopDown", {1, 2, 3}, {1, 2, 3}, false, {false, true, true, true}},
        Flags{"AllClearedMovesBottomUp", {1, 2, 3}, {3, 2, 1}, true, {false, true, true, true}},
        Flags{"FingerClearedReadThenArmMoves", {3}, {1, 1}, true, {false, true, true, true}}),
    [](const ::testing::TestParamInfo<Flags>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace ew::test
