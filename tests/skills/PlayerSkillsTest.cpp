// The skill table of a character: what a skill costs and rolls by level, which
// requests start its animation, and what the hit event of that animation does.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "SkillFixture.h"
#include "platform/anim/Animator.h"
#include "platform/core/Register.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Prefs.h"
#include "skills/GSkill.h"
#include "skills/SkillFire.h"

namespace ew::test {

void HitLog::Hit(float val, GameObject* attacker) {
    if (!Dead) hits.push_back({world().clock().time, val, attacker});
    Hitable::Hit(val, attacker);
}
EW_REGISTER_COMPONENT(HitLog)

namespace {

TEST(Skill, CostAndDamageRangeByLevel) {
    struct Row {
        int multipler, rmp, level, cost;
        float lo, hi;
    };
    const Row rows[] = {
        {10, 2, 1, 22, 11.5f, 16.5f},
        {10, 2, 3, 26, 14.5f, 19.5f},
        {20, 2, 1, 42, 21.5f, 31.5f},  // Fire
        {1, 1, 1, 2, 2.5f, 3.0f},      // Grab
        {0, 0, 1, 0, 1.5f, 1.5f},      // free and without a base: the level alone
        // The top of the designer ranges: the cost still fits an int.
        {1'000'000, 1000, Skill::kMaxLevel, 1'100'001'000, 1'150'001.5f, 1'650'001.5f},
    };
    for (const Row& r : rows) {
        Skill s;
        s.multipler = r.multipler;
        s.rmp = r.rmp;
        s.level = r.level;
        SCOPED_TRACE(testing::Message() << r.multipler << " × " << r.rmp << " at " << r.level);
        EXPECT_EQ(s.cost(), r.cost);
        EXPECT_FLOAT_EQ(s.minDamage(), r.lo);
        EXPECT_FLOAT_EQ(s.maxDamage(), r.hi);
    }
    Skill beyond;  // set by code past the ranges: held, not wrapped
    beyond.multipler = INT_MAX;
    beyond.rmp = INT_MAX;
    EXPECT_EQ(beyond.cost(), INT_MAX);
}

using PlayerSkillsTest = SkillTest;

TEST_F(PlayerSkillsTest, LevelsComeFromTheStoreHeldToOneOrMore) {
    struct Row {
        const char* stored;  // nullptr: no key
        int stored_value;
        int level;
    };
    const Row rows[] = {{nullptr, 0, 1}, {"slBite", 3, 3}, {"slBite", 0, 1}, {"slBite", -7, 1},
                        {"slBite", INT_MAX, Skill::kMaxLevel}};
    for (const Row& r : rows) {
        Prefs::global().DeleteAll();
        if (r.stored) Prefs::global().SetInt(r.stored, r.stored_value);
        PlayerSkills* table = caster();
        SCOPED_TRACE(r.stored_value);
        ASSERT_NE(table->find("Bite"), nullptr);
        EXPECT_EQ(table->find("Bite")->level, r.level);
        EXPECT_EQ(table->find("Claw")->level, 1) << "each skill has its own key";
    }
}

TEST_F(PlayerSkillsTest, CreationFindsTheCharacterPlacesSkillsOnBonesAndRegistersButtons) {
    PlayerSkills* table = caster();
    GameObject& root = table->gameObject();
    EXPECT_EQ(table->player.get(), root.GetComponent<Player>());
    EXPECT_EQ(table->skillsx.size(), 4u);
    EXPECT_EQ(table->find("Fire")->pos.get(), &root.transform().Find("Jaw")->gameObject());
    EXPECT_EQ(table->find("Bite")->pos.get(), &root.transform().Find("Mouth")->gameObject())
        << "a set pos is kept";
    EXPECT_EQ(table->find("Claw")->pos.get(), nullptr) << "no pos and no Head bone";
    EXPECT_EQ(table->find("Nope"), nullptr);
    for (const char* key : {"Skill_Bite", "Skill_Claw", "Skill_Fire", "Skill_Grab"}) {
        EXPECT_NE(GameGUI::GetVal(key), nullptr) << key;
    }
}

TEST_F(PlayerSkillsTest, AButtonOfACharacterThatIsGoneDoesNothing) {
    PlayerSkills* table = caster();
    world().Destroy(&table->gameObject());
    steps(1);
    GameGUI::Call("Skill_Bite");  // the entry stays for the widgets; its owner is gone
    steps(1);
    EXPECT_NE(GameGUI::GetVal("Skill_Bite"), nullptr);
}

TEST_F(PlayerSkillsTest, AMateTableWithoutUIRegistersNoButtons) {
    GameObject* t = world().findTemplate("Caster");
    t->GetComponent<PlayerSkills>()->UI = false;
    caster();
    EXPECT_EQ(GameGUI::GetVal("Skill_Bite"), nullptr);
}

// A button press starts the animation only with the mana (equal is enough) and alive.
TEST_F(PlayerSkillsTest, AButtonCastsWithEnoughManaWhileAlive) {
    struct Row {
        float mp;
        bool dead;
        bool casts;
    };
    const Row rows[] = {{22, false, true}, {21.9f, false, false}, {1000, true, false}};
    for (const Row& r : rows) {
        PlayerSkills* table = caster();
        Player* p = table->player.get();
        p->MP = r.mp;
        p->Dead = r.dead;
        auto* anim = table->GetComponent<Animator>();
        SCOPED_TRACE(testing::Message() << r.mp << (r.dead ? " dead" : ""));
        GameGUI::Call("Skill_Bite");
        EXPECT_EQ(anim->GetTrigger("Attack"), r.casts);
        EXPECT_EQ(anim->GetInteger("Skill"), r.casts ? 1 : -1);
        EXPECT_EQ(table->lskill(), r.casts ? "Bite" : "");
        world().Destroy(&table->gameObject());
        steps(1);
    }
}

// The whole cast of an instant skill: the hit lands once, half-way through the
// swing, and pays once; presses meanwhile do nothing; after the swing one casts again.
TEST_F(PlayerSkillsTest, ABiteHitsOncePaysOnceAndBlocksTheNextCastUntilItEnds) {
    PlayerSkills* table = caster();
    Player* p = table->player.get();
    auto* anim = table->GetComponent<Animator>();
    HitLog* wolf = target({0, 1, 5});

    GameGUI::Call("Skill_Bite");
    steps(1);
    EXPECT_TRUE(table->wskill) << "entering the skill state raises the flag";
    EXPECT_EQ(anim->GetInteger("Skill"), -1) << "the selection is reset on entry";
    // Bite is blended into: the current state is still Idle, and the flag alone holds.
    EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).IsTag("skill"));
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsTag("skill"));

