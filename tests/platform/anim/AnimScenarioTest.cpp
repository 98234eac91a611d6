// A walking creature from a fixture scene: it idles, walks on root motion,
// casts a skill through a trigger into a tagged state with a behaviour, and
// lands the hit from an animation event, as the game's skill tables do.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../math/MathTestUtil.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Content.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace ew::test {

/// A small skill table: refuses casts while a skill plays, lands hits from the "attack" event.
class ScenarioSkillTable : public Component {
    EW_COMPONENT(ScenarioSkillTable, Component)
public:
    bool wskill = false;
    std::vector<float> hitTimes;
    std::vector<std::string> steps;

    bool Cast() {
        auto* anim = GetComponent<Animator>();
        if (anim->GetCurrentAnimatorStateInfo(0).tagHash == Animator::StringToHash("skill") || wskill) return false;
        anim->SetTrigger("Attack");
        anim->SetInteger("Skill", 1);
        return true;
    }
    void attack(std::string_view skill) {
        if (skill == "Bite") hitTimes.push_back(Time::time());
    }
    void footstep(const std::string& foot) { steps.push_back(foot); }
};
EW_REGISTER_COMPONENT(ScenarioSkillTable)
EW_ANIMATION_EVENT(ScenarioSkillTable, attack)
EW_ANIMATION_EVENT(ScenarioSkillTable, footstep)

/// Raises the table's flag while a skill state plays; resets the selection on entry.
class ScenarioSkillFlag : public StateMachineBehaviour {
    EW_COMPONENT(ScenarioSkillFlag, StateMachineBehaviour)
public:
    float enteredAt = -1;
    void OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) override {
        animator.SetInteger("Skill", -1);
        enteredAt = Time::time();
        if (auto* table = animator.GetComponent<ScenarioSkillTable>()) table->wskill = true;
    }
    void OnStateExit(Animator& animator, const AnimatorStateInfo&, int) override {
        if (auto* table = animator.GetComponent<ScenarioSkillTable>()) table->wskill = false;
    }
};
EW_REGISTER_COMPONENT(ScenarioSkillFlag)

namespace {

constexpr float kDt = 1.0f / 60;
const std::filesystem::path kFixtures = std::filesystem::path(EW_TEST_FIXTURES) / "anim";

TEST(AnimScenario, WalksCastsASkillAndLandsTheHitOnTime) {
    AnimationLibrary::loadContent(kFixtures);
    World world;
    Content(kFixtures).buildSceneFile(world, kFixtures / "walker.json");
    GameObject* dragon = world.Find("Dragon");
    ASSERT_TRUE(dragon);
    auto* anim = dragon->GetComponent<Animator>();
    auto* table = dragon->GetComponent<ScenarioSkillTable>();
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    };
    auto current = [&] { return anim->GetCurrentAnimatorStateInfo(0); };

    // Idle: a "Ground" state without root motion.
    frames(30);
    EXPECT_TRUE(current().IsName("Idle"));
    EXPECT_EQ(current().tagHash, Animator::StringToHash("Ground"));
    EXPECT_TRUE(Near(anim->velocity(), Vec3::zero()));
    EXPECT_EQ(anim->GetBoneTransform(HumanBodyBones::Jaw), dragon->transform().Find("Hips/Spine/Neck/Mouth"));

    // Walk: root motion of 1.5 units a second along the creature's heading.
    anim->SetBool("isMoving", true);
    frames(60);
    EXPECT_TRUE(current().IsName("Walk"));
    EXPECT_TRUE(current().IsTag("Ground"));
    EXPECT_TRUE(Near(anim->velocity(), {0, 0, 1.5f}, 1e-3f));
    const float walked = dragon->transform().position().z;
    EXPECT_GT(walked, 1.35f);
    EXPECT_LT(walked, 1.5f);
    EXPECT_EQ(table->steps, (std::vector<std::string>{"left", "right"}));

    // The cast: the trigger and the selection start the blend into the tagged skill state.
    ASSERT_TRUE(table->Cast());
    frames(1);
    const float entered = Time::time();
    EXPECT_TRUE(anim->IsInTransition(0));
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Bite"));
    EXPECT_TRUE(table->wskill) << "the behaviour raises the flag when the blend starts";
    EXPECT_EQ(anim->GetInteger("Skill"), -1);
    EXPECT_FALSE(table->Cast()) << "no second cast while the skill plays";
    frames(4);
    EXPECT_TRUE(current().IsTag("skill"));
    EXPECT_TRUE(Near(anim->velocity(), Vec3::zero())) << "the skill clip has no root motion";

    // The hit lands 0.3 s into the bite, on the first frame past it.
    frames(20);
    ASSERT_EQ(table->hitTimes.size(), 1u);
    EXPECT_GE(table->hitTimes[0] - entered, 0.3f - 1e-4f);
    EXPECT_LT(table->hitTimes[0] - entered, 0.3f + kDt);

    // After the bite it walks on, and the flag is down again.
    frames(30);
    EXPECT_TRUE(current().IsName("Walk"));
    EXPECT_FALSE(table->wskill);
    EXPECT_EQ(table->hitTimes.size(), 1u);
    EXPECT_TRUE(table->Cast()) << "casting is possible again";
}

}  // namespace
}  // namespace ew::test
