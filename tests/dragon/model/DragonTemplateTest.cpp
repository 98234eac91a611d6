#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../../flow/TempStore.h"
#include "app/ContentLoader.h"
#include "combat/Hitable.h"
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
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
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

// A shown body waves its neck through a joint put under each "Neck" bone.
int WavedNecks(const SkinnedMeshRenderer& r) {
    int n = 0;
    for (Transform* t : r.bones()) {
        const Transform* up = t ? t->parent() : nullptr;
        n += t && t->gameObject().name == "bn" && up &&
             up->gameObject().name.find("Neck") != std::string::npos;
    }
    return n;
}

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
        bool grown;  // authored at level 10 or more: the big body shows from the start
    } dragons[] = {{"EmberDragon", "ember", "Player", false},
                   {"JadeDragon", "jade", "Mate", false},
                   {"SapphireDragon", "sapphire", "Mate", false},
                   {"IvoryDragon", "ivory", "Mate", true}};
    for (const auto& d : dragons) {
        SCOPED_TRACE(d.name);
        GameObject* dragon = spawn(d.name);
        ASSERT_NE(dragon, nullptr);
        seconds(0.1f);
        EXPECT_EQ(dragon->layer(), LayerMask::NameToLayer(d.layer));
        Transform* hips = dragon->transform().Find("Rig/Root/Hips");
        ASSERT_NE(hips, nullptr);
        auto* body =
            dragon->transform().Find("Body")->gameObject().GetComponent<SkinnedMeshRenderer>();
        Transform* rendObject = dragon->transform().Find("rend");
        ASSERT_NE(rendObject, nullptr);
        EXPECT_EQ(rendObject->gameObject().activeSelf(), d.grown)
            << "the level-10 body starts hidden below level 10";
        auto* rend = rendObject->gameObject().GetComponent<SkinnedMeshRenderer>();
        ASSERT_TRUE(body && rend);
        EXPECT_EQ(body->mesh, DragonModelLibrary::MeshName("dragon", d.variant, false));
        EXPECT_EQ(rend->mesh, DragonModelLibrary::MeshName("dragon", d.variant, true));
        EXPECT_EQ(d.grown ? WavedNecks(*rend) : NeckBones(*rend), 5);
        EXPECT_EQ(rend->boneCount(),
                  static_cast<int>(DragonModelLibrary::Find("dragon")->bones().size()));
        EXPECT_EQ(rend->bindPoses().size(), static_cast<std::size_t>(rend->boneCount()));
        for (Transform* b : rend->bones()) ASSERT_NE(b, nullptr);
        // The points the skills start from hang on the bones that carry them.
        EXPECT_EQ(
            dragon->transform().Find(
                "Rig/Root/Hips/Spine/Chest/Neck1/Neck2/Neck3/Neck4/Neck5/Head/Mouth") != nullptr,
            true);
        EXPECT_NE(dragon->transform().Find("Rig/Root/Hips/Spine/Chest/ArmR/ForearmR/HandR/Claw"),
                  nullptr);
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
    // Every state a cast can enter (Skill == n on the any-state list) must be a skill state
    // whose clip hits once; each skill has one on the ground and one in the air.
    std::set<std::pair<int, bool>> entered;
    for (const AnimatorTransition& t : base.anyStateTransitions) {
        int skill = 0;
        int flying = -1;
        for (const AnimatorCondition& k : t.conditions) {
            const std::string& p = c->parameters.at(static_cast<std::size_t>(k.parameter)).name;
            if (p == "Skill" && k.mode == AnimatorConditionMode::Equals)
                skill = static_cast<int>(k.threshold);
            if (p == "Flying") flying = k.mode == AnimatorConditionMode::If ? 1 : 0;
        }
        if (skill == 0) continue;
        const AnimatorState& st = base.states.at(static_cast<std::size_t>(t.destination));
        SCOPED_TRACE(st.name);
        ASSERT_NE(flying, -1) << "a cast picks the ground or the air pose";
        entered.insert({skill, flying == 1});
        EXPECT_EQ(st.tag, "skill");
        ASSERT_EQ(st.behaviours.size(), 1u);
        EXPECT_EQ(st.behaviours[0]->classInfo().name, "testbehav");
        ASSERT_TRUE(st.clip);
        EXPECT_FALSE(st.clip->loop);
        int hits = 0;
        for (const AnimationEvent& e : st.clip->events) {
            if (e.function != "attack") continue;
            ++hits;
            EXPECT_GT(e.time, 0.0f);
            EXPECT_LT(e.time, st.clip->length);
        }
        EXPECT_EQ(hits, 1) << "one hit per cast";
        // Out again once played, to where the dragon is.
        EXPECT_GE(st.transitions.size(), 2u);
        for (const AnimatorTransition& out : st.transitions) EXPECT_GE(out.exitTime, 1.0f);
    }
    std::set<std::pair<int, bool>> expected;
    for (int n = 1; n <= 4; ++n) {
        expected.insert({n, false});
        expected.insert({n, true});
    }
    EXPECT_EQ(entered, expected);
}