    // Presses during the swing, of the same skill and of another, are ignored.
    GameGUI::Call("Skill_Claw");
    EXPECT_FALSE(anim->GetTrigger("Attack"));
    EXPECT_EQ(table->lskill(), "Bite");
    table->MAttack(1);
    EXPECT_FALSE(anim->GetTrigger("Attack"));

    // The swing runs half a second; its hit event comes at a quarter. Pressing on
    // every frame of it changes nothing.
    int frames = 1;
    while (table->wskill || anim->GetCurrentAnimatorStateInfo(0).IsTag("skill")) {
        GameGUI::Call("Skill_Bite");
        EXPECT_FALSE(anim->GetTrigger("Attack"));
        steps(1);
        ++frames;
    }
    EXPECT_EQ(frames, 17);  // entered in frame 1, half a second of 1/32 s frames
    ASSERT_EQ(wolf->hits.size(), 1u);
    EXPECT_GE(wolf->hits[0].val, 11.5f);
    EXPECT_LE(wolf->hits[0].val, 16.5f);
    EXPECT_EQ(wolf->hits[0].attacker, &table->gameObject()) << "the character's root attacks";
    EXPECT_FLOAT_EQ(p->MP, 1000 - 22);
    EXPECT_FLOAT_EQ(wolf->HP, 1000 - wolf->hits[0].val);

    // Out of the skill state: the flag is down and the next press casts.
    EXPECT_FALSE(table->wskill);
    GameGUI::Call("Skill_Bite");
    EXPECT_TRUE(anim->GetTrigger("Attack"));
    seconds(1);
    EXPECT_EQ(wolf->hits.size(), 2u);
    EXPECT_FLOAT_EQ(p->MP, 1000 - 44);
}

// The last request before the state is entered is the one whose hit is applied.
TEST_F(PlayerSkillsTest, TheLastRequestBeforeTheSwingStartsIsTheOneApplied) {
    PlayerSkills* table = caster();
    Player* p = table->player.get();
    HitLog* wolf = target({0, 1, 5});
    GameGUI::Call("Skill_Claw");
    GameGUI::Call("Skill_Bite");
    seconds(1);
    ASSERT_EQ(wolf->hits.size(), 1u);
    EXPECT_GE(wolf->hits[0].val, 11.5f) << "Bite's roll, not Claw's (15.5 to 22.5)";
    EXPECT_LE(wolf->hits[0].val, 16.5f);
    EXPECT_FLOAT_EQ(p->MP, 1000 - 22);
}

