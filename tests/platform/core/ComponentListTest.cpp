/*
 * Tests a list that keeps components in order of addition and lets them be added or removed while
 * it is being walked. The fixture makes each recorder on a named object of its own, and walk
 * returns those names in the order visited. Plain iteration shows the list's raw entries,
 * including empty ones, while forEach and size deal only with live components.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "Recorder.h"
#include "platform/core/ComponentList.h"

namespace ew::test {
namespace {

using ::testing::ElementsAre;

class ComponentListTest : public ::testing::Test {
protected:
    Recorder* make(const char* name) { return world.CreateGameObject(name)->AddComponent<Recorder>(); }
    std::vector<std::string> walk() {
        std::vector<std::string> names;
        list.forEach([&](Recorder& r) { names.push_back(r.gameObject().name); });
        return names;
    }
    // The list is declared last, so it is destroyed first, while the world and its components
    // still exist.
    World world;
    ComponentList<Recorder> list;
};

TEST_F(ComponentListTest, KeepsTheOrderOfAdditionAndRefusesDuplicates) {
    Recorder* a = make("a");
    Recorder* b = make("b");
    Recorder* c = make("c");
    EXPECT_TRUE(list.add(a));
    EXPECT_TRUE(list.add(b));
    EXPECT_TRUE(list.add(c));
    EXPECT_FALSE(list.add(a)) << "already in: keeps its place";
    EXPECT_TRUE(list.remove(b));
    EXPECT_FALSE(list.remove(b));
    EXPECT_FALSE(list.contains(b));
    EXPECT_TRUE(list.add(b)) << "back in, now last";
    EXPECT_THAT(walk(), ElementsAre("a", "c", "b"));
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(ComponentListTest, AWalkSurvivesRemovalsAndLeavesAdditionsForTheNext) {
    Recorder* a = make("a");
    Recorder* b = make("b");
    Recorder* c = make("c");
    Recorder* d = make("d");
    for (Recorder* r : {a, b, c}) list.add(r);
    std::vector<std::string> seen;
    list.forEach([&](Recorder& r) {
        seen.push_back(r.gameObject().name);
        // The changes are made during the first visit, with b and c still ahead, so one walk shows
        // both the skip and the wait.
        if (&r == a) {
            list.remove(b);  // later in the walk: skipped
            list.remove(a);  // itself
            list.add(d);     // waits for the next walk
        }
    });
    EXPECT_THAT(seen, ElementsAre("a", "c"));
    EXPECT_THAT(walk(), ElementsAre("c", "d"));
}

TEST_F(ComponentListTest, ComponentsDestroyedWithoutLeavingAreSkippedAndForgotten) {
    Recorder* a = make("a");
    Recorder* b = make("b");
    list.add(a);
    list.add(b);
    world.Destroy(&a->gameObject());
    // The destruction takes effect in this tick, and a must not be used after it. Nobody called
    // remove, so the list has to notice by itself.
    world.Tick(1.0f / 60);
    EXPECT_THAT(walk(), ElementsAre("b"));
    list.compact();
    std::size_t entries = 0;
    for (const Ref<Recorder>& r : list) entries += r ? 1 : 0;
    EXPECT_EQ(entries, 1u);
    // A new component in the slot the dead one had is a different entry.
    Recorder* c = make("c");
    // Must not be refused as a duplicate of the dead entry, even if it reuses the same slot.
    EXPECT_TRUE(list.add(c));
    EXPECT_THAT(walk(), ElementsAre("b", "c"));
}

TEST_F(ComponentListTest, ManyRemovalsCloseTheirHolesOutsideAWalk) {
    std::vector<Recorder*> all;
    for (int i = 0; i < 1000; ++i) {
        all.push_back(make("r"));
        list.add(all.back());
    }
    for (int i = 0; i < 1000; ++i) {
        // Keeps every fourth entry: 750 go and 250 stay.
        if (i % 4 != 0) list.remove(all[static_cast<std::size_t>(i)]);
    }
    std::size_t slots = 0;
    for (const Ref<Recorder>& r : list) slots += 1 + (r ? 0 : 0);
    // Counts raw entries, empty ones included. Fewer than 1000 means that remove closed some holes
    // itself, as compact is not called here.
    EXPECT_LT(slots, 1000u) << "holes are dropped as they pile up";
    EXPECT_EQ(list.size(), 250u);
    int walked = 0;
    list.forEach([&](Recorder&) { ++walked; });
    EXPECT_EQ(walked, 250);
}

}  // namespace
}  // namespace ew::test