/// Each skill cast on the template, through its animation: the hit pays the
/// mana and, for the effect skills, hangs the effect where the table says.
TEST_F(DragonTemplate, EachSkillCastsThroughItsAnimation) {
    const struct {
        std::size_t index;
        int cost;
        const char* effectOn;  // the point the effect hangs from, or nullptr for a ray
        bool flying;
    } cases[] = {{0, 11, nullptr, false},
                 {1, 15, nullptr, false},
                 {2, 42, "Breath", false},
                 {3, 2, "Claw", false},
                 {2, 42, "Breath", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        GameObject* dragon = spawn("EmberDragon");
        seconds(0.1f);
        auto* skills = dragon->GetComponent<PlayerSkills>();
        auto* player = dragon->GetComponent<Player>();
        ASSERT_TRUE(skills && player);
        auto* anim = dragon->GetComponent<Animator>();
        if (c.flying) {
            anim->SetBool("Flying", true);
            seconds(1.2f);
        }
        player->MP = 100;
        player->MPRegenerate = 0;  // the player's dragon regenerates; count the cost alone
        skills->Cast(c.index);
        seconds(0.15f);
        EXPECT_TRUE(skills->wskill) << "the skill state is playing";
        EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsTag("skill"));
        EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).IsName("FlyFire"), c.flying);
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
                found = found || k->gameObject().GetComponent<SkillFire>() ||
                        k->gameObject().GetComponent<SkillGrab>();
            }
            EXPECT_TRUE(found) << "the effect hangs from " << c.effectOn;
        }
        seconds(1.0f);
        EXPECT_FALSE(skills->wskill) << "the skill state was left";
        world.Destroy(dragon);
        seconds(0.05f);
    }
}

TEST_F(DragonTemplate, FarFromTheCameraItWearsTheFarSkin) {
    GameObject* camera = world.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    camera->AddComponent<Camera>();
    GameObject* dragon = spawn("EmberDragon");
    auto* body = dragon->transform().Find("Body")->gameObject().GetComponent<SkinnedMeshRenderer>();
    auto* rend = dragon->transform().Find("rend")->gameObject().GetComponent<SkinnedMeshRenderer>();
    const float edge = DragonModelLibrary::Find("dragon")->farDistance;
    ASSERT_GT(edge, 0);
    // Distance from the camera → far skin, stepping out and back in across the edge.
    const struct {
        float distance;
        bool far;
    } steps[] = {{edge * 0.5f, false}, {edge * 1.02f, false}, {edge * 1.2f, true},
                 {edge * 0.98f, true}, {edge * 0.9f, false},  {edge * 3, true}};
    for (const auto& st : steps) {
        camera->transform().setPosition(Vec3(0, 0, -st.distance));
        seconds(1.0f / 60);
        SCOPED_TRACE(st.distance);
        EXPECT_EQ(body->mesh, DragonModelLibrary::MeshName("dragon", "ember", false, st.far));
        EXPECT_EQ(rend->mesh, DragonModelLibrary::MeshName("dragon", "ember", true, st.far));
    }
    // Grown, the body keeps its detail out to grownScale times the distance.
    const float grownEdge = edge * DragonModelLibrary::Find("dragon")->grownScale;
    dragon->transform().Find("rend")->gameObject().SetActive(true);
    for (const auto& st : steps) {
        camera->transform().setPosition(Vec3(0, 0, -st.distance / edge * grownEdge));
        seconds(1.0f / 60);
        SCOPED_TRACE(st.distance);
        EXPECT_EQ(rend->mesh, DragonModelLibrary::MeshName("dragon", "ember", true, st.far));
    }
}

