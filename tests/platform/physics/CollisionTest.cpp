#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/core/Register.h"

namespace ew::test {

/// Switches off what it hit and destroys its own object; notes its object's name.
class ContactBreaker : public Component, public CollisionListener {
    EW_COMPONENT(ContactBreaker, Component)
public:
    static std::vector<std::string>& calls() {
        static std::vector<std::string> c;
        return c;
    }
    void OnCollisionEnter(const Collision& c) override {
        calls().push_back(gameObject().name);
        c.collider->setEnabled(false);
        world().Destroy(&gameObject());
    }
};
EW_REGISTER_COMPONENT(ContactBreaker)

namespace {

TEST_F(PhysicsTest, CollisionBeginFiresOncePerNewContactOnBothObjects) {
    BoxCollider* ground = floor();
    auto* groundLog = ground->gameObject().AddComponent<ContactLog>();
    Rigidbody* ball = dynamic<SphereCollider>("Ball", {0, 2, 0});
    auto* ballLog = ball->gameObject().AddComponent<ContactLog>();
    run(100);  // falls, lands, rests
    ASSERT_EQ(ballLog->collisions.size(), 1u);
    ASSERT_EQ(groundLog->collisions.size(), 1u);
    const ContactLog::Seen& seen = ballLog->collisions[0];
    EXPECT_EQ(seen.other, "Floor");
    EXPECT_EQ(seen.thisPart, "Ball");
    EXPECT_EQ(seen.otherPart, "Floor");
    EXPECT_NEAR(seen.normal.y, 1, 1e-3f);  // from the floor toward the ball
    EXPECT_GE(seen.contacts, 1);
    EXPECT_EQ(groundLog->collisions[0].other, "Ball");
    EXPECT_NEAR(groundLog->collisions[0].normal.y, -1, 1e-3f);
    EXPECT_EQ(groundLog->collisions[0].frame, seen.frame);
    // Thrown up, it leaves the floor; landing again is a new contact.
    ball->setVelocity({0, 5, 0});
    run(100);
    EXPECT_EQ(ballLog->collisions.size(), 2u);
    EXPECT_EQ(groundLog->collisions.size(), 2u);
}

TEST_F(PhysicsTest, ACompoundNamesThePartThatTouched) {
    floor();
    // A dragon: the body box on the root, a head sphere low in front, tipped so the head leads.
    GameObject* dragon = make("Dragon", {0, 3, 0});
    auto* rb = dragon->AddComponent<Rigidbody>();
    dragon->AddComponent<BoxCollider>()->size = {1, 1, 3};
    GameObject* head = world().CreateGameObject("head", &dragon->transform());
    head->transform().setLocalPosition({0, -1.2f, 2});
    head->AddComponent<SphereCollider>()->radius = 0.4f;
    auto* log = dragon->AddComponent<ContactLog>();
    auto* headLog = head->AddComponent<ContactLog>();
    rb->constraints = RigidbodyConstraints::FreezeRotation;
    run(100);
    ASSERT_FALSE(log->collisions.empty());
    EXPECT_EQ(log->collisions[0].thisPart, "head");
    EXPECT_EQ(log->collisions[0].otherPart, "Floor");
    EXPECT_EQ(log->collisions.size(), 1u) << "the body joining the contact is not a new pair";
    EXPECT_TRUE(headLog->collisions.empty()) << "collisions go to the rigid body's object";
}

TEST_F(PhysicsTest, RestingBodiesWithoutListenersCostNoEventsAndKinematicStaticPairsNone) {
    floor();
    GameObject* mover = make("Mover", {0, 0.5f, 0});
    mover->AddComponent<BoxCollider>();
    mover->AddComponent<Rigidbody>()->isKinematic = true;
    auto* log = mover->AddComponent<ContactLog>();
    run(20);
    EXPECT_TRUE(log->collisions.empty());
}

struct IgnoreCase {
    const char* what;
    const char* settings;  // the project's physics section
    int runtime;           // 0 nothing, 1 ignore at run time, 2 collide again at run time
    bool fallsThrough;
    std::size_t collisions;  // begin steps heard by the ball
};

void PrintTo(const IgnoreCase& c, std::ostream* os) {
    *os << c.what;
}

class IgnoreLayers : public PhysicsTest, public ::testing::WithParamInterface<IgnoreCase> {};

TEST_P(IgnoreLayers, TakeEffect) {
    ProjectSettings::current().physics = nlohmann::json::parse(GetParam().settings);
    floor("Ground");
    Rigidbody* ball = dynamic<SphereCollider>("Ball", {0, 0.6f, 0}, "Player");
    auto* log = ball->gameObject().AddComponent<ContactLog>();
    run(20);  // resting on the floor, or already falling through it
    if (GetParam().runtime == 1)
        physics().IgnoreLayerCollision(LayerMask::NameToLayer("Player"),
                                       LayerMask::NameToLayer("Ground"));
    if (GetParam().runtime == 2)
        Physics::IgnoreLayerCollision(LayerMask::NameToLayer("Ground"),
                                      LayerMask::NameToLayer("Player"), false);
    if (GetParam().runtime != 0) ball->transform().setPosition({0, 0.6f, 0});  // try again
    run(50);
    const float y = ball->transform().position().y;
    if (GetParam().fallsThrough) {
        EXPECT_LT(y, -1);
    } else {
        EXPECT_NEAR(y, 0.5f, 0.02f);
    }
    EXPECT_EQ(log->collisions.size(), GetParam().collisions);
    // Queries still see the floor.
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 10, 5}, {0, -1, 0}, 20, kAllLayers, hit));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IgnoreLayers,
    ::testing::Values(
        IgnoreCase{"colliding by default", "{}", 0, false, 1},
        IgnoreCase{"ignored in the project", R"({"ignore": [["Player", "Ground"]]})", 0, true, 0},
        IgnoreCase{"ignored by number and name", R"({"ignore": [[10, "Player"]]})", 0, true, 0},
        IgnoreCase{"other pairs ignored only",
                   R"({"ignore": [["Player", "Mate"], ["Enemy", "Ground"]]})", 0, false, 1},
        IgnoreCase{"ignored at run time", "{}", 1, true, 1},
        IgnoreCase{"enabled again at run time", R"({"ignore": [["Player", "Ground"]]})", 2, false,
                   1}));

