/*
 * Checks when an animator may leave its bones unposed because nobody would see them, and that its
 * states and events still run meanwhile. Small two-bone rigs stand in front of a fixed camera, and
 * a hook in LateUpdate changes things between the animators' step and drawing. The tests compare
 * poseCulled() and the bones with what the camera, the sun's shadows, the quality level and the
 * culling mode call for. Quality levels and the event journal are static, so the fixture sets them
 * up for each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "AnimTestUtil.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Content.h"
#include "platform/core/ContentError.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"

namespace ew::test {

/// Runs what the test puts in it in LateUpdate (after the animators, before drawing).
class CullLateHook : public Component {
    EW_COMPONENT(CullLateHook, Component)
public:
    // May stay empty; LateUpdate checks it first, since calling an empty std::function throws. It
    // runs on every tick until it is replaced or set to null.
    std::function<void()> onLateUpdate;
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate();
    }
};

EW_REGISTER_COMPONENT(CullLateHook)

namespace {

// At this step one idle cycle of 0.6 seconds takes 12 frames and one walk cycle of a second takes
// 20.
constexpr float kDt = 0.05f;

// The hips turn about X over a second; the spine bobs between 1 and 2 units up; a step
// sounds at 0.52 of the cycle.
const char* kWalkClip = R"({"length": 1, "loop": true,
    "bones": {"Hips": {"rotation": [[0, 0, 0, 0], [1, 90, 0, 0]]},
              "Hips/Spine": {"position": [[0, 0, 1, 0], [1, 0, 2, 0]]}},
    "events": [{"time": 0.52, "function": "step"}]})";
// Idle lifts the spine from 1 to 1.2, less than the walk's 2, so the walk decides the rig's bound.
// Both clips carry an event, so the journal shows which one was playing.
const char* kIdleClip = R"({"length": 0.6, "loop": true,
    "bones": {"Hips": {"rotation": [[0, 0, 0, 10], [0.6, 0, 0, -10]]},
              "Hips/Spine": {"position": [[0, 0, 1, 0], [0.6, 0, 1.2, 0]]}},
    "events": [{"time": 0.1, "function": "hit", "string": "idle"}]})";
// The transitions have conditions but no exit time, so changing "go" can start a blend at any
// point of a cycle.
const char* kController = R"({"parameters": {"go": "bool"}, "layers": [{"defaultState": "Idle", "states": [
    {"name": "Idle", "clip": "idle", "transitions": [{"to": "Walk", "conditions": [["go", true]], "duration": 0.2}]},
    {"name": "Walk", "clip": "walk", "transitions": [{"to": "Idle", "conditions": [["go", false]], "duration": 0.1}]}]}]})";

// Built at the first call and shared by all rigs. A test that takes a controller away clears its
// own animator's pointer, not this one.
AnimatorControllerPtr walker() {
    static AnimatorControllerPtr c =
        controllerFromJson(kController, {clipFromJson("walk", kWalkClip), clipFromJson("idle", kIdleClip)});
    return c;
}

// Hips and spine each carry a half-unit box (reach √0.1875 ≈ 0.433 from its centre); the
// spine's link is at most 2 long, so the rig is bounded by 2.433 round its origin.
constexpr float kRigRadius = 2.4330127f;

// Borrowed pointers into the fixture's world, valid as long as the objects live there.
struct Rig {
    GameObject* root;
    Transform* hips;
    Transform* spine;
    Animator* anim;
};

/// A world seen by one camera at the origin looking along +Z (60° high, 16:9), with two
/// quality levels of its own: 0 without shadows, 1 with (shadows within 100 units).
class AnimatorCulling : public ::testing::Test {
protected:
    // The camera keeps its default place and direction, and its tag makes it the main one. The
    // screen size matters because it gives the 16:9 shape that the side distances below are worked
    // out from.
    void SetUp() override {
        Screen::setSize(1280, 720);
        QualitySettings::load(nlohmann::json::parse(R"([
            {"name": "Flat", "shadows": false, "shadowDistance": 100, "drawDistance": 500},
            {"name": "Shaded", "shadows": true, "shadowDistance": 100, "drawDistance": 500}])"));
        // The index follows the order of the list above, so tests start with shadows on; those
        // that want the frustum alone to decide switch to 0.
        QualitySettings::SetQualityLevel(1);
        camObject = world.CreateGameObject("Cam");
        camObject->tag = "MainCamera";
        camera = camObject->AddComponent<Camera>();
        hook = world.CreateGameObject("Hook")->AddComponent<CullLateHook>();
        // The journal outlives a test, and rigs of different tests share names, so old lines would
        // be counted as new.
        animJournal().clear();
    }
    // The levels loaded in SetUp are global and would otherwise stay for the next test.
    void TearDown() override { QualitySettings::reset(); }

    // Builds root, "Hips" and "Hips/Spine", names that must match the bone paths in the clips. The
    // EventProbe on the root receives the clips' events. The bones and boxes are in place before
    // the first tick, so the animator finds the complete rig when it binds.
    Rig rig(const std::string& name, const Vec3& at, AnimatorCullingMode mode) {
        Rig r;
        r.root = world.CreateGameObject(name);
        r.root->transform().setPosition(at);
        r.hips = &world.CreateGameObject("Hips", &r.root->transform())->transform();
        r.spine = &world.CreateGameObject("Spine", r.hips)->transform();
        r.spine->setLocalPosition(Vec3(0, 1, 0));
        // Half the diagonal of a 0.5 cube is 0.25 · √3 ≈ 0.433, the reach used in the rig's
        // radius.
        for (Transform* t : {r.hips, r.spine}) {
            t->gameObject().AddComponent<MeshRenderer>()->size = Vec3(0.5f, 0.5f, 0.5f);
        }
        r.root->AddComponent<EventProbe>();
        r.anim = r.root->AddComponent<Animator>();
        r.anim->controller = walker();
        r.anim->cullingMode = mode;
        return r;
    }
    // The light's forward is the way its rays travel, so (0, -1, 0) is a sun overhead. The
    // direction must not be zero, as it is normalised here.
    Light* sun(const Vec3& shining) {
        Light* l = world.CreateGameObject("Sun")->AddComponent<Light>();
        l->transform().setForward(shining.normalized());
        return l;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
    /// The event lines of one rig, with its name taken off ("step@12").
    static std::vector<std::string> eventsOf(const std::string& name) {
        std::vector<std::string> out;
        for (const std::string& line : animJournal()) {
            // Searching backwards from position 0 can match only at the start of the line. The
            // colon keeps one name from matching a longer one: "Walk:" does not fit
            // "Walker:step@12". The cut then skips the name and the colon.
            if (line.rfind(name + ":", 0) == 0) out.push_back(line.substr(name.size() + 1));
        }
        return out;
    }

    World world;
    GameObject* camObject = nullptr;
    Camera* camera = nullptr;
    CullLateHook* hook = nullptr;
};

TEST_F(AnimatorCulling, TheBoundHoldsEveryRendererInEveryPoseTheClipsGive) {
    Rig r = rig("Walker", Vec3(0, 0, 10), AnimatorCullingMode::CullUpdateTransforms);
    // The spine's farthest key is 2 from the hips, and its box adds 0.433; the hips' own box
    // reaches less far.
    EXPECT_NEAR(r.anim->viewRadius(), kRigRadius, 1e-4f);
    // A box set farther out along a scaled child: 3 along the spine's scale of 2, and its
    // own reach doubled too. Taken again once the rig is bound anew.
    Transform* arm = &world.CreateGameObject("Arm", r.spine)->transform();
    // The scale is along Y while the arm lies along X, yet the bound takes the largest factor, 2.
    // It may be larger than the rig needs but must not be smaller.
    r.spine->setLocalScale(Vec3(1, 2, 1));
    arm->setLocalPosition(Vec3(3, 0, 0));
    arm->gameObject().AddComponent<MeshRenderer>()->size = Vec3(1, 1, 1);
    r.anim->Rebind();
    // That is 2 for the spine's link, 6 for the arm's and about 1.73 for the doubled half diagonal
    // of its unit box, together about 9.73.
    EXPECT_NEAR(r.anim->viewRadius(), 2 + 3 * 2 + std::sqrt(0.75f) * 2, 1e-4f);
    // A skin bound to a bone that is not under the animator cannot be bounded: never culled.
    GameObject* elsewhere = world.CreateGameObject("Elsewhere");
    auto* skin = r.root->AddComponent<SkinnedMeshRenderer>();
    skin->setBones({&elsewhere->transform()});
    r.anim->Rebind();
    EXPECT_EQ(r.anim->viewRadius(), std::numeric_limits<float>::infinity());
}

// Runs two equal rigs side by side through a script of idling, blending and walking. The rig that
// is not culled serves as the reference, so no state times need to be worked out by hand.
TEST_F(AnimatorCulling, ACulledAnimatorRunsItsStatesAsOneInViewAndPosesAtOnceWhenSeen) {
    // Both behind the camera: one always animates, the other culls.
    Rig always = rig("Always", Vec3(-3, 0, -20), AnimatorCullingMode::AlwaysAnimate);
    Rig culled = rig("Culled", Vec3(3, 0, -20), AnimatorCullingMode::CullUpdateTransforms);
    // Taken before the first tick, so this is the pose the bones were built in.
    const Quat hipsAtRest = culled.hips->localRotation();
    const Vec3 spineAtRest = culled.spine->localPosition();
    struct Row {
        int frame;
        const char* what;
        bool go;
    };
    const Row script[] = {{0, "idle, events at the start", false}, {7, "idle's second cycle", false},
                          {10, "blending into the walk", true},    {16, "walking", true},
                          {30, "past the walk's step", true},      {34, "blending back", false},
                          {44, "idle again", false}};
    int frame = 0;
    for (const Row& row : script) {
        SCOPED_TRACE(row.what);
        // The frames up to the row's run with the previous value of "go"; the row's own frame is
        // the first with the new one.
        while (frame < row.frame) {
            frames(1);
            ++frame;
        }
        always.anim->SetBool("go", row.go);
        culled.anim->SetBool("go", row.go);
        frames(1);
        ++frame;
        AnimatorStateInfo a = always.anim->GetCurrentAnimatorStateInfo(0);
        AnimatorStateInfo c = culled.anim->GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(a.nameHash, c.nameHash);
        if (row.frame == 16) {
            EXPECT_TRUE(c.IsName("Walk"));
        }
        // Exact equality of floats is meant: both animators must add up the same steps, so even a
        // rounding difference would show that culling takes another path.
        EXPECT_EQ(a.normalizedTime, c.normalizedTime);
        EXPECT_EQ(always.anim->IsInTransition(0), culled.anim->IsInTransition(0));
        EXPECT_EQ(always.anim->GetNextAnimatorStateInfo(0).nameHash, culled.anim->GetNextAnimatorStateInfo(0).nameHash);
        // The lines keep their frame numbers, so events must agree in kind, order and frame.
        EXPECT_EQ(eventsOf("Always"), eventsOf("Culled"));
        // The one in the open poses; the culled one's bones wait where they stood.
        EXPECT_TRUE(culled.anim->poseCulled());
        EXPECT_FALSE(always.anim->poseCulled());
        EXPECT_EQ(culled.hips->localRotation(), hipsAtRest);
        EXPECT_EQ(culled.spine->localPosition(), spineAtRest);
    }
    // Two empty lists would also be equal, so this makes sure that events did fire.
    EXPECT_FALSE(eventsOf("Culled").empty());
    EXPECT_NE(always.hips->localRotation(), hipsAtRest);
    EXPECT_EQ(world.service<AnimationSystem>().culledCount(), 1u);

    // The camera turns round after the animators have stepped (as a follow camera does):
    // the pose is written before the frame is drawn, the same as the other's.
    hook->onLateUpdate = [&] { camObject->transform().setForward(Vec3(0, 0, -1)); };
    // Starting a blend in the same frame makes the late pose depend on this step's state, so an
    // outdated pose could not pass.
    always.anim->SetBool("go", true);
    culled.anim->SetBool("go", true);
    frames(1);
    EXPECT_FALSE(culled.anim->poseCulled());
    EXPECT_EQ(world.service<AnimationSystem>().culledCount(), 0u);
    const Quat qc = culled.hips->localRotation(), qa = always.hips->localRotation();
    // The four components are compared as plain floats, which leaves no tolerance for two
    // rotations that are merely close.
    EXPECT_EQ(std::vector<float>({qc.x, qc.y, qc.z, qc.w}), std::vector<float>({qa.x, qa.y, qa.z, qa.w}));
    EXPECT_EQ(culled.spine->localPosition(), always.spine->localPosition());
    // And from then on it poses with the animators' step.
    hook->onLateUpdate = nullptr;
    // The hook is gone but the camera keeps facing the rigs, so they stay in view without a late
    // turn.
    frames(3);
    EXPECT_FALSE(culled.anim->poseCulled());
    EXPECT_EQ(culled.spine->localPosition(), always.spine->localPosition());
}

// --- what counts as seen ---

struct SeenCase {
    const char* what;
    Vec3 at;                // the rig's origin
    int quality;            // 0 without shadows, 1 with
    Vec3 sun;               // the sun's rays; zero for no sun
    float shadowDistance;   // 0: the level's own
    bool animates;
};

void PrintTo(const SeenCase& c, std::ostream* os) { *os << c.what; }

// The fixture is already a GoogleTest Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AnimatorCullingSeen : public AnimatorCulling, public ::testing::WithParamInterface<SeenCase> {};

// The frustum's right side at depth 20 is at x = 20 · tan 30° · 16/9 ≈ 20.53; its plane's
// normal leans back by about 45.7°. At x = 25 the rig's sphere (2.43) is about 0.7 outside it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorCullingSeen,
    ::testing::Values(
        SeenCase{"in front of the camera", Vec3(0, 0, 20), 1, Vec3(0, -1, 0), 0, true},
        SeenCase{"touching the frustum's side", Vec3(22, 0, 20), 1, Vec3(0, -1, 0), 0, true},
        SeenCase{"behind the camera", Vec3(0, 0, -20), 1, Vec3(0, -1, 0), 0, false},
        SeenCase{"beyond the draw distance", Vec3(0, 0, 520), 0, Vec3(0, -1, 0), 0, false},
        SeenCase{"just outside, the sun overhead", Vec3(25, 0, 20), 1, Vec3(0, -1, 0), 0, false},
        SeenCase{"just outside, its shadow falling into view", Vec3(25, 0, 20), 1, Vec3(-1, -1, 0), 0, true},
        SeenCase{"the same at a low sun", Vec3(29, 0, 20), 1, Vec3(-1, -0.3f, 0), 0, true},
        SeenCase{"just outside, its shadow falling away", Vec3(25, 0, 20), 1, Vec3(1, -1, 0), 0, false},
        SeenCase{"the shadow into view, at a level without shadows", Vec3(25, 0, 20), 0, Vec3(-1, -1, 0), 0,
                 false},
        SeenCase{"the shadow into view but beyond where shadows are drawn", Vec3(25, 0, 20), 1, Vec3(-1, -1, 0),
                 1, false},
        SeenCase{"no sun, so no shadows", Vec3(25, 0, 20), 1, Vec3::zero(), 0, false}));

// The rig's sphere decides, not its origin: at x = 22 the origin is about 1 outside the side
// plane, less than the radius of 2.43, so it still animates. At z = 520 even the sphere's near
// edge, about 517.6, is past the draw distance of 500. With shadows on, a rig outside the frustum
// animates too if its shadow may fall into view.
TEST_P(AnimatorCullingSeen, AnimatesWhenItOrItsShadowMayShow) {
    const SeenCase& c = GetParam();
    // The replacement list keeps the shadowed level at index 1, so the case's quality number still
    // fits, and it is loaded before the level is chosen. With a shadow distance of 1, a rig about
    // 32 units from the camera casts no shadow that is drawn.
    if (c.shadowDistance > 0) {
        QualitySettings::load(nlohmann::json::parse(
            R"([{"name": "Flat", "shadows": false}, {"name": "Near", "shadows": true, "shadowDistance": )" +
            std::to_string(c.shadowDistance) + "}]"));
    }
    QualitySettings::SetQualityLevel(c.quality);
    // Zero stands for no sun and has no direction to normalise, so no light is made.
    if (c.sun != Vec3::zero()) sun(c.sun);
    Rig r = rig("Walker", c.at, AnimatorCullingMode::CullUpdateTransforms);
    const Vec3 spineAtRest = r.spine->localPosition();
    frames(3);
    EXPECT_EQ(!r.anim->poseCulled(), c.animates);
    // Idle raises the spine above its starting height of 1 from its first moments, so a written
    // pose shows as a changed position. The flag and the bones are checked separately, as either
    // could be wrong alone.
    EXPECT_EQ(r.spine->localPosition() != spineAtRest, c.animates);
    // Never culled when always animating, wherever it stands.
    r.anim->cullingMode = AnimatorCullingMode::AlwaysAnimate;
    // One frame is enough, so the mode is not fixed when the rig is bound.
    frames(1);
    EXPECT_FALSE(r.anim->poseCulled());
    EXPECT_NE(r.spine->localPosition(), spineAtRest);
}

// --- which cameras count ---

struct CameraCase {
    // The main camera faces away from the rig in each case, so the rig can be seen only through
    // the other one.
    const char* what;
    bool mainEnabled;   // the main camera (looking away from the rig)
    bool otherExists;   // an untagged camera looking at the rig
    bool otherEnabled;
    bool animates;
};

void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.what; }

class AnimatorCullingCameras : public AnimatorCulling, public ::testing::WithParamInterface<CameraCase> {};

// The second and third rows differ just in whether the main camera is enabled: while it is, the
// other camera's view does not count. A disabled camera counts as little as a missing one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorCullingCameras,
    ::testing::Values(CameraCase{"only the main camera, looking away", true, false, false, false},
                      CameraCase{"another camera sees it, but the main camera draws", true, true, true, false},
                      CameraCase{"the main camera disabled: the other draws and sees it", false, true, true, true},
                      CameraCase{"both disabled: nothing is drawn", false, true, false, false},
                      CameraCase{"no camera at all", false, false, false, false}));

TEST_P(AnimatorCullingCameras, OnlyTheCamerasThatDrawTheSceneCount) {
    const CameraCase& c = GetParam();
    // Without shadows the frustum alone decides.
    QualitySettings::SetQualityLevel(0);
    camObject->transform().setForward(Vec3(0, 0, -1));
    camera->setEnabled(c.mainEnabled);
    if (c.otherExists) {
        Camera* other = world.CreateGameObject("Other")->AddComponent<Camera>();
        // It keeps the default place and direction, at the origin and facing +Z, so the rig at
        // depth 20 is straight ahead. It has no tag, so it is not the main camera.
        other->setEnabled(c.otherEnabled);
    }
    Rig r = rig("Walker", Vec3(0, 0, 20), AnimatorCullingMode::CullUpdateTransforms);
    frames(2);
    EXPECT_EQ(!r.anim->poseCulled(), c.animates);
}

// --- changes between the animators' step and drawing ---

struct LateChangeCase {
    const char* what;
    Vec3 at;
    AnimatorCullingMode mode;
    // Gets the rig by reference and is called once, after the animators' step of the tested frame.
    std::function<void(World&, Rig&)> change;  // in LateUpdate
    bool posed;                                 // the pose is written before drawing
};

void PrintTo(const LateChangeCase& c, std::ostream* os) { *os << c.what; }

class AnimatorCullingLate : public AnimatorCulling, public ::testing::WithParamInterface<LateChangeCase> {};

// At x = 25, depth 20 the rig's sphere is just outside the frustum's right side.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorCullingLate,
    ::testing::Values(
        LateChangeCase{"nothing, in view", Vec3(0, 0, 20), AnimatorCullingMode::CullUpdateTransforms,
                       [](World&, Rig&) {}, true},
        LateChangeCase{"nothing, out of view", Vec3(25, 0, 20), AnimatorCullingMode::CullUpdateTransforms,
                       [](World&, Rig&) {}, false},
        LateChangeCase{"moved into view", Vec3(25, 0, 20), AnimatorCullingMode::CullUpdateTransforms,
                       [](World&, Rig& r) { r.root->transform().setPosition(Vec3(0, 0, 20)); }, true},
        LateChangeCase{"moved out of view", Vec3(0, 0, 20), AnimatorCullingMode::CullUpdateTransforms,
                       [](World&, Rig& r) { r.root->transform().setPosition(Vec3(0, 0, -20)); }, false},
        LateChangeCase{"disabled", Vec3(0, 0, 20), AnimatorCullingMode::CullUpdateTransforms,
                       [](World&, Rig& r) { r.anim->setEnabled(false); }, false},
        LateChangeCase{"its object deactivated", Vec3(0, 0, 20), AnimatorCullingMode::CullUpdateTransforms,
                       [](World&, Rig& r) { r.root->SetActive(false); }, false},
        LateChangeCase{"its controller taken away", Vec3(0, 0, 20), AnimatorCullingMode::CullUpdateTransforms,
                       [](World&, Rig& r) {
                           // Clearing the pointer does not unbind by itself; the layerCount call
                           // below makes the animator notice the change before drawing.
                           r.anim->controller = nullptr;
                           r.anim->layerCount();  // binds at once
                       },
                       false},
        LateChangeCase{"its arm stretched and the rig bound again: its bound reaches into view", Vec3(25, 0, 20),
                       AnimatorCullingMode::CullUpdateTransforms,
                       [](World&, Rig& r) {
                           // The arm now reaches 8 to the left, from x = 25 to about 17, inside
                           // the frustum's side at 20.53.
                           r.spine->Find("Arm")->setLocalPosition(Vec3(-8, 0, 0));
                           // The radius is measured at binding, so without this call the old one
                           // of about 2.43 would still hold and the rig would stay culled. The new
                           // one is 2 + 8 + 0.433 ≈ 10.43.
                           r.anim->Rebind();
                       },
                       true},
        LateChangeCase{"made to cull and stepped once more by hand", Vec3(0, 0, 20), AnimatorCullingMode::AlwaysAnimate,
                       [](World&, Rig& r) {
                           r.anim->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
                           // The rig has already stepped in this frame as one that animates
                           // without culling. This second step runs in the culling mode, and since
                           // the rig is in view its pose must still be written before drawing.
                           r.anim->Step(kDt);
                       },
                       true}));

// Each case first settles for three frames, then has its change made in LateUpdate of the fourth,
// when the animators' step has already judged what is in view. The flag read afterwards must match
// the scene as it is drawn, not as it was stepped.
TEST_P(AnimatorCullingLate, ThePoseBeforeDrawingFollowsWhatChangedAfterTheStep) {
    const LateChangeCase& c = GetParam();
    QualitySettings::SetQualityLevel(0);
    Rig r = rig("Walker", c.at, c.mode);
    // An arm on the spine's joint, as far out as the spine's own box.
    world.CreateGameObject("Arm", r.spine)->AddComponent<MeshRenderer>()->size = Vec3(0.5f, 0.5f, 0.5f);
    rig("Behind", Vec3(0, 0, -20), AnimatorCullingMode::CullUpdateTransforms);  // always one to cull
    frames(3);
    bool changed = false;
    hook->onLateUpdate = [&] {
        // exchange returns the old value, so the change runs at the first call and is skipped
        // later. The lambda refers to locals of this test while the hook lives in the fixture's
        // world, so no tick may follow once the test body has ended.
        if (!std::exchange(changed, true)) c.change(world, r);
    };
    frames(1);
    EXPECT_EQ(!r.anim->poseCulled(), c.posed);
}

// --- loading ---

TEST(AnimatorCullingMode, IsReadFromContentAndAnUnknownModeNamesItsPlace) {
    // This test does without the fixture, so it empties the static library itself before loading
    // its own clip and controller.
    AnimationLibrary::clear();
    TempContent content(
        {{"project.json", R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}]})"},
         {"clips/walk.json", kWalkClip},
         {"animators/walker.json", R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})"},
         {"scenes/good.json", R"({"objects": [{"name": "W", "components": [
              {"type": "Animator", "controller": "walker", "cullingMode": "CullUpdateTransforms"}]},
              {"name": "D", "components": [{"type": "Animator", "controller": "walker"}]}]})"},
         {"scenes/bad.json", R"({"objects": [{"name": "W", "components": [
              {"type": "Animator", "controller": "walker", "cullingMode": "CullTransforms"}]}]})"}});
    AnimationLibrary::loadContent(content.dir());
    World world;
    Content loader(content.dir());
    loader.loadProject();
    loader.buildSceneFile(world, "scenes/good.json");
    EXPECT_EQ(world.Find("W")->GetComponent<Animator>()->cullingMode, AnimatorCullingMode::CullUpdateTransforms);
    // "D" leaves the key out, which shows the default: without a mode in the content, an animator
    // is not culled.
    EXPECT_EQ(world.Find("D")->GetComponent<Animator>()->cullingMode, AnimatorCullingMode::AlwaysAnimate);
    GameObject* copy = world.Instantiate(*world.Find("W"));
    // The mode is part of what Instantiate copies, so a creature made from a culling original
    // culls as well.
    EXPECT_EQ(copy->GetComponent<Animator>()->cullingMode, AnimatorCullingMode::CullUpdateTransforms);
    // A world of its own keeps objects from the failing scene away from those checked above.
    World other;
    try {
        loader.buildSceneFile(other, "scenes/bad.json");
        FAIL() << "the unknown culling mode was accepted";
    } catch (const ContentError& e) {
        const std::string what = e.what();
        // Just the file, the place and the rejected value are looked for, so the rest of the
        // message may be reworded without breaking the test.
        EXPECT_NE(what.find("content/scenes/bad.json"), std::string::npos) << what;
        EXPECT_NE(what.find("/objects/0/components/0/cullingMode"), std::string::npos) << what;
        EXPECT_NE(what.find("CullTransforms"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace ew::test
