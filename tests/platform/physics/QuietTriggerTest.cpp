#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/PhysicsScene.h"

namespace ew::test {
namespace {

// A walker with a lock-on sphere riding on it, standing on a floor beside a
// post and a second walker: the sphere overlaps the floor, the post and the
// neighbour's body. Nobody listens unless a case says so.
class QuietTriggers : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        floor();
        walker = dynamic<CapsuleCollider>("Walker", {0, 1, 0}, "Enemy");
        walker->constraints = RigidbodyConstraints::FreezeRotation;
        GameObject* lock = world().CreateGameObject("LockOn", &walker->transform());
        lock->setLayer(LayerMask::NameToLayer("Mate"));
        sphere = lock->AddComponent<SphereCollider>();
        sphere->radius = 1.5f;
        sphere->isTrigger = true;
        post = staticBox("Post", {1.2f, 1, 0}, {0.4f, 2, 0.4f});
        neighbour = dynamic<CapsuleCollider>("Neighbour", {-1.6f, 1, 0}, "Enemy");
        neighbour->constraints = RigidbodyConstraints::FreezeRotation;
    }

    std::size_t pairs() { return physics().scene().pairCount(*sphere); }

    Rigidbody* walker = nullptr;
    Rigidbody* neighbour = nullptr;
    SphereCollider* sphere = nullptr;
    BoxCollider* post = nullptr;
};

TEST_F(QuietTriggers, MakeNoPairsYetQueriesAskingForTriggersFindThem) {
    run(10);
    EXPECT_EQ(pairs(), 0u) << "a trigger nobody hears meets nothing in the narrowphase";
    const std::uint32_t mate = LayerMask::GetMask({"Mate"});
    RaycastHit hit;
    // The lock-on sweep, from beside the walker towards it.
    ASSERT_TRUE(Physics::BoxCast({0, 1, -20}, {3, 3, 10}, Quat::identity(), {0, 0, 1}, 100, mate,
                                 hit, QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider(), sphere);
    EXPECT_EQ(hit.transform(), &walker->transform());
    EXPECT_TRUE(Physics::Raycast({0, 1, -10}, {0, 0, 1}, 20, mate, hit));
    EXPECT_EQ(hit.collider(), sphere);
    EXPECT_FALSE(Physics::Raycast({0, 1, -10}, {0, 0, 1}, 20, mate, hit,
                                  QueryTriggerInteraction::Ignore));
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapBox({0, 1, 0}, {0.2f, 0.2f, 0.2f}, Quat::identity(), mate, found), 1);
    // Moved by code, it is found where it went at once.
    walker->transform().setPosition({30, 1, 0});
    EXPECT_TRUE(Physics::Raycast({30, 1, -10}, {0, 0, 1}, 20, mate, hit));
    EXPECT_EQ(hit.collider(), sphere);
    // Carried by its body, it is found where the last step left the body.
    walker->setVelocity({0, 0, 5});
    run(20);
    const Vec3 at = walker->transform().position();
    ASSERT_GT(at.z, 0.5f);
    ASSERT_TRUE(Physics::Raycast({at.x, at.y, at.z - 10}, {0, 0, 1}, 20, mate, hit));
    EXPECT_EQ(hit.collider(), sphere);
    EXPECT_NEAR(hit.distance, 10 - 1.5f, 0.05f);
    EXPECT_EQ(pairs(), 0u);
}

struct HearingCase {
    const char* what;
    const char* listener;  // the object given a listener, after the first steps
    std::vector<std::string> heard;  // what that listener is told
};

void PrintTo(const HearingCase& c, std::ostream* os) {
    *os << c.what;
}

class QuietTriggerHearing : public QuietTriggers,
                            public ::testing::WithParamInterface<HearingCase> {};

