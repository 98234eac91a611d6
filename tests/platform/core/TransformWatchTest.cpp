#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace ew::test {
namespace {

long countOf(const std::vector<Transform*>& list, const Transform* t) {
    return std::count(list.begin(), list.end(), t);
}

/// A body, its neck and head, and a loose stone; every flag cleared, the head and the stone
/// watched (the body is not).
struct Watched {
    std::vector<Transform*> list;  // outlives the world: its transforms take themselves out
    World world;
    Transform* body;
    Transform* neck;
    Transform* head;
    Transform* stone;

    Watched() {
        body = &world.CreateGameObject("body")->transform();
        neck = &world.CreateGameObject("neck", body)->transform();
        head = &world.CreateGameObject("head", neck)->transform();
        stone = &world.CreateGameObject("stone")->transform();
        for (Transform* t : {body, neck, head, stone}) t->setHasChanged(false);
        head->watchChanges(&list);
        stone->watchChanges(&list);
    }
};

TEST(TransformWatch, ListsAWatchedTransformOnceWhenItIsFlagged) {
    Watched w;
    EXPECT_TRUE(w.list.empty()) << "nothing flagged yet";
    w.head->setLocalPosition({0, 1, 0});
    w.head->setLocalPosition({0, 2, 0});
    EXPECT_EQ(w.list, std::vector<Transform*>{w.head});
    // An ancestor's move reaches it; a transform nobody watches is never listed.
    w.stone->setHasChanged(false);
    w.body->setLocalPosition({5, 0, 0});
    EXPECT_EQ(countOf(w.list, w.head), 1);
    EXPECT_EQ(countOf(w.list, w.neck), 0);
    EXPECT_EQ(countOf(w.list, w.body), 0);
}

TEST(TransformWatch, AMoveBelowAnAlreadyFlaggedAncestorListsItAgainOnceCleared) {
    Watched w;
    w.body->setLocalPosition({1, 0, 0});  // the whole limb flagged and stale
    ASSERT_EQ(w.list, std::vector<Transform*>{w.head});
    // The mirror takes the head in and clears it; the body is still flagged but must not
    // stop the next move short of the head.
    w.head->setHasChanged(false);
    Transform::pruneChanged(w.list);
    EXPECT_TRUE(w.list.empty());
    w.body->setLocalPosition({2, 0, 0});
    EXPECT_EQ(w.list, std::vector<Transform*>{w.head});
    EXPECT_TRUE(w.head->hasChanged());
}

TEST(TransformWatch, ATransformFlaggedBeforeItWasWatchedIsListedAtOnce) {
    std::vector<Transform*> list;
    World world;
    Transform& fresh = world.CreateGameObject("fresh")->transform();  // flagged from creation
    Transform& quiet = world.CreateGameObject("quiet")->transform();
    quiet.setHasChanged(false);
    fresh.watchChanges(&list);
    quiet.watchChanges(&list);
    EXPECT_EQ(list, std::vector<Transform*>{&fresh});
    fresh.watchChanges(&list);  // watching again lists nothing twice
    EXPECT_EQ(list.size(), 1u);
    fresh.watchChanges(nullptr);
    EXPECT_TRUE(list.empty()) << "no longer watched: taken out";
    fresh.setLocalPosition({1, 1, 1});
    EXPECT_TRUE(list.empty());
}

TEST(TransformWatch, SettingTheFlagByHandListsIt) {
    Watched w;
    w.stone->setHasChanged(true);
    EXPECT_EQ(w.list, std::vector<Transform*>{w.stone});
}

TEST(TransformWatch, ReparentingListsTheMovedSubtree) {
    Watched w;
    // The neck (with the head) goes onto the stone: it moves though nobody set a value.
    w.neck->SetParent(w.stone, false);
    EXPECT_EQ(countOf(w.list, w.head), 1);
    EXPECT_EQ(countOf(w.list, w.stone), 0) << "the new parent did not move";
}

TEST(TransformWatch, PruningKeepsOnlyTheFlaggedAndTheirNextFlagListsTheOthersAgain) {
    Watched w;
    w.head->setLocalPosition({0, 1, 0});
    w.stone->setLocalPosition({3, 0, 0});
    w.head->setHasChanged(false);
    Transform::pruneChanged(w.list);
    EXPECT_EQ(w.list, std::vector<Transform*>{w.stone});
    w.stone->setLocalPosition({4, 0, 0});
    EXPECT_EQ(w.list, std::vector<Transform*>{w.stone}) << "still listed: not twice";
    w.head->setLocalPosition({0, 2, 0});
    EXPECT_EQ(w.list, (std::vector<Transform*>{w.stone, w.head}));
    // A removal from the middle keeps every other entry findable.
    w.stone->watchChanges(nullptr);
    EXPECT_EQ(w.list, std::vector<Transform*>{w.head});
    w.stone->watchChanges(&w.list);
    EXPECT_EQ(w.list, (std::vector<Transform*>{w.head, w.stone}));
}

TEST(TransformWatch, ADestroyedTransformLeavesTheList) {
    std::vector<Transform*> list;
    World world;
    GameObject* a = world.CreateGameObject("a");
    GameObject* b = world.CreateGameObject("b");
    GameObject* c = world.CreateGameObject("c");
    for (GameObject* o : {a, b, c}) o->transform().watchChanges(&list);
    ASSERT_EQ(list.size(), 3u);
    world.DestroyImmediate(a);
    (void)world.objects();  // the memory goes now
    EXPECT_EQ(list, (std::vector<Transform*>{&c->transform(), &b->transform()}));
    world.DestroyImmediate(c);
    (void)world.objects();
    EXPECT_EQ(list, std::vector<Transform*>{&b->transform()});
    Transform::pruneChanged(list);  // reads every entry: a dangling one would be caught here
    EXPECT_EQ(list.size(), 1u);
}

// Whatever happens to a hierarchy, every watched transform that is flagged is in the list
// exactly once, and a prune leaves exactly those.
TEST(TransformWatch, EveryFlaggedWatchedTransformIsListedOnceThroughAnySequenceOfChanges) {
    std::vector<Transform*> list;
    World world;
    std::vector<Transform*> all;
    for (int i = 0; i < 12; ++i) {
        Transform* parent = i < 3 ? nullptr : all[static_cast<std::size_t>((i * 7) % i)];
        all.push_back(&world.CreateGameObject("t" + std::to_string(i), parent)->transform());
    }
    for (std::size_t i = 0; i < all.size(); i += 2) all[i]->watchChanges(&list);
    auto watched = [&](const Transform* t) {
        return (std::find(all.begin(), all.end(), t) - all.begin()) % 2 == 0;
    };
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 2000; ++round) {
        Transform* t = all[next(static_cast<std::uint32_t>(all.size()))];
        Transform* u = all[next(static_cast<std::uint32_t>(all.size()))];
        const std::uint32_t op = next(8);
        std::string what;
        switch (op) {
            case 0: t->setLocalPosition({float(round), 0, 0}); what = "move"; break;
            case 1: t->setLocalRotation(Quat::Euler(0, float(round), 0)); what = "turn"; break;
            case 2: t->setHasChanged(false); what = "clear"; break;
            case 3: t->setHasChanged(true); what = "flag"; break;
            case 4: (void)t->position(); (void)t->rotation(); what = "read"; break;
            case 5:
                if (!u->IsChildOf(t)) t->SetParent(next(3) == 0 ? nullptr : u, next(2) == 0);
                what = "reparent";
                break;
            case 6: Transform::pruneChanged(list); what = "prune"; break;
            default:
                // A mirror's pass: take in every listed transform, clear it, prune.
                for (Transform* l : list) l->setHasChanged(false);
                Transform::pruneChanged(list);
                what = "mirror";
                break;
        }
        for (const Transform* x : all) {
            const long n = countOf(list, x);
            ASSERT_LE(n, 1) << "round " << round << " after " << what;
            const bool flagged = watched(x) && x->hasChanged();
            if (flagged || !watched(x)) {
                ASSERT_EQ(n, flagged ? 1 : 0) << "round " << round << " after " << what;
            }
            if (op == 6 || op == 7) {
                ASSERT_EQ(n == 1, flagged) << "round " << round << " after " << what;
            }
        }
    }
}

}  // namespace
}  // namespace ew::test