TEST_F(PhysicsTest, TriggersReportToBothObjectsAndDoNotPush) {
    auto* zone = staticBox("Zone", {0, 0, 0}, {4, 1, 4});
    zone->isTrigger = true;
    auto* zoneLog = zone->gameObject().AddComponent<ContactLog>();
    Rigidbody* ball = dynamic<SphereCollider>("Ball", {0, 3, 0});
    auto* ballLog = ball->gameObject().AddComponent<ContactLog>();
    // A static collider in a static trigger is no event.
    staticBox("Post", {1, 0, 1}, {0.2f, 0.2f, 0.2f});
    run(60);
    EXPECT_LT(ball->transform().position().y, -2);  // fell through
    EXPECT_EQ(zoneLog->triggers, std::vector<std::string>{"Ball"});
    EXPECT_EQ(ballLog->triggers, std::vector<std::string>{"Zone"});
    EXPECT_TRUE(zoneLog->collisions.empty());
    EXPECT_TRUE(ballLog->collisions.empty());
}

TEST_F(PhysicsTest, ATriggerRidingOnABodyMovesWithItAndReportsToTheBodysObject) {
    Rigidbody* walker = dynamic<CapsuleCollider>("Walker", {0, 1, -5});
    walker->constraints = RigidbodyConstraints::FreezeRotation;
    walker->useGravity = false;
    GameObject* sense = world().CreateGameObject("Sense", &walker->transform());
    auto* sphere = sense->AddComponent<SphereCollider>();
    sphere->radius = 1.5f;
    sphere->isTrigger = true;
    auto* walkerLog = walker->gameObject().AddComponent<ContactLog>();
    auto* senseLog = sense->AddComponent<ContactLog>();
    auto* post = staticBox("Post", {0, 1, 5}, {0.5f, 2, 0.5f});
    auto* postLog = post->gameObject().AddComponent<ContactLog>();
    run(1);
    walker->setVelocity({0, 0, 4});
    run(150);  // its sense reaches the post 1.5 + 0.25 from the post's centre, then the capsule
               // bumps into it
    EXPECT_EQ(senseLog->triggers, std::vector<std::string>{"Post"});
    EXPECT_EQ(walkerLog->triggers, std::vector<std::string>{"Post"});
    EXPECT_EQ(postLog->triggers, std::vector<std::string>{"Sense"});
    EXPECT_FALSE(walkerLog->collisions.empty()) << "the capsule itself bumped into the post";
}

TEST_F(PhysicsTest, AListenerMayDisableAndDestroyDuringItsCall) {
    auto* floorLog = floor()->gameObject().AddComponent<ContactLog>();
    Rigidbody* a = dynamic<SphereCollider>("A", {0, 1, 0});
    Rigidbody* b = dynamic<SphereCollider>("B", {3, 1, 0});
    a->gameObject().AddComponent<ContactBreaker>();
    b->gameObject().AddComponent<ContactBreaker>();
    ContactBreaker::calls().clear();
    int frames = 0;
    while (ContactBreaker::calls().empty() && frames++ < 100) run(1);
    // The floor heard of A first (it is the older body); A then switched the floor off, so
    // B's contact with it, begun in the same step, is gone before it is told.
    EXPECT_EQ(floorLog->collisions.size(), 1u);
    EXPECT_EQ(ContactBreaker::calls(), std::vector<std::string>{"A"});
    EXPECT_EQ(world().Find("A"), nullptr);
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, kAllLayers, hit));
    run(30);
    EXPECT_LT(b->transform().position().y, 0);
}

}  // namespace
}  // namespace ew::test

namespace ew::test {
namespace {

// A crowd pressed together has many contact pairs; removing bodies from its
// middle must leave the rest colliding as before, with no pair left pointing
// at a body that has gone.
TEST_F(PhysicsTest, BodiesLeavingACrowdTakeOnlyTheirOwnContacts) {
    floor();
    std::vector<Rigidbody*> crowd;
    for (int i = 0; i < 64; ++i) {
        crowd.push_back(dynamic<BoxCollider>("Boar", {static_cast<float>(i % 8) * 0.9f, 0.6f,
                                                    static_cast<float>(i / 8) * 0.9f}));
    }
    run(20);
    for (std::size_t i = 0; i < crowd.size(); i += 2) world().Destroy(&crowd[i]->gameObject());
    run(1);
    // A newcomer dropped onto the survivors still meets them.
    Rigidbody* late = dynamic<BoxCollider>("Late", {0.9f, 3, 0});
    auto* log = late->gameObject().AddComponent<ContactLog>();
    run(60);
    ASSERT_FALSE(log->collisions.empty());
    EXPECT_EQ(log->collisions[0].other, "Boar");
}

}  // namespace
}  // namespace ew::test
