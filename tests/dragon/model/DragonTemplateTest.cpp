#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../flow/TempStore.h"
#include "app/ContentLoader.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "dragon/DragonCont.h"
#include "dragon/model/DragonBody.h"
#include "dragon/model/DragonModel.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Reflection.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "skills/PlayerSkills.h"
#include "skills/SkillFire.h"
#include "skills/SkillGrab.h"
#include "ui/GameGUI.h"

namespace ew::test {
namespace {

/// The game's content loaded into a headless world, as the game starts it.
/// Warnings and errors are collected: a dragon template must make none.
class DragonTemplate : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setSink([this](LogLevel level, std::string_view text) {
            // The player's dragon looks for its scene's screens; these tests have none.
            if (text.find("the scene has no screen") != std::string_view::npos) return;
            if (level != LogLevel::Info) problems.emplace_back(text);
        });
        Random::InitState(3);
        loadGameContent(content, world);
        world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
    }
    void TearDown() override {
        GameGUI::Clear();
        log::setSink(nullptr);
    }
    GameObject* spawn(const std::string& name) {
        GameObject* t = world.findTemplate(name);
        EXPECT_NE(t, nullptr) << name;
        if (!t) return nullptr;
        GameObject* d = world.Instantiate(*t, Vec3(0, 0, 0), Quat::identity());
        // Hold it still: these tests look at the body and its animation, not at falling.
        if (auto* body = d->GetComponent<Rigidbody>()) body->isKinematic = true;
        return d;
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) world.Tick(1.0f / 60);
    }

    TempStore store;
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    std::vector<std::string> problems;
};

int NeckBones(const SkinnedMeshRenderer& r) {
    int n = 0;
    for (Transform* t : r.bones()) {
        if (t && t->gameObject().name.find("Neck") != std::string::npos) ++n;
    }
    return n;
}

