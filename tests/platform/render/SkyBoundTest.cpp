/*
 * Tests firstSkyRow, which gives the number of screen rows, counted from the bottom, whose pixels
 * are all covered by terrain. The promise is one-sided: rows below the result must be hidden by
 * ground, while rows from it upwards may show anything. The first test confirms this by walking a
 * ray for each promised pixel; the second checks that the answer drops to 0 where nothing can be
 * promised. meshFor() has to run first, as a terrain never asked for its mesh gives 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LakeGround.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec4.h"
#include "platform/render/SkyBound.h"
#include "platform/render/Terrain.h"

namespace ew {
namespace {

constexpr int kWidth = 64, kHeight = 36;
constexpr float kNear = 0.1f, kFar = 200;

/// Hills round a lake, 512 across, drawn at the finest level around the camera, and a
/// small screen whose every pixel can be checked by walking its ray over the ground.
struct SkyBoundFixture : ::testing::Test {
    World world;
    Terrain* ground = nullptr;

    void SetUp() override {
        ground = test::makeLakeGround(world);
        // The rays are checked against SampleHeight, so the drawn mesh has to follow the full
        // height field closely.
        ground->heightmapPixelError = 1e-4f;
    }

    struct View {
        Mat4 viewProj;
        Vec3 forward;
    };
    static View look(const Vec3& eye, float pitchDeg, float yawDeg) {
        const Quat q = Quat::Euler(pitchDeg, yawDeg, 0);
        return {Mat4::Perspective(60, static_cast<float>(kWidth) / kHeight, kNear, kFar) *
                    Mat4::View(eye, q),
                (q * Vec3::forward()).normalized()};
    }

    /// Does the ray through pixel (px, py) reach the ground between the near plane and the
    /// far? Walked in small steps, it must pass clearly under the ground's surface.
    bool groundHides(const View& v, const Vec3& eye, float px, float py) {
        const Mat4 inv = v.viewProj.inverse();
        // Depth 1 is the far plane; another depth on the pixel's line would give the same
        // direction. Row 0 is the bottom of the screen: py 0.5 gives 0.5 / 36 * 2 - 1 = -0.97.
        const Vec4 p = inv * Vec4(px / kWidth * 2 - 1, py / kHeight * 2 - 1, 1, 1);
        const Vec3 dir = (Vec3(p.x / p.w, p.y / p.w, p.z / p.w) - eye).normalized();
        // The near and far planes are measured along the view axis, not along the ray. A ray with
        // `along` 0.8 is walked for 200 / 0.8 = 250 units.
        const float along = Vec3::Dot(dir, v.forward);
        for (float t = 0; t * along < kFar; t += 0.25f) {
            const Vec3 at = eye + dir * t;
            // The 0.3 keeps a ray that merely grazes the surface from counting as hidden. Ground
            // met before the near plane is clipped away, so it hides nothing.
            if (at.y < ground->SampleHeight(at) - 0.3f) return t * along > kNear;
        }
        return false;
    }
};

TEST_F(SkyBoundFixture, EveryPixelBelowTheBoundLooksOntoTheGround) {
    struct Case {
        const char* what;
        Vec3 eye;
        float pitch, yaw;
        bool someHidden, allHidden;
    };
    const Case cases[] = {
        {"level over the lake", {256, 30, 120}, 0, 0, true, false},
        {"a little down, across the hills", {200, 40, 300}, 10, 70, true, false},
        {"straight down", {256, 60, 150}, 80, 0, true, true},
        {"up at the sky", {256, 30, 120}, -60, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ground->meshFor(c.eye, 600, kFar);
        const View v = look(c.eye, c.pitch, c.yaw);
        const int row = firstSkyRow(*ground, v.viewProj, c.eye, v.forward, kNear, kFar, kWidth,
                                    kHeight);
        ASSERT_GE(row, 0);
        ASSERT_LE(row, kHeight);
        // Rules out an empty pass: a bound of 0 would skip the pixel loop below.
        EXPECT_EQ(row > 0, c.someHidden) << row;
        EXPECT_EQ(row == kHeight, c.allHidden) << row;
        for (int y = 0; y < row; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                ASSERT_TRUE(groundHides(v, c.eye, x + 0.5f, y + 0.5f)) << x << ", " << y;
            }
        }
    }
}

TEST_F(SkyBoundFixture, PromisesNothingWhereTheGroundMayNotHide) {
    const Vec3 eye{256, 30, 120};
    ground->meshFor(eye, 600, kFar);
    const float here = ground->SampleHeight(eye);
    const View down = look(eye, 30, 0);
    // The same downward angle gives a bound above 0 from a good spot, so the zeros below come from
    // where the eye is.
    ASSERT_GT(firstSkyRow(*ground, down.viewProj, eye, down.forward, kNear, kFar, kWidth, kHeight),
              0);
    struct Case {
        const char* what;
        Vec3 eye;
    };
    const Case cases[] = {
        {"under the ground", {eye.x, here - 5, eye.z}},
        {"touching it", {eye.x, here + 0.01f, eye.z}},
        {"off its edge", {-50, 30, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const View v = look(c.eye, 30, 0);
        EXPECT_EQ(firstSkyRow(*ground, v.viewProj, c.eye, v.forward, kNear, kFar, kWidth, kHeight),
                  0);
    }
    // Nothing drawn yet: a terrain that was never asked for its mesh.
    GameObject* g = world.CreateGameObject("Undrawn");
    // Only the terrain differs from the first call in this test; the eye and the view are used
    // again.
    auto* undrawn = g->AddComponent<Terrain>();
    undrawn->resolution = 33;
    undrawn->size = 512;
    EXPECT_EQ(firstSkyRow(*undrawn, down.viewProj, eye, down.forward, kNear, kFar, kWidth, kHeight),
              0);
}

}  // namespace
}  // namespace ew
