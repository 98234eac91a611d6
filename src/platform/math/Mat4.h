#pragma once

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

namespace ew {

/// A 4×4 float matrix, column-major as OpenGL ES expects: m[col * 4 + row]. Columns 0–2
/// are the transformed X, Y, Z axes and m[12..14] the translation; points are column
/// vectors multiplied on the right (M * v), so (A * B) * v == A * (B * v).
///
/// Cameras: a camera looks along its own +Z with +Y up, like every object in our
/// left-handed world. The view matrix is simply the inverse of the camera's transform, so
/// view space is left-handed too: +X right, +Y up, +Z into the screen. Perspective and
/// Ortho then map view-space z = near to NDC z = −1 and z = far to +1 (the GL ES default
/// depth range), with clip w = +z for perspective. Nothing mirrors along the way, so a
/// triangle keeps its world-space winding as seen from the camera: faces that are
/// clockwise when seen from their front stay clockwise on screen (glFrontFace(GL_CW)).
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    /// The identity (also what a default-constructed Mat4 holds).
    static constexpr Mat4 identity() { return Mat4{}; }
    /// A matrix of zeros (what inverse() gives for a singular matrix).
    static constexpr Mat4 zero() {
        Mat4 r;
        for (float& v : r.m) v = 0;
        return r;
    }

    /// Element at `row`, `col` (both 0–3).
    constexpr float operator()(int row, int col) const { return m[col * 4 + row]; }
    /// Mutable element at `row`, `col`.
    constexpr float& operator()(int row, int col) { return m[col * 4 + row]; }
    /// Pointer to the 16 floats in column-major order, for glUniformMatrix4fv(…, GL_FALSE, …).
    const float* data() const { return m; }
    /// Mutable pointer to the 16 floats.
    float* data() { return m; }

    /// Column `i` (0–3) as a vector; column 3 is (translation, 1) for an affine matrix.
    Vec4 GetColumn(int i) const;
    /// Row `i` (0–3) as a vector.
    Vec4 GetRow(int i) const;
    /// Set column `i` (0–3).
    void SetColumn(int i, const Vec4& v);
    /// The translation part (m[12], m[13], m[14]).
    Vec3 GetPosition() const { return {m[12], m[13], m[14]}; }

    /// Scale, then rotate, then translate: TRS(p, r, s) * v == p + r * Scale(s, v).
    static Mat4 TRS(const Vec3& position, const Quat& rotation, const Vec3& scale);
    /// A pure translation.
    static Mat4 Translate(const Vec3& offset);
    /// A pure rotation (the same rotation as `rotation * v`).
    static Mat4 Rotate(const Quat& rotation);
    /// A pure (possibly non-uniform) scale.
    static Mat4 Scale(const Vec3& scale);

    /// Perspective projection of view space (+Z forward, see above) to GL ES clip space.
    /// `fovYDeg` is the full vertical field of view, `aspect` width / height; near and far
    /// are positive distances along +Z, near < far.
    static Mat4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    /// Orthographic projection of the view-space box [left, right] × [bottom, top] ×
    /// [zNear, zFar] (z along +Z) to the GL ES clip cube.
    static Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    /// World-to-view matrix of a camera at `position` with `rotation` (the inverse of its
    /// rigid transform).
    static Mat4 View(const Vec3& position, const Quat& rotation);
    /// World-to-view matrix of a camera at `eye` looking at `target`, with up as close to
    /// `up` as possible (View of LookRotation(target − eye, up)).
    static Mat4 LookAt(const Vec3& eye, const Vec3& target, const Vec3& up = Vec3::up());

    /// The general inverse; a singular matrix gives zero().
    Mat4 inverse() const;
    /// Rows and columns swapped.
    Mat4 transpose() const;

    /// The point `p` transformed with perspective divide (for projections). A result with
    /// w == 0 is returned undivided.
    Vec3 MultiplyPoint(const Vec3& p) const;
    /// The point `p` transformed by the affine part (rotation, scale, translation) only.
    Vec3 MultiplyPoint3x4(const Vec3& p) const;
    /// The direction `v` transformed by the upper 3×3 (no translation).
    Vec3 MultiplyVector(const Vec3& v) const;
};

/// Matrix product: (a * b) * v == a * (b * v).
Mat4 operator*(const Mat4& a, const Mat4& b);
/// The column vector `v` transformed by `a`.
Vec4 operator*(const Mat4& a, const Vec4& v);
/// Element-wise exact comparison.
bool operator==(const Mat4& a, const Mat4& b);
/// Not ==.
bool operator!=(const Mat4& a, const Mat4& b);

}  // namespace ew