TEST_P(QuietTriggerHearing, AListenerAddedLaterIsToldOfWhatTheTriggerOverlaps) {
    run(10);
    ASSERT_EQ(pairs(), 0u);
    auto* log = world().Find(GetParam().listener)->AddComponent<ContactLog>();
    run(2);
    EXPECT_GT(pairs(), 0u);
    std::vector<std::string> triggers = log->triggers;
    std::sort(triggers.begin(), triggers.end());
    EXPECT_EQ(triggers, GetParam().heard);
    // Told once: the pairs carry on touching.
    run(10);
    EXPECT_EQ(log->triggers.size(), GetParam().heard.size());

    // The listener gone, the pairs go too.
    world().Destroy(log);
    run(2);
    EXPECT_EQ(pairs(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuietTriggerHearing,
    ::testing::Values(
        HearingCase{"on the trigger's object", "LockOn", {"Floor", "Neighbour", "Post"}},
        HearingCase{"on the body it rides on", "Walker", {"Floor", "Neighbour", "Post"}},
        HearingCase{"on a static collider it overlaps", "Post", {"LockOn"}},
        HearingCase{"on a body it overlaps", "Neighbour", {"LockOn"}}));

TEST_F(QuietTriggers, AListenerFromTheStartHearsTheFirstOverlapOnce) {
    auto* log = sphere->gameObject().AddComponent<ContactLog>();
    run(20);
    std::vector<std::string> triggers = log->triggers;
    std::sort(triggers.begin(), triggers.end());
    EXPECT_EQ(triggers, (std::vector<std::string>{"Floor", "Neighbour", "Post"}));
    // A listener coming and going elsewhere changes nothing for it.
    auto* other = post->gameObject().AddComponent<ContactLog>();
    run(2);
    world().Destroy(other);
    run(2);
    EXPECT_EQ(log->triggers.size(), 3u);
    EXPECT_GT(pairs(), 0u);
}

// Riders are put in place only for the queries that can reach them: wherever small or large
// moves took one, a query finds the sphere exactly where its transform says, and nothing where
// it was (where the broadphase may still have it).
TEST_F(QuietTriggers, AreFoundExactlyWhereTheyAreAfterEveryNudge) {
    const std::uint32_t mate = LayerMask::GetMask({"Mate"});
    struct Probe {
        float x;       // across the sphere (radius 1.5), from its centre
        bool inside;
    };
    const Probe probes[] = {{1.45f, true}, {-1.45f, true}, {1.55f, false}, {-1.55f, false}};
    const float nudges[] = {0.02f, 0.05f, 0.2f, 0.45f, 0.6f, 1.0f, 3.0f, -0.3f, -0.04f, -5.0f};
    walker->isKinematic = true;  // only code moves it
    run(3);
    std::vector<Collider*> found;
    for (float nudge : nudges) {
        // In code between steps, and again through the step (MovePosition).
        for (bool stepped : {false, true}) {
            const Vec3 was = sphere->transform().position();
            const Vec3 to = walker->transform().position() + Vec3(nudge, 0, 0);
            if (stepped) {
                walker->MovePosition(to);
                run(1);
            } else {
                walker->transform().setPosition(to);
            }
            if (std::fabs(nudge) > 1.6f) {
                // Asked first where it was, before anything near where it went.
                RaycastHit hit;
                EXPECT_FALSE(Physics::Raycast({was.x, was.y, was.z - 10}, {0, 0, 1}, 20, mate, hit,
                                              QueryTriggerInteraction::Collide))
                    << "nudge " << nudge << (stepped ? " stepped" : "");
            }
            const Vec3 at = sphere->transform().position();
            ASSERT_NEAR(at.x, to.x, 1e-4f);
            for (const Probe& p : probes) {
                SCOPED_TRACE("nudge " + std::to_string(nudge) + (stepped ? " stepped" : "") +
                             ", probe at " + std::to_string(p.x));
                RaycastHit hit;
                const bool ray = Physics::Raycast({at.x + p.x, at.y, at.z - 10}, {0, 0, 1}, 20,
                                                  mate, hit, QueryTriggerInteraction::Collide);
                EXPECT_EQ(ray, p.inside);
                if (ray) {
                    EXPECT_EQ(hit.collider(), sphere);
                }
                const int boxes = Physics::OverlapBox({at.x + p.x, at.y, at.z},
                                                      {0.01f, 0.01f, 0.01f}, Quat::identity(),
                                                      mate, found, QueryTriggerInteraction::Collide);
                EXPECT_EQ(boxes, p.inside ? 1 : 0);
            }
        }
    }
}

// Walked slowly into a listening post, out of it and back, the rider is heard each time it
// starts touching: the step puts it in place once it comes near a body someone hears.
TEST_F(QuietTriggers, AreHeardEachTimeTheyWalkIntoAListenerAgain) {
    auto* log = post->gameObject().AddComponent<ContactLog>();
    walker->isKinematic = true;
    walker->transform().setPosition({-6, 1, 0});
    run(2);
    ASSERT_TRUE(log->triggers.empty());
    // The sphere's edge meets the post's face (x 1.0) with the walker at x -0.5.
    auto walkTo = [&](float x) {
        const float from = walker->transform().position().x;
        const int steps = 60;
        for (int i = 1; i <= steps; ++i) {
            walker->MovePosition(Vec3(from + (x - from) * static_cast<float>(i) / steps, 1, 0));
            run(1);
        }
    };
    walkTo(0);
    EXPECT_EQ(log->triggers, (std::vector<std::string>{"LockOn"}));
    walkTo(-4);
    walkTo(0);
    EXPECT_EQ(log->triggers, (std::vector<std::string>{"LockOn", "LockOn"}));
}

// The sphere changing what it is: still found by the lock-on ray wherever it went.
TEST_F(QuietTriggers, StayFoundAsTheirBodyOrTriggerFlagComesAndGoes) {
    const std::uint32_t mate = LayerMask::GetMask({"Mate"});
    auto foundAt = [&](const Vec3& p) {
        RaycastHit hit;
        return Physics::Raycast({p.x, p.y, p.z - 10}, {0, 0, 1}, 20, mate, hit) &&
               hit.collider() == sphere;
    };
    run(5);
    ASSERT_TRUE(foundAt(walker->transform().position()));

    // No longer a trigger: a part of the walker's body, which then pushes the post.
    sphere->isTrigger = false;
    run(5);
    EXPECT_TRUE(foundAt(walker->transform().position()));
    EXPECT_EQ(sphere->attachedRigidbody(), walker);
    sphere->isTrigger = true;
    run(5);
    EXPECT_EQ(pairs(), 0u);
    EXPECT_TRUE(foundAt(walker->transform().position()));

    // Its body switched off, it stays where it is; back on, it rides again.
    walker->setEnabled(false);
    run(2);
    EXPECT_EQ(sphere->attachedRigidbody(), nullptr);
    EXPECT_TRUE(foundAt(sphere->transform().position()));
    walker->setEnabled(true);
    run(2);
    EXPECT_EQ(sphere->attachedRigidbody(), walker);
    walker->useGravity = false;
    walker->setVelocity({0, 3, 0});
    run(10);
    EXPECT_GT(walker->transform().position().y, 1.5f);
    EXPECT_TRUE(foundAt(walker->transform().position()));
    EXPECT_EQ(pairs(), 0u);
}

}  // namespace
}  // namespace ew::test
