// The effects a skill makes at its hit: the fire breath's damage ticks and the
// grab that carries a body until "drop".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SkillFixture.h"
#include "platform/physics/BoxCollider.h"
#include "skills/AttackRay.h"
#include "skills/GSkill.h"
#include "skills/SkillFire.h"
#include "skills/SkillGrab.h"

namespace ew::test {
namespace {

using SkillFireTest = SkillTest;
using SkillGrabTest = SkillTest;

constexpr std::uint32_t kEnemyMask = 1u << 11;

/// A breath made as the caster would: damage base, sender and the "Enemy" layer set
/// before its first frame.
SkillFire* breath(SkillTest& t, World& world, const Quat& rotation, GameObject* sender) {
    GameObject* o = world.Instantiate(*world.findTemplate("TestFire"), Vec3::zero(), rotation);
    auto* fire = o->GetComponent<SkillFire>();
    fire->multipler = 7;
    fire->layermask = static_cast<int>(kEnemyMask);
    fire->sender = sender;
    (void)t;
    return fire;
}

// Three ticks in a second, at the first frames past 0.3, 0.6 and 0.9 s, each
// between 1 and 1.5 times the base, from the sender; nothing afterwards.
TEST_F(SkillFireTest, TicksThreeTimesInItsSecondWithOneToOneAndAHalfTheBase) {
    GameObject* dragon = world().CreateGameObject("Dragon");
    HitLog* wolf = target({0, 0, 6});
    SkillFire* fire = breath(*this, world(), Quat::identity(), dragon);
    steps(1);  // the first frame: no tick
    const double start = now();
    EXPECT_EQ(fire->ticks(), 0);
    seconds(3);
    EXPECT_EQ(fire->ticks(), 3) << "one tick (one box query) per 0.3 s, not per frame";
    ASSERT_EQ(wolf->hits.size(), 3u);
    const double due[] = {10.0 / 32, 20.0 / 32, 30.0 / 32};  // frames of 1/32 s
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(wolf->hits[i].time - start, due[i]);
        EXPECT_GE(wolf->hits[i].val, 7.0f);
        EXPECT_LE(wolf->hits[i].val, 10.5f);
        EXPECT_EQ(wolf->hits[i].attacker, dragon);
    }
}

// Only what its box holds, turned with the breath, on the effect's layers; once per collider.
TEST_F(SkillFireTest, HurtsOnlyWhatIsInItsTurnedBoxOnItsLayersOncePerCollider) {
    // Turned to breathe along +X: the box is 10 units along x, 4 across (z) and up.
    SkillFire* fire = breath(*this, world(), Quat::Euler({0, 90, 0}), nullptr);
    struct Row {
        const char* what;
        Vec3 at;
        const char* layer;
        std::size_t hitsPerTick;
    };
    const Row rows[] = {
        {"ahead, in the box", {9, 0, 0}, "Enemy", 1},
        {"behind, in the box", {-9, 0, 0}, "Enemy", 1},
        {"beside, outside", {0, 0, 5}, "Enemy", 0},  // 4 across; the 1-unit box ends at 4.5
        {"beyond the end", {11, 0, 0}, "Enemy", 0},
        {"in the box, a mate", {5, 0, 0}, "Mate", 0},
        {"in the box, not a creature's layer", {5, 0, 2}, "Default", 0},
    };
    std::vector<HitLog*> targets;
    for (const Row& r : rows) targets.push_back(target(r.at, r.layer));
    // A creature with two colliders on its object is hit by each.
    HitLog* twoBoxes = target({3, 0, -2});
    auto* second = twoBoxes->gameObject().AddComponent<BoxCollider>();
    second->center = {0, 1, 0};
    // A collider in the box on an object without health is passed over.
    GameObject* rock = world().CreateGameObject("Rock");
    rock->setLayer(11);
    rock->transform().setPosition({6, 0, 0});
    rock->AddComponent<BoxCollider>();

    seconds(2);
    ASSERT_EQ(fire->ticks(), 3);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        EXPECT_EQ(targets[i]->hits.size(), 3 * rows[i].hitsPerTick) << rows[i].what;
    }
    EXPECT_EQ(twoBoxes->hits.size(), 6u);
}

// The box follows the breath: a creature that comes into it is hurt from the next tick on.
TEST_F(SkillFireTest, TheBoxIsTakenWhereTheBreathIsAtEachTick) {
    SkillFire* fire = breath(*this, world(), Quat::identity(), nullptr);
    HitLog* wolf = target({20, 0, 6});
    steps(12);  // past the first tick
    ASSERT_EQ(fire->ticks(), 1);
    fire->transform().setPosition({20, 0, 0});  // the caster turned and breathes at it
    seconds(2);
    EXPECT_EQ(wolf->hits.size(), 2u);
}

