// The pose an animator writes: blends between states and layers bone by bone (a
// bone only one side animates blends with its rest pose), and bones that go or
// come while it plays (it keeps their transforms from one frame to the next).

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../math/MathTestUtil.h"
#include "AnimTestUtil.h"
#include "platform/core/World.h"

namespace ew::test {
namespace {

constexpr float kDt = 0.05f;

// Each clip holds one pose: the hips turned about X, the spine raised, or both.
const char* kHipsClip = R"({"length": 1, "loop": true, "bones": {
    "Hips": {"rotation": [[0, 40, 0, 0], [1, 40, 0, 0]]}}})";
const char* kSpineClip = R"({"length": 1, "loop": true, "bones": {
    "Hips/Spine": {"position": [[0, 0, 3, 0], [1, 0, 3, 0]]}}})";
const char* kBothClip = R"({"length": 1, "loop": true, "bones": {
    "Hips": {"rotation": [[0, 80, 0, 0], [1, 80, 0, 0]]},
    "Hips/Spine": {"position": [[0, 0, 5, 0], [1, 0, 5, 0]]}}})";

const char* kPoseController = R"({"layers": [
    {"name": "Base", "defaultState": "Hips", "states": [
        {"name": "Hips", "clip": "hips"}, {"name": "Spine", "clip": "spine"}, {"name": "Both", "clip": "both"}]},
    {"name": "Upper", "weight": 0, "defaultState": "Off", "states": [
        {"name": "Off"}, {"name": "Hips", "clip": "hips"}, {"name": "Spine", "clip": "spine"},
        {"name": "Both", "clip": "both"}]}]})";

/// Walker / Hips / Spine; the spine rests one unit up, the hips unturned.
struct PoseRig {
    World world;
    GameObject* root = world.CreateGameObject("Walker");
    Transform* hips = &world.CreateGameObject("Hips", &root->transform())->transform();
    Transform* spine = &world.CreateGameObject("Spine", hips)->transform();
    Animator* anim = root->AddComponent<Animator>();

    PoseRig() {
        spine->setLocalPosition({0, 1, 0});
        anim->controller =
            controllerFromJson(kPoseController, {clipFromJson("hips", kHipsClip), clipFromJson("spine", kSpineClip),
                                                 clipFromJson("both", kBothClip)});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
};

struct BlendCase {
    const char* what;
    const char* base;       // the base layer's state
    const char* blendTo;    // a state the base layer cross-fades into over 0.2 s (half way when looked at), or ""
    const char* upper;      // the upper layer's state, at weight 0.5
    float hipsAngle;        // degrees about X
    float spineHeight;
};

void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.what; }

class AnimatorBlends : public ::testing::TestWithParam<BlendCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorBlends,
    ::testing::Values(
        BlendCase{"one state", "Both", "", "Off", 80, 5},
        BlendCase{"half way between states that animate different bones", "Hips", "Spine", "Off", 20, 2},
        BlendCase{"half way from both bones to one", "Both", "Hips", "Off", 60, 3},
        BlendCase{"half way from one bone to both", "Spine", "Both", "Off", 40, 4},
        BlendCase{"a half-weight layer over a bone the base leaves at rest", "Hips", "", "Spine", 40, 2},
        BlendCase{"a half-weight layer over both bones", "Hips", "", "Both", 60, 3},
        BlendCase{"a half-weight layer over a blend", "Hips", "Both", "Both", 70, 4}));

TEST_P(AnimatorBlends, EachBoneBlendsWhatAnimatesIt) {
    const BlendCase& c = GetParam();
    PoseRig rig;
    rig.frames(1);
    rig.anim->Play(c.base, 0);
    rig.anim->Play(c.upper, 1);
    rig.anim->SetLayerWeight(1, 0.5f);
    rig.frames(1);
    if (*c.blendTo) {
        rig.anim->CrossFade(c.blendTo, 0.2f, 0);
        rig.frames(2);  // 0.1 of the 0.2 s
        ASSERT_TRUE(rig.anim->IsInTransition(0));
    }
    EXPECT_NEAR(rig.hips->localRotation().eulerAngles().x, c.hipsAngle, 0.01f);
    EXPECT_TRUE(Near(rig.spine->localPosition(), {0, c.spineHeight, 0}, 1e-4f)) << rig.spine->localPosition().y;
}

// --- bones that go and come ---

struct BoneChangeCase {
    const char* what;
    // Done between two frames; returns a spine to look at afterwards (or null: none left).
    std::function<Transform*(PoseRig&)> change;
    bool spinePosed;  // that spine takes the clip's pose (else it stays one unit up)
    bool hipsLeft;    // the hips are still there, and posed
};

void PrintTo(const BoneChangeCase& c, std::ostream* os) { *os << c.what; }

class AnimatorBoneChanges : public ::testing::TestWithParam<BoneChangeCase> {};

Transform* spineMadeAgain(PoseRig& r) {
    r.world.Destroy(&r.spine->gameObject());
    r.world.Tick(kDt);
    Transform* spine = &r.world.CreateGameObject("Spine", r.hips)->transform();
    spine->setLocalPosition({0, 1, 0});
    return spine;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorBoneChanges,
    ::testing::Values(
        BoneChangeCase{"nothing", [](PoseRig& r) { return r.spine; }, true, true},
        BoneChangeCase{"another object destroyed",
                       [](PoseRig& r) {
                           r.world.Destroy(r.world.CreateGameObject("Elsewhere"));
                           return r.spine;
                       },
                       true, true},
        BoneChangeCase{"the spine destroyed",
                       [](PoseRig& r) -> Transform* {
                           r.world.Destroy(&r.spine->gameObject());
                           return nullptr;
                       },
                       false, true},
        BoneChangeCase{"the hips destroyed, and the spine with them",
                       [](PoseRig& r) -> Transform* {
                           r.world.Destroy(&r.hips->gameObject());
                           return nullptr;
                       },
                       false, false},
        BoneChangeCase{"the spine made again: not a bone until the animator rebinds", spineMadeAgain, false, true},
        BoneChangeCase{"the spine made again and the animator rebound",
                       [](PoseRig& r) {
                           Transform* spine = spineMadeAgain(r);
                           r.anim->Rebind();
                           return spine;
                       },
                       true, true}));

TEST_P(AnimatorBoneChanges, OnlyBonesThatAreStillThereArePosed) {
    const BoneChangeCase& c = GetParam();
    PoseRig rig;
    rig.frames(1);
    rig.anim->Play("Both", 0);
    rig.frames(2);
    Transform* spine = c.change(rig);
    rig.frames(3);  // a bone destroyed goes at the end of the first
    if (spine) {
        EXPECT_TRUE(Near(spine->localPosition(), {0, c.spinePosed ? 5.0f : 1.0f, 0}, 1e-4f)) << spine->localPosition().y;
    }
    if (c.hipsLeft) {
        EXPECT_NEAR(rig.hips->localRotation().eulerAngles().x, 80.0f, 0.01f);
    }
}

}  // namespace
}  // namespace ew::test
