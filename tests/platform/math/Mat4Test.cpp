/*
 * Checks the 4×4 matrix against independent arithmetic: transforms against quaternion and vector
 * maths, projections against hand-computed points, and views against the inverse of the camera's
 * transform. The conventions that come out are column vectors, column-major storage, +Z as forward
 * in view space and a clip depth from -1 to 1. Poses() supplies the shared transforms for the TRS,
 * inverse and view tests. NearMatrix compares whole matrices, and Near from MathTestUtil.h
 * compares vectors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MathTestUtil.h"
#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"

namespace ew {
namespace {

::testing::AssertionResult NearMatrix(const Mat4& actual, const Mat4& expected, float tol) {
    // Stops at the first element that is off. The index is column-major, so element 12 is row 0 of
    // column 3.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual.m[i] - expected.m[i]) > tol) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << actual.m[i] << " vs " << expected.m[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// One set of arguments for Mat4::TRS; the view tests use only its position and rotation.
struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// The list is a function-local static, built on the first call and then shared by reference. It
// covers the identity, rotation with translation, uneven scale, and a small uniform scale. No
// scale is zero, since the inverse test needs every pose to be invertible.
const std::vector<Pose>& Poses() {
    static const std::vector<Pose> poses = {
        {{0, 0, 0}, Quat::identity(), {1, 1, 1}},
        {{3, -2, 7}, Quat::Euler(30, 45, 60), {1, 1, 1}},
        {{-10, 4, 0.5f}, Quat::Euler(-80, 190, 15), {2, 0.5f, 3}},
        {{0, 100, 0}, Quat::AngleAxis(123, Vec3(1, 1, 0)), {0.1f, 0.1f, 0.1f}},
    };
    return poses;
}

TEST(Mat4Trs, TransformsLikeScaleThenQuaternionThenTranslation) {
    const std::vector<Vec3> points = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5f, -3, 2}};
    for (const Pose& p : Poses()) {
        const Mat4 m = Mat4::TRS(p.position, p.rotation, p.scale);
        for (const Vec3& v : points) {
            // Scale acts along the local axes, before rotation. With uneven scale the other order
            // would give a different point.
            const Vec3 scaled = Vec3::Scale(p.scale, v);
            EXPECT_TRUE(Near(m.MultiplyPoint3x4(v), p.position + p.rotation * scaled, 1e-4f));
            EXPECT_TRUE(Near(m.MultiplyPoint(v), p.position + p.rotation * scaled, 1e-4f));
            // Directions are scaled and rotated but not moved, so the position is absent here.
            EXPECT_TRUE(Near(m.MultiplyVector(v), p.rotation * scaled, 1e-4f));
            EXPECT_TRUE(Near((m * Vec4(v, 1)).xyz(), p.position + p.rotation * scaled, 1e-4f));
        }
        // The rightmost factor acts first, so this product scales, rotates and then translates.
        EXPECT_TRUE(NearMatrix(
            m, Mat4::Translate(p.position) * Mat4::Rotate(p.rotation) * Mat4::Scale(p.scale),
            1e-5f));
    }
}

TEST(Mat4Layout, IsColumnMajorWithTranslationLast) {
    const Mat4 m = Mat4::TRS({4, 5, 6}, Quat::Euler(0, 90, 0), Vec3::one());
    // Element (row, column) sits at column × 4 + row, which puts the translation of column 3 at
    // indices 12 to 14.
    const float* d = m.data();
    EXPECT_EQ(d[12], 4.0f);
    EXPECT_EQ(d[13], 5.0f);
    EXPECT_EQ(d[14], 6.0f);
    EXPECT_EQ(d[15], 1.0f);
    // Column 2 is where local forward goes: +X after a yaw of 90°.
    EXPECT_TRUE(Near(m.GetColumn(2), Vec4(1, 0, 0, 0)));
    EXPECT_TRUE(Near(m.GetRow(3), Vec4(0, 0, 0, 1)));
    // The call operator takes the row first: (0, 3) is the same element as d[12].
    EXPECT_EQ(m(0, 3), 4.0f);
    EXPECT_EQ(m.GetPosition(), Vec3(4, 5, 6));
}

TEST(Mat4Product, ComposesRightToLeft) {
    const Mat4 a = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 2, 1});
    // A projection has a bottom row other than (0, 0, 0, 1), so the products also exercise the w
    // terms that plain transforms leave at zero.
    const Mat4 b = Mat4::Perspective(60, 1.5f, 0.3f, 100);
    const Vec4 v(0.5f, -1, 4, 1);
    EXPECT_TRUE(Near((a * b) * v, a * (b * v), 1e-4f));
    EXPECT_TRUE(Near((b * a) * v, b * (a * v), 1e-4f));
    // The tolerance is 0 because multiplying by the identity must not change a single element.
    EXPECT_TRUE(NearMatrix(a * Mat4::identity(), a, 0));
}

TEST(Mat4Inverse, UndoesTransformsAndProjections) {
    for (const Pose& p : Poses()) {
        const Mat4 m = Mat4::TRS(p.position, p.rotation, p.scale);
        EXPECT_TRUE(NearMatrix(m.inverse() * m, Mat4::identity(), 1e-4f));
        EXPECT_TRUE(NearMatrix(m * m.inverse(), Mat4::identity(), 1e-4f));
    }
    const Mat4 proj = Mat4::Perspective(70, 16.0f / 9.0f, 0.5f, 500);
    EXPECT_TRUE(NearMatrix(proj.inverse() * proj, Mat4::identity(), 1e-4f));
    // A projected point comes back through the inverse (picking rays rely on this).
    const Vec3 world(2, -1, 30);
    // MultiplyPoint divides by w, so this round trip goes through the perspective divide twice.
    // The looser tolerance allows for the rounding that adds at a depth of 30.
    EXPECT_TRUE(Near(proj.inverse().MultiplyPoint(proj.MultiplyPoint(world)), world, 1e-2f));
    // A scale of 0 on y flattens space and makes the determinant 0. With no inverse to return, the
    // result is the zero matrix.
    EXPECT_EQ(Mat4::Scale({1, 0, 1}).inverse(), Mat4::zero());
}

TEST(Mat4Transpose, SwapsRowsAndColumns) {
    const Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(10, 20, 30), {1, 2, 1});
    const Mat4 t = m.transpose();
    // Transposing only moves elements, so the comparison can be exact.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(t(r, c), m(c, r));
    // A pure rotation's transpose is its inverse.
    const Mat4 rot = Mat4::Rotate(Quat::Euler(40, -50, 60));
    EXPECT_TRUE(NearMatrix(rot.transpose() * rot, Mat4::identity(), 1e-5f));
}

TEST(Mat4Projection, PerspectiveMapsTheFrustumOntoTheClipCube) {
    const float fov = 60, aspect = 2, zNear = 1, zFar = 101;
    // Half the view height at distance 1, as fov is the vertical angle. At d = 10 the top edge is
    // at y ≈ 5.77, and aspect 2 puts the right edge at x ≈ 11.55.
    const float tanHalf = std::tan(fov * 0.5f * Mathf::Deg2Rad);
    const Mat4 proj = Mat4::Perspective(fov, aspect, zNear, zFar);
    struct Case {
        std::string name;
        Vec3 view;
        Vec3 ndc;
    };
    const float d = 10;
    // NDC depth at distance d: (f + n) / (f − n) − 2fn / ((f − n) d) = 1.02 − 0.202.
    const float depth = 0.818f;
    const std::vector<Case> cases = {
        {"centre of the near plane", {0, 0, zNear}, {0, 0, -1}},
        {"centre of the far plane", {0, 0, zFar}, {0, 0, 1}},
        {"top edge", {0, tanHalf * d, d}, {0, 1, depth}},
        {"right edge", {aspect * tanHalf * d, 0, d}, {1, 0, depth}},
        {"bottom-left, half way out",
         {-aspect * tanHalf * d / 2, -tanHalf * d / 2, d},
         {-0.5f, -0.5f, depth}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(proj.MultiplyPoint(c.view), c.ndc, 1e-4f)) << c.name;
        // Clip w is the distance in front of the camera.
        EXPECT_NEAR((proj * Vec4(c.view, 1)).w, c.view.z, 1e-5f) << c.name;
    }
    // Something behind the camera has negative clip w, so GL clips it.
    EXPECT_LT((proj * Vec4(0, 0, -5, 1)).w, 0.0f);
}

TEST(Mat4Projection, OrthoMapsTheBoxOntoTheClipCube) {
    const Mat4 proj = Mat4::Ortho(-4, 4, -3, 3, 0.5f, 10.5f);
    struct Case {
        Vec3 view;
        Vec3 ndc;
    };
    // Each axis maps linearly. In the last case x is 2/4, y is −1.5/3, and depth 3 lies a quarter
    // of the way from 0.5 to 10.5, so z = 2 × 0.25 − 1 = −0.5.
    const std::vector<Case> cases = {
        {{-4, -3, 0.5f}, {-1, -1, -1}},
        {{4, 3, 10.5f}, {1, 1, 1}},
        {{0, 0, 5.5f}, {0, 0, 0}},
        {{2, -1.5f, 3}, {0.5f, -0.5f, -0.5f}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(proj.MultiplyPoint(c.view), c.ndc));
    // An orthographic projection leaves w at 1, so size does not shrink with distance.
    EXPECT_EQ(proj(3, 3), 1.0f);
}

TEST(Mat4View, IsTheInverseOfTheCameraTransform) {
    for (const Pose& p : Poses()) {
        const Mat4 view = Mat4::View(p.position, p.rotation);
        // The pose's scale is left out on purpose: a view matrix has only position and rotation to
        // undo.
        const Mat4 cameraToWorld = Mat4::TRS(p.position, p.rotation, Vec3::one());
        EXPECT_TRUE(NearMatrix(view, cameraToWorld.inverse(), 1e-4f));
        const Vec3 world(1, 2, 3);
        // The same result by hand: make the point relative to the camera first, then turn it back
        // by the inverse rotation.
        EXPECT_TRUE(Near(view.MultiplyPoint3x4(world),
                         Quat::Inverse(p.rotation) * (world - p.position), 1e-4f));
    }
}

TEST(Mat4View, LookAtPutsTheTargetStraightAhead) {
    struct Case {
        std::string name;
        Vec3 eye;
        Vec3 target;
        Vec3 probe;         // a world point …
        Vec3 expectedView;  // … and where it lands in view space
    };
    // From the east the camera looks along −X, so world +Z is on its right and the probe lands at
    // x = 1, depth 10. In the last case the probe is (0, 0, 5) from the eye, which splits evenly
    // between the tilted up and forward axes: 5/√2 = √12.5 each.
    const std::vector<Case> cases = {
        {"from behind", {0, 0, -10}, {0, 0, 0}, {0, 1, 0}, {0, 1, 10}},
        {"from the east", {10, 0, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 10}},
        {"from above and behind",
         {0, 5, -5},
         {0, 0, 0},
         {0, 5, 0},
         {0, std::sqrt(12.5f), std::sqrt(12.5f)}},
    };
    for (const Case& c : cases) {
        const Mat4 view = Mat4::LookAt(c.eye, c.target);
        EXPECT_TRUE(Near(view.MultiplyPoint3x4(c.probe), c.expectedView, 1e-4f)) << c.name;
        const Vec3 t = view.MultiplyPoint3x4(c.target);
        EXPECT_NEAR(t.x, 0, 1e-4f) << c.name;
        EXPECT_NEAR(t.y, 0, 1e-4f) << c.name;
        // Forward is +Z in view space, so a target in front has positive depth.
        EXPECT_GT(t.z, 0) << c.name;
    }
    // A point in front of the camera lands inside the clip cube, centred.
    const Mat4 viewProj =
        Mat4::Perspective(60, 16.0f / 9.0f, 0.3f, 1000) * Mat4::LookAt({0, 20, -30}, {0, 0, 0});
    const Vec3 ndc = viewProj.MultiplyPoint({0, 0, 0});
    EXPECT_NEAR(ndc.x, 0, 1e-4f);
    EXPECT_NEAR(ndc.y, 0, 1e-4f);
    EXPECT_GT(ndc.z, -1);
    EXPECT_LT(ndc.z, 1);
}

}  // namespace
}  // namespace ew
