/*
 * Checks a pool that hands out copies of a template and takes them back, and a helper that resets
 * a transform under a new parent. The pool keeps a free list, an in-use list and an inactive
 * holder that parents the idle copies. GetObject takes from the front of the free list and
 * ReturnObject adds at its end, so the tests compare the order of the lists as well as their
 * content. Destroyed objects go only when the frame ends, so the world is ticked before references
 * are expected to be empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/PoolData.h"
#include "assets/TransformExtensions.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew::test {

/// Notes where its object was when it was created.
class PoolProbe : public Component {
    EW_COMPONENT(PoolProbe, Component)
public:
    Vec3 awakePosition;
    // Awake runs when the object first becomes active, so the noted position shows whether it was
    // already in place by then.
    void Awake() override { awakePosition = transform().position(); }
};

EW_REGISTER_COMPONENT(PoolProbe)

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kFrame = 1.0f / 60;

// Turns the references into plain pointers, so that ElementsAre can compare a list with the
// objects a test holds.
std::vector<GameObject*> raw(const std::vector<Ref<GameObject>>& list) {
    std::vector<GameObject*> out;
    for (const auto& r : list) out.push_back(r.get());
    return out;
}

void expectParkedAtOrigin(const GameObject& copy, const PoolData& pool) {
    EXPECT_EQ(copy.transform().parent(), &pool.holder->transform());
    EXPECT_EQ(copy.transform().localPosition(), Vec3::zero());
    EXPECT_EQ(copy.transform().localRotation(), Quat::identity());
    EXPECT_EQ(copy.transform().localScale(), Vec3::one());
    // The inactive holder is enough to keep a copy off, so the state in the hierarchy is checked
    // and not the copy's own flag.
    EXPECT_FALSE(copy.activeInHierarchy());
}

class PoolDataTest : public ::testing::Test {
protected:
    PoolDataTest() {
        // A template that is not at the origin: copies must still be parked at it.
        arrow->transform().setLocalPosition({3, 4, 5});
        // Scale and rotation differ from the defaults too, so a copy that keeps any part of the
        // template's transform fails the parking checks.
        arrow->transform().setLocalScale({2, 2, 2});
        arrow->transform().setLocalEulerAngles({0, 90, 0});
    }

    /// A pool of `n` copies with `taken` of them handed out, in order.
    std::vector<GameObject*> start(int n, int taken) {
        pool.Initialize(*arrow, n);
        std::vector<GameObject*> out;
        // Keep `taken` within `n`: beyond that the default settings recycle, and the same copy
        // would appear twice in the result.
        for (int i = 0; i < taken; ++i) out.push_back(pool.GetObject());
        return out;
    }

    // The order of these members matters: the template is created in the world, so the world has
    // to be constructed first and destroyed last.
    World world;
    GameObject* arrow = world.CreateTemplate("Arrow");
    PoolData pool;
};

TEST_F(PoolDataTest, InitializeMakesAtLeastOneParkedIdleCopy) {
    // Amounts of -1 and 0 are raised to one copy, while 1 and 4 are taken as they are.
    const std::pair<int, std::size_t> rows[] = {{-1, 1}, {0, 1}, {1, 1}, {4, 4}};
    for (auto [amount, copies] : rows) {
        SCOPED_TRACE("amount " + std::to_string(amount));
        PoolData p;
        p.Initialize(*arrow, amount);
        ASSERT_TRUE(p.holder);
        EXPECT_EQ(p.holder->name, "Arrow_Pool");
        EXPECT_EQ(p.holder->transform().parent(), nullptr);
        EXPECT_EQ(p.holder->transform().position(), Vec3::zero());
        EXPECT_FALSE(p.holder->activeSelf());
        EXPECT_THAT(p.inUseObjects, IsEmpty());
        ASSERT_EQ(p.freeObjects.size(), copies);
        EXPECT_EQ(p.holder->transform().childCount(), static_cast<int>(copies));
        for (const auto& copy : p.freeObjects) {
            ASSERT_TRUE(copy);
            // The template must not be in its own pool, since Destroy removes every object the
            // pool holds.
            EXPECT_NE(copy.get(), arrow);
            EXPECT_EQ(copy->name, "Arrow");
            expectParkedAtOrigin(*copy, p);
        }
    }
}

TEST_F(PoolDataTest, ExhaustedPoolGrowsRecyclesItsOldestOrGivesNothing) {
    enum class Outcome { Grow, Recycle, Nothing };
    struct Row {
        const char* what;
        bool allowNew, forceReturn;
        Outcome outcome;
    };
    const Row rows[] = {
        {"recycle", false, true, Outcome::Recycle},
        {"grow", true, false, Outcome::Grow},
        {"grow before recycling", true, true, Outcome::Grow},
        {"neither", false, false, Outcome::Nothing},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        PoolData p;
        // Both flags are set in every row, so the pool's defaults play no part here.
        p.allowNew = r.allowNew;
        p.forceReturn = r.forceReturn;
        p.Initialize(*arrow, 3);
        GameObject* a = p.GetObject();
        GameObject* b = p.GetObject();
        GameObject* c = p.GetObject();
        ASSERT_TRUE(a && b && c);
        // All three copies are out, so this call finds the free list empty and the two flags
        // decide what happens.
        GameObject* fourth = p.GetObject();
        EXPECT_THAT(p.freeObjects, IsEmpty());
        switch (r.outcome) {
            case Outcome::Recycle:
                EXPECT_EQ(fourth, a);
                // The in-use list runs from oldest to newest. Recycling takes a from the front and
                // puts it at the end, so b would be the next to go.
                EXPECT_THAT(raw(p.inUseObjects), ElementsAre(b, c, a));
                EXPECT_TRUE(a->activeInHierarchy());
                EXPECT_EQ(a->transform().parent(), nullptr);
                break;
            case Outcome::Grow:
                ASSERT_NE(fourth, nullptr);
                EXPECT_NE(fourth, a);
                EXPECT_NE(fourth, b);
                EXPECT_NE(fourth, c);
                EXPECT_EQ(fourth->name, "Arrow");
                EXPECT_THAT(raw(p.inUseObjects), ElementsAre(a, b, c, fourth));
                EXPECT_TRUE(fourth->activeInHierarchy());
                break;
            case Outcome::Nothing:
                EXPECT_EQ(fourth, nullptr);
                EXPECT_THAT(raw(p.inUseObjects), ElementsAre(a, b, c));
                break;
        }
    }
}

TEST_F(PoolDataTest, HandedOutCopyIsActiveAtTheRootWhereTheHolderIs) {
    GameObject* copy = start(2, 1)[0];
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().parent(), nullptr);
    EXPECT_TRUE(copy->activeInHierarchy());
    // The holder stands at the world's origin, so a copy parked there with reset local values has
    // the same values in world space once it leaves.
    EXPECT_EQ(copy->transform().position(), Vec3::zero());
    EXPECT_EQ(copy->transform().rotation(), Quat::identity());
    EXPECT_EQ(copy->transform().lossyScale(), Vec3::one());
    EXPECT_EQ(pool.holder->transform().childCount(), 1);
}

TEST_F(PoolDataTest, ReturnedCopyIsParkedInactiveAtTheEndOfTheFreeList) {
    auto out = start(3, 2);
    GameObject* a = out[0];
    GameObject* b = out[1];
    GameObject* idle = pool.freeObjects.front().get();
    GameObject* quiver = world.CreateGameObject("quiver");
    quiver->transform().setPosition({9, 0, 0});
    // Parent, position, rotation and scale are all changed, so the return has to undo each of them
    // and not just switch the copy off.
    a->transform().SetParent(&quiver->transform());
    a->transform().setLocalPosition({1, 2, 3});
    a->transform().setLocalEulerAngles({10, 20, 30});
    a->transform().setLocalScale({2, 2, 2});

    pool.ReturnObject(a);
    expectParkedAtOrigin(*a, pool);
    // The copy's own flag is off as well, so taking it out of the holder would not be enough to
    // make it active again.
    EXPECT_FALSE(a->activeSelf());
    EXPECT_THAT(raw(pool.freeObjects), ElementsAre(idle, a));
    EXPECT_THAT(raw(pool.inUseObjects), ElementsAre(b));

    // The copy is no longer in use, so there is nothing to move. A second entry in the free list
    // would let two callers get the same object.
    pool.ReturnObject(a);
    EXPECT_THAT(raw(pool.freeObjects), ElementsAre(idle, a)) << "a second return changes nothing";

    EXPECT_EQ(pool.GetObject(), idle) << "handed out from the front";
    EXPECT_EQ(pool.GetObject(), a);
    EXPECT_TRUE(a->activeInHierarchy()) << "a returned copy is switched on again";
}

TEST_F(PoolDataTest, DestroyReturnsHandedOutCopiesNewestFirstThenRemovesEveryCopy) {
    auto out = start(3, 2);
    GameObject* idle = pool.freeObjects.front().get();
    // These references turn empty once their objects are gone, whereas plain pointers would dangle
    // after the tick below.
    Ref<GameObject> holder = pool.holder;
    std::vector<Ref<GameObject>> copies{out[0], out[1], idle};

    pool.Destroy();
    EXPECT_THAT(pool.inUseObjects, IsEmpty());
    // The in-use list is emptied from its back, so out[1] joins the free list before out[0], both
    // behind the copy that was never taken.
    EXPECT_THAT(raw(pool.freeObjects), ElementsAre(idle, out[1], out[0]));
    for (GameObject* o : out) EXPECT_EQ(o->transform().parent(), &holder->transform());

    // Until this tick the destroyed objects still exist, which is why their parents could be read
    // just above.
    world.Tick(kFrame);
    EXPECT_FALSE(holder);
    for (const auto& c : copies) EXPECT_FALSE(c);
    // The template still exists but is not among the world's objects, so the list is empty.
    EXPECT_THAT(world.objects(), IsEmpty());
}

TEST_F(PoolDataTest, CopiesDestroyedElsewhereAreSkipped) {
    auto out = start(4, 1);
    GameObject* first = out[0];  // also the source of further copies
    Ref<GameObject> second = pool.freeObjects[0];
    Ref<GameObject> third = pool.freeObjects[1];
    Ref<GameObject> fourth = pool.freeObjects[2];
    // Three of the four copies are lost in different ways: first while in use, second while free,
    // and third only marked, as no frame has ended since. GetObject has to pass over them and
    // reach fourth.
    world.Destroy(first);
    world.Destroy(second.get());
    world.Tick(kFrame);
    world.Destroy(third.get());  // still there until the frame ends

    EXPECT_EQ(pool.GetObject(), fourth.get());
    // The free list has run out and first is gone from the in-use side, so recycling comes back to
    // fourth.
    EXPECT_EQ(pool.GetObject(), fourth.get()) << "the only live copy is recycled";
    pool.allowNew = true;
    pool.forceReturn = false;
    EXPECT_EQ(pool.GetObject(), nullptr) << "its source is gone, so the pool cannot grow";

    // Returning null must do nothing, and Destroy has to get through lists that may hold dead
    // references and still remove fourth.
    pool.ReturnObject(nullptr);
    pool.Destroy();
    world.Tick(kFrame);
    EXPECT_FALSE(fourth);
}

TEST(PoolDataParking, ResetToParentPutsTheTransformAtItsNewParentsOrigin) {
    World world;
    GameObject* hand = world.CreateGameObject("hand");
    hand->transform().setPosition({1, 2, 3});
    hand->transform().setLocalEulerAngles({0, 45, 0});
    hand->transform().setLocalScale({2, 2, 2});
    GameObject* bag = world.CreateGameObject("bag");
    // Under an inactive parent the stone has not been awakened yet, so its move to the active hand
    // is what first triggers Awake.
    bag->SetActive(false);
    GameObject* stone = world.CreateGameObject("stone", &bag->transform());
    auto* probe = stone->AddComponent<PoolProbe>();
    stone->transform().setLocalPosition({5, 5, 5});
    stone->transform().setLocalScale({3, 1, 1});

    TransformExtensions::ResetToParent(stone->transform(), &hand->transform());
    EXPECT_EQ(stone->transform().parent(), &hand->transform());
    EXPECT_EQ(stone->transform().localPosition(), Vec3::zero());
    EXPECT_EQ(stone->transform().localRotation(), Quat::identity());
    EXPECT_EQ(stone->transform().localScale(), Vec3::one());
    // This is the hand's own position, so the stone's old offset of (5, 5, 5) was already cleared
    // when Awake ran.
    EXPECT_EQ(probe->awakePosition, Vec3(1, 2, 3))
        << "created when the move activated it, in place";

    // A null parent means the root, where local and world values are the same.
    TransformExtensions::ResetToParent(stone->transform(), nullptr);
    EXPECT_EQ(stone->transform().parent(), nullptr);
    EXPECT_EQ(stone->transform().position(), Vec3::zero());
    EXPECT_EQ(stone->transform().lossyScale(), Vec3::one());
}

}  // namespace
}  // namespace ew::test