TEST_F(SkillFireTest, ASpentBreathThatLingersDealsNoMore) {
    SkillFire* fire = breath(*this, world(), Quat::identity(), nullptr);
    fire->time = 0.5f;
    HitLog* wolf = target({0, 0, 6});
    seconds(5);
    EXPECT_EQ(fire->ticks(), 1);
    EXPECT_EQ(wolf->hits.size(), 1u);
    EXPECT_FALSE(fire->gameObject().destroying()) << "the breath never removes itself";
}

TEST_F(SkillFireTest, DeadCreaturesIgnoreTheTicks) {
    breath(*this, world(), Quat::identity(), nullptr);
    HitLog* wolf = target({0, 0, 6}, "Enemy", 5);  // dies at the first tick
    seconds(2);
    EXPECT_EQ(wolf->hits.size(), 1u);
    EXPECT_TRUE(wolf->Dead);
}

/// A grab as the caster makes it, at `at`, for creatures on "Enemy".
SkillGrab* grab(World& world, const Vec3& at) {
    GameObject* o = world.Instantiate(*world.findTemplate("TestGrab"), at, Quat::identity());
    auto* g = o->GetComponent<SkillGrab>();
    g->layermask = static_cast<int>(kEnemyMask);
    return g;
}

TEST_F(SkillGrabTest, CarriesTheFirstDeadBodyInReachUntilDrop) {
    HitLog* living = target({1, 0, 0});
    HitLog* farBody = target({7, 0, 0});
    farBody->Dead = true;
    HitLog* body = target({0, 0, 3});
    body->Dead = true;
    HitLog* second = target({-2, 0, 0});
    second->Dead = true;
    SkillGrab* g = grab(world(), {0, 0, 0});
    steps(1);
    EXPECT_EQ(g->carried(), &body->gameObject()) << "the first dead one the query returns";
    ASSERT_NE(GameGUI::GetVal("drop"), nullptr);

    // It moves the body to itself, position only.
    body->transform().setRotation(Quat::Euler({0, 30, 0}));
    g->transform().setPosition({4, 2, 1});
    steps(1);
    EXPECT_EQ(body->transform().position(), (Vec3{4, 2, 1}));
    EXPECT_NEAR(body->transform().eulerAngles().y, 30, 1e-3f);
    EXPECT_EQ(living->transform().position(), (Vec3{1, 0, 0}));

    GameGUI::Call("drop");
    EXPECT_TRUE(g->gameObject().destroying());
    steps(1);
    EXPECT_FALSE(body->gameObject().destroying()) << "the body stays where it was put";
    EXPECT_EQ(body->transform().position(), (Vec3{4, 2, 1}));
    GameGUI::Call("drop");  // the grab it names is gone: nothing
    steps(1);
}

TEST_F(SkillGrabTest, NoDeadBodyInReachCarriesNothingAndLeavesDropAsItWas) {
    HitLog* body = target({0, 0, 1});
    body->Dead = true;
    SkillGrab* first = grab(world(), {0, 0, 0});
    steps(1);
    ASSERT_EQ(first->carried(), &body->gameObject());

    target({30, 0, 1});  // alive
    HitLog* onOtherLayer = target({30, 0, -1}, "Default");
    onOtherLayer->Dead = true;
    SkillGrab* empty = grab(world(), {30, 0, 0});
    steps(1);
    EXPECT_EQ(empty->carried(), nullptr);
    GameGUI::Call("drop");
    EXPECT_TRUE(first->gameObject().destroying()) << "\"drop\" still names the first grab";
    EXPECT_FALSE(empty->gameObject().destroying());
    steps(1);
}

TEST_F(SkillGrabTest, ABodyRemovedWhileCarriedStopsBeingMoved) {
    HitLog* body = target({0, 0, 1});
    body->Dead = true;
    SkillGrab* g = grab(world(), {0, 0, 0});
    steps(1);
    world().Destroy(&body->gameObject(), 0.5f);  // its region removes it
    seconds(1);
    EXPECT_EQ(g->carried(), nullptr);
    g->transform().setPosition({3, 0, 0});
    steps(2);
    EXPECT_FALSE(g->gameObject().destroying());
}

// The grab as a cast makes it: on the claw, carried with the character.
TEST_F(SkillGrabTest, ACastGrabOnTheClawCarriesTheKillWithTheCharacter) {
    PlayerSkills* table = caster();
    HitLog* body = target({0, 0.5f, 2});
    body->Dead = true;
    GameGUI::Call("Skill_Grab");
    seconds(1);
    Transform* claw = table->transform().Find("Claw");
    EXPECT_EQ(body->transform().position(), claw->position());
    table->transform().setPosition({10, 1, 0});
    steps(1);
    EXPECT_EQ(body->transform().position(), claw->position());
}

TEST(GSkill, DropRenamesTheObjectItIsGiven) {
    World world;
    GameObject* o = world.CreateGameObject("Carcass");
    auto* g = o->AddComponent<GSkill>();
    g->Drop(o);
    EXPECT_EQ(o->name, "giv");
    g->Drop(nullptr);
    EXPECT_NE(o->AddComponent<AttackRay>(), nullptr);
}

}  // namespace
}  // namespace ew::test