TEST_F(DragonTemplate, EveryDragonWearsItsColoursOnARigWithHipsAndFiveNeckBones) {
    const struct {
        const char* name;
        const char* variant;
        const char* layer;
    } dragons[] = {{"EmberDragon", "ember", "Player"},
                   {"JadeDragon", "jade", "Mate"},
                   {"SapphireDragon", "sapphire", "Mate"},
                   {"IvoryDragon", "ivory", "Mate"}};
    for (const auto& d : dragons) {
        SCOPED_TRACE(d.name);
        GameObject* dragon = spawn(d.name);
        ASSERT_NE(dragon, nullptr);
        seconds(0.1f);
        EXPECT_EQ(dragon->layer(), LayerMask::NameToLayer(d.layer));
        Transform* hips = dragon->transform().Find("Rig/Root/Hips");
        ASSERT_NE(hips, nullptr);
        auto* body = dragon->transform().Find("Body")->gameObject().GetComponent<SkinnedMeshRenderer>();
        Transform* rendObject = dragon->transform().Find("rend");
        ASSERT_NE(rendObject, nullptr);
        EXPECT_FALSE(rendObject->gameObject().activeSelf()) << "the level-10 body starts hidden";
        auto* rend = rendObject->gameObject().GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(body && rend);
        EXPECT_EQ(body->mesh, DragonModelLibrary::MeshName("dragon", d.variant, false));
        EXPECT_EQ(rend->mesh, DragonModelLibrary::MeshName("dragon", d.variant, true));
        EXPECT_EQ(NeckBones(*rend), 5);
        EXPECT_EQ(rend->boneCount(), static_cast<int>(DragonModelLibrary::Find("dragon")->bones().size()));
        EXPECT_EQ(rend->bindPoses().size(), static_cast<std::size_t>(rend->boneCount()));
        for (Transform* b : rend->bones()) ASSERT_NE(b, nullptr);
        // The points the skills start from hang on the bones that carry them.
        EXPECT_EQ(dragon->transform().Find("Rig/Root/Hips/Spine/Chest/Neck1/Neck2/Neck3/Neck4/Neck5/Head/Mouth") !=
                      nullptr,
                  true);
        EXPECT_NE(dragon->transform().Find("Rig/Root/Hips/Spine/Chest/ArmR/ForearmR/HandR/Claw"), nullptr);
        world.Destroy(dragon);
        seconds(0.05f);
    }
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(DragonTemplate, AtRestTheSkinSitsWhereTheModelPutsIt) {
    GameObject* dragon = spawn("EmberDragon");
    auto* rend = dragon->transform().Find("rend")->gameObject().GetComponent<SkinnedMeshRenderer>();
    std::vector<Mat4> m;
    rend->ComputeBoneMatrices(m);
    ASSERT_FALSE(m.empty());
    for (const Mat4& bone : m) {
        const Vec3 p = bone.MultiplyPoint(Vec3(1, 2, 3));
        EXPECT_NEAR(p.x, 1, 1e-4f);
        EXPECT_NEAR(p.y, 2, 1e-4f);
        EXPECT_NEAR(p.z, 3, 1e-4f);
    }
}

TEST_F(DragonTemplate, ShowingTheGrownBodyHidesTheSmallOneAndGrowsTheRig) {
    GameObject* dragon = spawn("EmberDragon");
    seconds(0.1f);
    Transform* rig = dragon->transform().Find("Rig");
    GameObject& small = dragon->transform().Find("Body")->gameObject();
    GameObject& grown = dragon->transform().Find("rend")->gameObject();
    EXPECT_TRUE(small.activeSelf());
    EXPECT_FLOAT_EQ(rig->localScale().x, 1);
    grown.SetActive(true);
    seconds(1.0f / 60);
    EXPECT_FALSE(small.activeSelf());
    EXPECT_FLOAT_EQ(rig->localScale().x, DragonModelLibrary::Find("dragon")->grownScale);
    EXPECT_TRUE(dragon->GetComponent<DragonBody>()->grownShown());
}

TEST_F(DragonTemplate, TheAnimatorMovesTheRigItWasBuiltFor) {
    GameObject* dragon = spawn("EmberDragon");
    auto* anim = dragon->GetComponent<Animator>();
    Transform* leg = dragon->transform().Find("Rig/Root/Hips/Spine/Chest/ArmL");
    Transform* wing = dragon->transform().Find("Rig/Root/Hips/Spine/Chest/WingL1");
    ASSERT_TRUE(anim && leg && wing);
    seconds(0.2f);
    const Quat folded = wing->localRotation();
    EXPECT_GT(Quat::Angle(folded, Quat::identity()), 45.0f) << "wings fold along the body on the ground";
    // Walk it as its controller would: the dragon drives "isMoving" and "Speed" from its controls.
    auto* walker = dragon->GetComponent<DragonCont>();
    ASSERT_NE(walker, nullptr);
    dragon->GetComponent<BasicPlayerController>()->setEnabled(false);
    std::vector<float> swing;
    for (int i = 0; i < 60; ++i) {
        walker->v = 0.3f;
        seconds(1.0f / 60);
        swing.push_back(leg->localRotation().eulerAngles().x);
    }
    auto spread = [](std::vector<float> v) {
        for (float& a : v) a = a > 180 ? a - 360 : a;
        return *std::max_element(v.begin(), v.end()) - *std::min_element(v.begin(), v.end());
    };
    EXPECT_GT(spread(swing), 30.0f) << "the legs step while walking";
    anim->SetBool("Flying", true);
    seconds(1.5f);
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).IsName("Fly"), true);
    std::vector<float> flap;
    for (int i = 0; i < 48; ++i) {
        seconds(1.0f / 60);
        flap.push_back(wing->localRotation().eulerAngles().z);
    }
    EXPECT_GT(spread(flap), 50.0f) << "the wings flap in flight";
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(DragonTemplate, SkillStatesAreTaggedAndTheirClipsHit) {
    AnimatorControllerPtr c = AnimationLibrary::findController("dragon");
    ASSERT_TRUE(c);
    for (const char* p : {"v", "height", "Speed", "isMoving", "Flying", "Attack", "Skill", "Die"}) {
        EXPECT_TRUE(std::any_of(c->parameters.begin(), c->parameters.end(),
                                [&](const AnimatorParameter& a) { return a.name == p; }))
            << p;
    }
    const AnimatorLayer& base = c->layers.at(0);
    const char* skills[] = {"Bite", "Claw", "Fire", "Grab"};
    for (int n = 1; n <= 4; ++n) {
        const char* name = skills[n - 1];
        SCOPED_TRACE(name);
        auto st = std::find_if(base.states.begin(), base.states.end(),
                               [&](const AnimatorState& s) { return s.name == name; });
        ASSERT_NE(st, base.states.end());
        EXPECT_EQ(st->tag, "skill");
        ASSERT_EQ(st->behaviours.size(), 1u);
        EXPECT_EQ(st->behaviours[0]->classInfo().name, "testbehav");
        ASSERT_TRUE(st->clip);
        int hits = 0;
        for (const AnimationEvent& e : st->clip->events) {
            if (e.function == "attack") {
                ++hits;
                EXPECT_GT(e.time, 0.0f);
                EXPECT_LT(e.time, st->clip->length);
            }
        }
        EXPECT_EQ(hits, 1) << "one hit per cast";
        const auto index = static_cast<int>(st - base.states.begin());
        EXPECT_TRUE(std::any_of(base.anyStateTransitions.begin(), base.anyStateTransitions.end(),
                                [&](const AnimatorTransition& t) {
                                    return t.destination == index &&
                                           std::any_of(t.conditions.begin(), t.conditions.end(),
                                                       [&](const AnimatorCondition& k) {
                                                           return k.mode == AnimatorConditionMode::Equals &&
                                                                  k.threshold == static_cast<float>(n);
                                                       });
                                }))
            << "entered on Skill == " << n;
    }
}

