/*
 * Checks how a camera maps between world and screen, and which camera Camera::main picks. The
 * projection tests send points to the screen and back, or compare them with positions known from
 * the screen size and the view angle. The other tests change tags, enabled flags, active states
 * and worlds, and ask for the main camera after each change. A fresh world with one tagged camera
 * is built for each test, while the screen size is set through a static call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace ew {
namespace {

struct CameraFixture : ::testing::Test {
    World world;
    Camera* cam = nullptr;

    void SetUp() override {
        Screen::setSize(1280, 720);
        GameObject* o = world.CreateGameObject("Main Camera");
        o->tag = "MainCamera";
        o->transform().setPosition(Vec3(10, 5, -20));
        // The camera is both moved and turned, so a conversion that left out either its position
        // or its rotation would not pass.
        o->transform().setRotation(Quat::Euler(15, 30, 0));
        cam = o->AddComponent<Camera>();
    }
};

TEST_F(CameraFixture, WorldToScreenAndBackIsTheSamePoint) {
    const Vec3 points[] = {{12, 4, -5}, {30, 10, 10}, {0, 0, 0}, {15, -3, -12}, {40, 20, 30}};
    for (const Vec3& p : points) {
        const Vec3 s = cam->WorldToScreenPoint(p);
        ASSERT_GT(s.z, 0) << "in front of the camera";
        // The z of a screen point is its depth in front of the camera, and the way back needs it:
        // x and y alone only give a ray.
        const Vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
        EXPECT_NEAR(back.z, p.z, 1e-3f);
    }
}

TEST_F(CameraFixture, ScreenPointsStartAtTheBottomLeft) {
    const Vec3 forward = cam->transform().position() + cam->transform().forward() * 50;
    const Vec3 centre = cam->WorldToScreenPoint(forward);
    EXPECT_NEAR(centre.x, 640, 1e-2f);
    EXPECT_NEAR(centre.y, 360, 1e-2f);
    EXPECT_NEAR(centre.z, 50, 1e-3f);
    // Up in the world is up on screen; right is right.
    EXPECT_GT(cam->WorldToScreenPoint(forward + cam->transform().up() * 5).y, 360);
    EXPECT_GT(cam->WorldToScreenPoint(forward + cam->transform().right() * 5).x, 640);
    // The top edge of the view at distance d is tan(fov / 2) * d above the centre.
    const float half = std::tan(30.0f * 3.14159265f / 180.0f) * 50;
    EXPECT_NEAR(cam->WorldToScreenPoint(forward + cam->transform().up() * half).y, 720, 0.05f);
    EXPECT_LT(
        cam->WorldToScreenPoint(cam->transform().position() - cam->transform().forward() * 5).z, 0);
}

TEST_F(CameraFixture, RayGoesThroughTheScreenPoint) {
    const Vec3 target(25, 2, 8);
    const Vec3 s = cam->WorldToScreenPoint(target);
    const Ray ray = cam->ScreenPointToRay(Vec2(s.x, s.y));
    EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-5f);
    const Vec3 expected = (target - cam->transform().position()).normalized();
    // Two unit vectors have a dot product of 1 only when they point the same way, so this compares
    // directions and leaves the ray's origin out.
    EXPECT_NEAR(Vec3::Dot(ray.direction, expected), 1, 1e-5f);
}

TEST_F(CameraFixture, MainIsTheEnabledTaggedCamera) {
    EXPECT_EQ(Camera::main(), cam);
    GameObject* other = world.CreateGameObject("Other");
    Camera* untagged = other->AddComponent<Camera>();
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is never the main one";
    other->tag = "MainCamera";
    EXPECT_EQ(Camera::main(), untagged);
    // Both cameras carry the tag now. Other drops out because its object is inactive, although its
    // Camera component is still enabled.
    other->SetActive(false);
    cam->setEnabled(true);
    EXPECT_EQ(Camera::main(), cam);
}

// The game asks for the main camera many times a frame; a camera that becomes the main one
// (made, enabled, retagged, its object activated) must be the answer on the very next call, and
// one that stops being it (destroyed, retagged away) never again.
TEST_F(CameraFixture, MainFollowsEveryChangeAtOnce) {
    ASSERT_EQ(Camera::main(), cam);
    GameObject* later = world.CreateGameObject("Later");
    later->tag = "MainCamera";
    Camera* second = later->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), cam) << "of two main cameras, the one on the object made first";
    cam->gameObject().tag = "Untagged";
    EXPECT_EQ(Camera::main(), second) << "retagged away";
    cam->gameObject().tag = "MainCamera";
    EXPECT_EQ(Camera::main(), cam) << "retagged back";

    // This one is enabled and shares the tagged object, so it stands in as soon as the first is
    // switched off.
    Camera* extra = cam->gameObject().AddComponent<Camera>();
    cam->setEnabled(false);
    EXPECT_EQ(Camera::main(), extra) << "the next enabled camera on the same object";
    cam->setEnabled(true);
    EXPECT_EQ(Camera::main(), cam) << "of two on one object, the one added first";

    GameObject* parent = world.CreateGameObject("Rig");
    // The rig is inactive before the child exists, so inRig is added under an inactive parent and
    // can first count when the parent is activated.
    parent->SetActive(false);
    GameObject* child = world.CreateGameObject("Lens", &parent->transform());
    child->tag = "MainCamera";
    Camera* inRig = child->AddComponent<Camera>();
    // This removes cam and extra together with their object; neither pointer may be used
    // afterwards.
    world.DestroyImmediate(&cam->gameObject());
    EXPECT_EQ(Camera::main(), second) << "destroyed";
    later->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr) << "the rig's camera is on an inactive object";
    parent->SetActive(true);
    EXPECT_EQ(Camera::main(), inRig) << "its object activated through its parent";

    {
        World other;  // the current world while it lives
        EXPECT_EQ(Camera::main(), nullptr) << "another world's cameras are not this one's";
    }
    // With the inner world gone, the lookup returns to the fixture's world and its cameras.
    EXPECT_EQ(Camera::main(), inRig);
}

}  // namespace
}  // namespace ew