// The mana is tested again at the hit: a mate without it swings and does nothing.
TEST_F(PlayerSkillsTest, WithoutManaAtTheHitTheSwingPlaysButNothingIsPaidOrDealt) {
    struct Row {
        const char* how;
        float mp;
    };
    for (const Row& r : {Row{"a mate's request", 5}, Row{"mana spent after the press", 1000}}) {
        SCOPED_TRACE(r.how);
        PlayerSkills* table = caster();
        Player* p = table->player.get();
        p->MP = r.mp;
        HitLog* wolf = target({0, 1, 5});
        if (r.mp < 22) {
            table->MAttack(0);
        } else {
            GameGUI::Call("Skill_Bite");
            p->MP = 21;
        }
        steps(1);
        EXPECT_TRUE(table->wskill) << "the animation plays";
        seconds(1);
        EXPECT_TRUE(wolf->hits.empty());
        EXPECT_FLOAT_EQ(p->MP, r.mp < 22 ? r.mp : 21);
        world().Destroy(&table->gameObject());
        world().Destroy(&wolf->gameObject());
        steps(1);
    }
}

TEST_F(PlayerSkillsTest, AMateRequestOutsideTheTableDoesNothing) {
    PlayerSkills* table = caster();
    auto* anim = table->GetComponent<Animator>();
    for (int index : {-1, 4, 1000}) {
        table->MAttack(index);
        EXPECT_FALSE(anim->GetTrigger("Attack")) << index;
    }
    table->MAttack(3);
    EXPECT_TRUE(anim->GetTrigger("Attack"));
    EXPECT_EQ(anim->GetInteger("Skill"), 4);
    EXPECT_EQ(table->lskill(), "Grab");
}

// Two entries of one name: the first is the skill (and gets the stored level), the
// button selects the second's animation, and the hit applies the first.
TEST_F(PlayerSkillsTest, TwoEntriesOfOneNameCastTheSecondsAnimationAndApplyTheFirst) {
    Prefs::global().SetInt("slBite", 2);
    GameObject* t = world().findTemplate("Caster");
    auto& skills = t->GetComponent<PlayerSkills>()->skills;
    Skill twin = skills[0];
    twin.Attack = 2;
    twin.multipler = 50;  // its own cost, 2 × 57, is what the button tests
    twin.level = 7;
    skills.push_back(twin);
    PlayerSkills* table = caster();
    EXPECT_EQ(table->skillsx.size(), 4u);
    EXPECT_EQ(table->skills[0].level, 2);
    EXPECT_EQ(table->skills[4].level, 7) << "the later entry keeps its designer level";

    HitLog* wolf = target({0, 1, 5});
    GameGUI::Call("Skill_Bite");
    EXPECT_EQ(table->GetComponent<Animator>()->GetInteger("Skill"), 2);
    seconds(1);
    ASSERT_EQ(wolf->hits.size(), 1u);
    EXPECT_GE(wolf->hits[0].val, 13.0f);  // the first entry at level 2: 13 to 18
    EXPECT_LE(wolf->hits[0].val, 18.0f);
}

// An instant skill's ray: 15 units from its pos along its axis, on "Enemy" only.
TEST_F(PlayerSkillsTest, TheRayReachesFifteenUnitsOfEnemiesAlongTheSkill) {
    struct Row {
        const char* skill;
        Vec3 at;
        const char* layer;
        bool hit;
    };
    // Bite starts at the mouth, half a unit ahead; the box's near face is half a unit nearer.
    const Row rows[] = {
        {"Bite", {0, 1, 15.9f}, "Enemy", true},   // 14.9 units from the mouth to the face
        {"Bite", {0, 1, 16.2f}, "Enemy", false},  // 15.2
        {"Bite", {0, 1, 5}, "Default", false},    // not an enemy
        {"Bite", {0, 1, -5}, "Enemy", false},     // behind
        {"Bite", {3, 1, 5}, "Enemy", false},      // beside the line
        // Claw has no pos: from the character's own position along its forward.
        {"Claw", {0, 1, 15.4f}, "Enemy", true},
        {"Claw", {0, 1, 15.6f}, "Enemy", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.skill << " at " << r.at.z << " on " << r.layer);
        PlayerSkills* table = caster();
        HitLog* victim = target(r.at, r.layer);
        GameGUI::Call(std::string("Skill_") + r.skill);
        seconds(1);
        EXPECT_EQ(victim->hits.size(), r.hit ? 1u : 0u);
        EXPECT_LT(table->player->MP, 1000) << "the mana is paid, hit or miss";
        world().Destroy(&table->gameObject());
        world().Destroy(&victim->gameObject());
        steps(1);
    }
}