/// Each skill cast on the template, through its animation: the hit pays the
/// mana and, for the effect skills, hangs the effect where the table says.
TEST_F(DragonTemplate, EachSkillCastsThroughItsAnimation) {
    const struct {
        std::size_t index;
        int cost;
        const char* effectOn;  // the point the effect hangs from, or nullptr for a ray
    } cases[] = {{0, 11, nullptr}, {1, 15, nullptr}, {2, 42, "Breath"}, {3, 2, "Claw"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        GameObject* dragon = spawn("EmberDragon");
        seconds(0.1f);
        auto* skills = dragon->GetComponent<PlayerSkills>();
        auto* player = dragon->GetComponent<Player>();
        ASSERT_TRUE(skills && player);
        player->MP = 100;
        player->MPRegenerate = 0;  // the player's dragon regenerates; count the cost alone
        skills->Cast(c.index);
        seconds(0.15f);
        EXPECT_TRUE(skills->wskill) << "the skill state is playing";
        seconds(1.0f);
        EXPECT_NEAR(player->MP, 100 - c.cost, 0.5f);
        if (c.effectOn) {
            Transform* point = nullptr;
            std::vector<Transform*> todo{&dragon->transform()};
            while (!todo.empty() && !point) {
                Transform* t = todo.back();
                todo.pop_back();
                if (t->gameObject().name == c.effectOn) point = t;
                for (Transform* k : t->children()) todo.push_back(k);
            }
            ASSERT_NE(point, nullptr);
            bool found = false;
            for (Transform* k : point->children()) {
                found = found || k->gameObject().GetComponent<SkillFire>() || k->gameObject().GetComponent<SkillGrab>();
            }
            EXPECT_TRUE(found) << "the effect hangs from " << c.effectOn;
        }
        seconds(1.0f);
        EXPECT_FALSE(skills->wskill) << "the skill state was left";
        world.Destroy(dragon);
        seconds(0.05f);
    }
}

}  // namespace
}  // namespace ew::test