/// The dragon's controller shows `rend` and swaps each of its five "Neck" bones in the bone list
/// for a joint made under that bone; the bind poses stay, so the swap alone must not move the
/// skin, and bending a joint must move only the neck.
TEST_F(DragonTemplate, NeckJointsSwappedIntoTheGrownBodyBendOnlyTheNeck) {
    GameObject* dragon = spawn("EmberDragon");
    seconds(0.1f);
    GameObject& rendObject = dragon->transform().Find("rend")->gameObject();
    rendObject.SetActive(true);
    seconds(1.0f / 60);
    auto* rend = rendObject.GetComponent<SkinnedMeshRenderer>();
    std::vector<Transform*> bones = rend->bones();
    std::vector<Mat4> before, after;
    rend->ComputeBoneMatrices(before);
    std::vector<Transform*> joints;
    for (Transform*& b : bones) {
        if (b->gameObject().name.find("Neck") == std::string::npos) continue;
        GameObject* bn = world.CreateGameObject("bn", b);
        bn->transform().setLocalPosition(Vec3::zero());
        bn->transform().setLocalRotation(Quat::identity());
        bn->transform().setLocalScale(b->localScale());
        joints.push_back(&bn->transform());
        b = &bn->transform();
    }
    ASSERT_EQ(joints.size(), 5u);
    rend->setBones(bones);
    rend->ComputeBoneMatrices(after);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Vec3 a = before[i].MultiplyPoint(Vec3(0.3f, 1.2f, 2.0f)),
                   b = after[i].MultiplyPoint(Vec3(0.3f, 1.2f, 2.0f));
        EXPECT_NEAR(Vec3::Distance(a, b), 0, 1e-4f) << "bone " << i;
    }
    joints[2]->setLocalEulerAngles(Vec3(10, 0, 0));
    rend->ComputeBoneMatrices(after);
    for (std::size_t i = 0; i < before.size(); ++i) {
        const bool moved = Vec3::Distance(before[i].MultiplyPoint(Vec3(0, 2, 1.5f)),
                                          after[i].MultiplyPoint(Vec3(0, 2, 1.5f))) > 1e-3f;
        EXPECT_EQ(moved, bones[i] == joints[2])
            << "bone " << i << " " << bones[i]->gameObject().name;
    }
}

/// Bite and Claw are rays from the mouth and the forefoot at the hit moment, Fire a box from the
/// mouth ahead: a wolf standing in front of the dragon must be hit, however the clip has turned
/// the head or the foot by then.
TEST_F(DragonTemplate, BiteClawAndFireReachAWolfInFront) {
    const struct {
        std::size_t skill;
        float distance;
    } cases[] = {{0, 2.5f}, {0, 5}, {1, 2.5f}, {1, 5}, {2, 2.5f}, {2, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "skill " << c.skill << " at " << c.distance);
        GameObject* dragon = spawn("EmberDragon");
        GameObject* wolf = world.Instantiate(*world.findTemplate("Wolf"),
                                             Vec3(0, 0, 2.6f + c.distance), Quat::Euler(0, 180, 0));
        if (auto* body = wolf->GetComponent<Rigidbody>()) body->isKinematic = true;
        seconds(0.1f);
        auto* prey = wolf->GetComponent<Player>();
        const float hp = prey->HP;
        dragon->GetComponent<Player>()->MP = 100;
        dragon->GetComponent<PlayerSkills>()->Cast(c.skill);
        seconds(1.3f);
        EXPECT_LT(prey->HP, hp) << "the wolf was hit";
        world.Destroy(dragon);
        world.Destroy(wolf);
        seconds(0.05f);
    }
}

/// The grab effect keeps a body it holds, and goes once it holds none for a second.
TEST_F(DragonTemplate, AGrabThatHoldsNothingGoesAfterASecond) {
    const struct {
        bool body;         // a dead creature lies within reach
        float bodyLasts;   // seconds until its region takes the body away (0: never)
        bool goneAfter15;  // the grab is gone 1.5 s after it was made
        bool goneAfter35;  // and 3.5 s after
    } cases[] = {{false, 0, true, true}, {true, 0, false, false}, {true, 2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "body " << c.body << " lasts " << c.bodyLasts);
        Ref<GameObject> body;
        if (c.body) {
            GameObject* corpse = world.CreateGameObject("Corpse");
            body = corpse;
            corpse->setLayer(LayerMask::NameToLayer("Enemy"));
            corpse->transform().setPosition(Vec3(1, 0, 1));
            corpse->AddComponent<BoxCollider>();
            corpse->AddComponent<Hitable>()->Dead = true;
            if (c.bodyLasts > 0) world.Destroy(corpse, c.bodyLasts);
        }
        GameObject* grab =
            world.Instantiate(*world.findTemplate("DragonGrab"), Vec3(0, 0, 0), Quat::identity());
        grab->GetComponent<SkillGrab>()->layermask = 1 << LayerMask::NameToLayer("Enemy");
        Ref<GameObject> held(grab);
        seconds(1.5f);
        EXPECT_EQ(!held, c.goneAfter15);
        seconds(2.0f);
        EXPECT_EQ(!held, c.goneAfter35);
        if (held) world.Destroy(held.get());
        if (body) world.Destroy(body.get());
        seconds(0.05f);
    }
}

}  // namespace
}  // namespace ew::test