TEST_F(PlayerSkillsTest, TheRayTurnsWithTheCharacter) {
    GameObject* t = world().findTemplate("Caster");
    GameObject* root = world().Instantiate(*t, {0, 1, 0}, Quat::Euler({0, 90, 0}));
    HitLog* ahead = target({6, 1, 0});
    HitLog* before = target({0, 1, 6});
    GameGUI::Call("Skill_Bite");
    seconds(1);
    EXPECT_EQ(ahead->hits.size(), 1u);
    EXPECT_TRUE(before->hits.empty());
    (void)root;
}

// An effect skill makes its effect at its pos, facing along its axis, with half the roll.
TEST_F(PlayerSkillsTest, AFireMakesItsEffectOnTheJawWithHalfTheDamage) {
    for (int level : {1, 3}) {
        SCOPED_TRACE(level);
        Prefs::global().SetInt("slFire", level);
        PlayerSkills* table = caster();
        GameObject& root = table->gameObject();
        GameGUI::Call("Skill_Fire");
        seconds(1);
        std::vector<SkillFire*> fires;
        for (const auto& o : world().objects()) {
            if (auto* f = o->GetComponent<SkillFire>(); f && !o->destroying() && !o->isTemplate()) {
                fires.push_back(f);
            }
        }
        ASSERT_EQ(fires.size(), 1u);
        SkillFire* fire = fires[0];
        Transform* jaw = root.transform().Find("Jaw");
        EXPECT_EQ(fire->transform().parent(), jaw);
        EXPECT_EQ(fire->transform().localPosition(), Vec3::zero());
        EXPECT_EQ(fire->transform().localScale(), Vec3::one());
        EXPECT_NEAR(fire->transform().forward().z, 1, 1e-5f);
        EXPECT_EQ(fire->sender.get(), &root);
        EXPECT_EQ(fire->layermask, 1 << 11);
        // 20 + 1.5 × level to 30 + 1.5 × level, halved and truncated.
        const int lo = level == 1 ? 10 : 11, hi = level == 1 ? 15 : 17;
        EXPECT_GE(fire->multipler, lo);
        EXPECT_LE(fire->multipler, hi);
        EXPECT_FLOAT_EQ(table->player->MP, 1000 - 2 * (20 + level));
        world().Destroy(&root);
        world().Destroy(&fire->gameObject());
        steps(1);
    }
}

// A free-flying effect leaves the character with the character's velocity.
TEST_F(PlayerSkillsTest, ARigidEffectIsLetGoWithTheCharactersVelocity) {
    GameObject* t = world().findTemplate("Caster");
    auto& skills = t->GetComponent<PlayerSkills>()->skills;
    skills[2].obj = world().findTemplate("TestBolt");
    skills[2].rigid = true;
    PlayerSkills* table = caster();
    table->gameObject().GetComponent<Rigidbody>()->setVelocity({0, 0, 3});
    table->find("Fire")->pos->transform().setLocalRotation(Quat::Euler({0, 90, 0}));
    GameGUI::Call("Skill_Fire");
    GameObject* bolt = nullptr;
    for (int i = 0; i < 32 && !bolt; ++i) {
        steps(1);
        for (const auto& o : world().objects()) {
            if (o->name.rfind("TestBolt", 0) == 0 && !o->isTemplate()) bolt = o.get();
        }
    }
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->transform().parent(), nullptr);
    EXPECT_NEAR(bolt->transform().forward().x, 1, 1e-4f) << "turned with the jaw";
    EXPECT_NEAR(bolt->GetComponentInChildren<Rigidbody>()->velocity().z, 3, 1e-3f);
}

// Without a pos or its bone an effect has nowhere to be made: it is refused,
// with a warning when the table is made, and costs nothing.
TEST_F(PlayerSkillsTest, AnEffectWithoutAPlaceWarnsAndCostsNothing) {
    GameObject* t = world().findTemplate("Caster");
    t->GetComponent<PlayerSkills>()->skills[2].bone = HumanBodyBones::LeftHand;
    PlayerSkills* table = caster();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"Fire\""), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("LeftHand"), std::string::npos) << warnings[0];
    GameGUI::Call("Skill_Fire");
    seconds(1);
    EXPECT_FLOAT_EQ(table->player->MP, 1000);
    for (const auto& o : world().objects()) {
        if (!o->isTemplate()) {
            EXPECT_EQ(o->GetComponent<GSkill>(), nullptr) << o->name;
        }
    }
}

// The character's death between press and hit stops the hit too.
TEST_F(PlayerSkillsTest, ACharacterKilledDuringTheSwingDealsNothing) {
    PlayerSkills* table = caster();
    HitLog* wolf = target({0, 1, 5});
    GameGUI::Call("Skill_Bite");
    steps(2);
    table->player->Dead = true;
    seconds(1);
    EXPECT_TRUE(wolf->hits.empty());
    EXPECT_FLOAT_EQ(table->player->MP, 1000);
}

}  // namespace
}  // namespace ew::test
