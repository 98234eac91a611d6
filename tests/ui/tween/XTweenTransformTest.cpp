/*
 * Checks how a transform tween and its camera variant blend one object between two reference
 * objects. Each test builds its scene in the fixture's World, then tweenOn hands over the
 * references and ticks once so that the tween's start step can capture what it needs. From there
 * Sample puts the tween at a chosen factor, and the test reads the result from the object, its
 * RectTransform or the driven camera. Errors logged along the way collect in the fixture, which is
 * how missing cameras are observed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweenTransform.h"
#include "ui/tween/XTweenTransformCamera.h"

namespace ew {
namespace {

void expectVec(const Vec3& got, const Vec3& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
}

class XTweenTransformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The sink captures this, so it must not outlive the fixture: TearDown clears it before
        // errors is destroyed. The text arrives as a view, and emplace_back copies it into a
        // string that lasts beyond the call.
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
    }
    void TearDown() override { log::setSink(nullptr); }

    GameObject* pose(const std::string& name, Vec3 position, Vec3 euler, Vec3 scale) {
        GameObject* o = world.CreateGameObject(name);
        o->transform().setPosition(position);
        o->transform().setEulerAngles(euler);
        o->transform().setLocalScale(scale);
        return o;
    }
    Camera* camera(GameObject* o, float fov, float nearClip, float farClip, Color background) {
        auto* c = o->AddComponent<Camera>();
        c->fieldOfView = fov;
        c->nearClipPlane = nearClip;
        c->farClipPlane = farClip;
        c->backgroundColor = background;
        return c;
    }
    /// Add a stopped tween between two references and run its start step.
    template <class T>
    T* tweenOn(GameObject* o, GameObject* from, GameObject* to) {
        auto* t = o->AddComponent<T>();
        t->from = from;
        t->to = to;
        // Stopped before the tick, so the start step runs without playback moving the object and
        // Sample alone decides the factor. The references are set before the tick too, because the
        // start step resolves them.
        t->playing = false;
        world.Tick(0.25f);
        return t;
    }

    World world;
    std::vector<std::string> errors;
};

TEST_F(XTweenTransformTest, BlendsPositionAnglesAndScaleBetweenTheReferences) {
    GameObject* a = pose("A", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    GameObject* b = pose("B", {10, 4, 0}, {0, 90, 0}, {2, 3, 4});
    // The mover's own position of 7 on each axis takes no part when both references are given.
    // Halfway, y is 0 + (4 - 0) * 0.5 = 2 and scale z is 1 + (4 - 1) * 0.5 = 2.5.
    GameObject* o = pose("Mover", {7, 7, 7}, {0, 0, 0}, {1, 1, 1});
    auto* t = tweenOn<XTweenTransform>(o, a, b);
    t->Sample(0.5f);
    expectVec(o->transform().position(), {5, 2, 0}, "position");
    expectVec(o->transform().eulerAngles(), {0, 45, 0}, "angles");
    expectVec(o->transform().localScale(), {1.5f, 2, 2.5f}, "scale");
    t->Sample(1);
    expectVec(o->transform().position(), {10, 4, 0}, "position at the end");
    EXPECT_TRUE(errors.empty());
}

TEST_F(XTweenTransformTest, AMissingReferenceIsTheObjectItself) {
    GameObject* b = pose("B", {10, 0, 0}, {0, 0, 0}, {1, 1, 1});
    GameObject* o = pose("Mover", {4, 0, 0}, {0, 0, 0}, {1, 1, 1});
    // The start step replaces the null from with the tween's own object, so its x of 4 becomes the
    // start value and halfway to B is 4 + (10 - 4) * 0.5 = 7.
    auto* t = tweenOn<XTweenTransform>(o, nullptr, b);
    EXPECT_EQ(t->from.get(), o);
    t->Sample(0);
    expectVec(o->transform().position(), {4, 0, 0}, "from the object's own start");
    t->Sample(0.5f);
    expectVec(o->transform().position(), {7, 0, 0}, "halfway");
}

TEST_F(XTweenTransformTest, SetStartAndEndValueSwapInTheObjectButKeepTheCapturedPoses) {
    GameObject* a = pose("A", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    GameObject* b = pose("B", {10, 0, 0}, {0, 0, 0}, {1, 1, 1});
    GameObject* o = pose("Mover", {3, 0, 0}, {0, 0, 0}, {1, 1, 1});
    auto* t = tweenOn<XTweenTransform>(o, a, b);
    // Called after the start step, these change the references but not the poses captured from A
    // and B. Were the poses read again from the object, both ends would be x = 3 and the sample
    // below would give 3 instead of 5.
    t->SetStartValue();
    t->SetEndValue();
    EXPECT_EQ(t->from.get(), o);
    EXPECT_EQ(t->to.get(), o);
    t->Sample(0.5f);
    expectVec(o->transform().position(), {5, 0, 0}, "still between A and B");
}

struct SizeCase {
    const char* what;
    bool targetIsRect, fromIsRect, toIsRect;
    Vec2 sizeAtHalf;  // the target starts at 80 × 60
};

TEST_F(XTweenTransformTest, AUiObjectTakesTheSizeOnlyWhenAReferenceIsAUiObject) {
    // With both rects, halfway is (100 + 200) / 2 = 150 by (50 + 150) / 2 = 100. In the second row
    // the target's own 80 × 60 is not the start size, which would give 140 × 105. The zeros in the
    // last row are never compared, since that target has no rect.
    const SizeCase cases[] = {
        {"both UI", true, true, true, {150, 100}},
        {"only to", true, false, true, {150, 125}},  // from lends (100, 100)
        {"no UI reference", true, false, false, {80, 60}},
        {"plain target", false, true, true, {0, 0}},
    };
    for (const SizeCase& c : cases) {
        // Objects from earlier rows stay in the world and are ticked again, but their tweens are
        // stopped. References are passed as pointers, so the repeated names cause no mix-up.
        GameObject* a = world.CreateGameObject("A");
        GameObject* b = world.CreateGameObject("B");
        GameObject* o = world.CreateGameObject("Mover");
        if (c.fromIsRect) a->AddComponent<ui::RectTransform>()->setSizeDelta({100, 50});
        if (c.toIsRect) b->AddComponent<ui::RectTransform>()->setSizeDelta({200, 150});
        ui::RectTransform* rect = nullptr;
        if (c.targetIsRect) {
            rect = o->AddComponent<ui::RectTransform>();
            rect->setSizeDelta({80, 60});
        }
        auto* t = tweenOn<XTweenTransform>(o, a, b);
        t->Sample(0.5f);
        if (rect) {
            EXPECT_NEAR(rect->sizeDelta().x, c.sizeAtHalf.x, 1e-3) << c.what;
            EXPECT_NEAR(rect->sizeDelta().y, c.sizeAtHalf.y, 1e-3) << c.what;
        }
        // A plain target must also stay plain: the tween may not add a RectTransform just because
        // its references have one.
        EXPECT_EQ(o->GetComponent<ui::RectTransform>() != nullptr, c.targetIsRect) << c.what;
    }
}

TEST_F(XTweenTransformTest, CameraTweenDrivesTheFromReferencesCameraBetweenBothLenses) {
    GameObject* a = pose("A", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    GameObject* b = pose("B", {0, 10, 0}, {0, 0, 0}, {1, 1, 1});
    Camera* ca = camera(a, 40, 0.1f, 100, Color(0, 0, 0, 1));
    camera(b, 80, 0.5f, 300, Color(1, 0, 1, 1));
    GameObject* o = pose("Rig", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    Camera* own = camera(o, 60, 0.3f, 1000, Color(0, 1, 0, 1));
    auto* t = tweenOn<XTweenTransformCamera>(o, a, b);
    // The camera on from is both the source of the first lens and the one written to. Halfway its
    // far plane is (100 + 300) / 2 = 200, and red goes from 0 to 1 through 0.5.
    EXPECT_EQ(t->camera(), ca);
    t->Sample(0.5f);
    EXPECT_NEAR(ca->fieldOfView, 60, 1e-4);
    EXPECT_NEAR(ca->nearClipPlane, 0.3f, 1e-4);
    EXPECT_NEAR(ca->farClipPlane, 200, 1e-3);
    EXPECT_NEAR(ca->backgroundColor.r, 0.5f, 1e-4);
    EXPECT_NEAR(ca->backgroundColor.g, 0, 1e-4);
    EXPECT_NEAR(ca->backgroundColor.b, 0.5f, 1e-4);
    expectVec(o->transform().position(), {0, 5, 0}, "the pose moves the tween's own object");
    EXPECT_EQ(own->fieldOfView, 60) << "the object's own camera is not the one driven";
    EXPECT_TRUE(errors.empty());
}

TEST_F(XTweenTransformTest, CameraTweenFallsBackToItsOwnCameraAndReportsReferencesWithout) {
    GameObject* a = pose("A", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    GameObject* b = pose("B", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    camera(b, 80, 0.5f, 300, Color(1, 1, 1, 1));
    GameObject* o = pose("Rig", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    Camera* own = camera(o, 60, 0.3f, 1000, Color(0, 0, 0, 1));
    auto* t = tweenOn<XTweenTransformCamera>(o, a, b);
    // With no camera on A, the tween drives the one on its own object. The missing reference is
    // still reported, exactly once, by the start step.
    EXPECT_EQ(t->camera(), own);
    EXPECT_EQ(errors, (std::vector<std::string>{"Camera missing on A"}));
    t->Sample(0);
    EXPECT_NEAR(own->fieldOfView, 60, 1e-4) << "A lends the driven camera's own lens";
    // The start lens is the rig's own and the end lens is B's, so the field of view is 60 + (80 -
    // 60) * 0.5 = 70 and the far plane (1000 + 300) / 2 = 650.
    t->Sample(0.5f);
    EXPECT_NEAR(own->fieldOfView, 70, 1e-4);
    EXPECT_NEAR(own->farClipPlane, 650, 1e-3);
}

TEST_F(XTweenTransformTest, CameraTweenWithNoCameraAnywhereReportsItAndStaysPut) {
    GameObject* a = pose("A", {0, 0, 0}, {0, 0, 0}, {1, 1, 1});
    GameObject* b = pose("B", {10, 0, 0}, {0, 0, 0}, {1, 1, 1});
    GameObject* o = pose("Rig", {3, 0, 0}, {0, 0, 0}, {1, 1, 1});
    auto* t = tweenOn<XTweenTransformCamera>(o, a, b);
    EXPECT_EQ(t->camera(), nullptr);
    // The whole list is compared, so the order counts too: the tween's own object first, then
    // from, then to.
    EXPECT_EQ(errors, (std::vector<std::string>{"Missing Camera on Rig", "Camera missing on A",
                                                "Camera missing on B"}));
    // Tries both ways of moving the object, playback and a direct Sample. A working tween would
    // stand at B's x = 10 at factor 1; without a camera even the pose part is left alone.
    t->playing = true;
    for (int i = 0; i < 6; ++i) world.Tick(0.25f);
    t->Sample(1);
    expectVec(o->transform().position(), {3, 0, 0}, "inert");
}

}  // namespace
}  // namespace ew
