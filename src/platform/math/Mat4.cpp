/*
 * Builds and applies column-major 4×4 transforms. TRS is the base for the translate, rotate and
 * scale builders, while View writes a camera's rigid inverse directly and LookAt derives the
 * rotation for it. The projections map view space to clip space, and MultiplyPoint finishes that
 * path with the divide by w. Degenerate projection input gives the identity, whereas a matrix that
 * cannot be inverted gives zeros.
 */
#include "platform/math/Mat4.h"

#include <cassert>
#include <cmath>

#include "platform/math/Mathf.h"

namespace ew {

Vec4 Mat4::GetColumn(int i) const {
    // The index check exists only in builds with assertions enabled, so callers must keep i within
    // 0–3 themselves.
    assert(i >= 0 && i < 4);
    return {m[i * 4], m[i * 4 + 1], m[i * 4 + 2], m[i * 4 + 3]};
}

Vec4 Mat4::GetRow(int i) const {
    assert(i >= 0 && i < 4);
    // Neighbours in a row lie four floats apart because storage runs down the columns.
    return {m[i], m[4 + i], m[8 + i], m[12 + i]};
}

void Mat4::SetColumn(int i, const Vec4& v) {
    assert(i >= 0 && i < 4);
    m[i * 4] = v.x;
    m[i * 4 + 1] = v.y;
    m[i * 4 + 2] = v.z;
    m[i * 4 + 3] = v.w;
}

Mat4 Mat4::TRS(const Vec3& position, const Quat& rotation, const Vec3& scale) {
    Mat4 r;
    // Each of the first three columns is the image of a unit axis, scaled before it is stored.
    // Their w of 0 keeps translation out of directions, and the 1 in column 3 lets it act on
    // points.
    r.SetColumn(0, Vec4(rotation * Vec3::right() * scale.x, 0));
    r.SetColumn(1, Vec4(rotation * Vec3::up() * scale.y, 0));
    r.SetColumn(2, Vec4(rotation * Vec3::forward() * scale.z, 0));
    r.SetColumn(3, Vec4(position, 1));
    return r;
}

Mat4 Mat4::Translate(const Vec3& offset) {
    return TRS(offset, Quat::identity(), Vec3::one());
}

Mat4 Mat4::Rotate(const Quat& rotation) {
    return TRS(Vec3::zero(), rotation, Vec3::one());
}

Mat4 Mat4::Scale(const Vec3& scale) {
    return TRS(Vec3::zero(), Quat::identity(), scale);
}

Mat4 Mat4::Perspective(float fovYDeg, float aspect, float zNear, float zFar) {
    const float tanHalf = std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
    // A degenerate camera would fill the matrix with inf/NaN and blank the whole frame.
    if (tanHalf == 0.0f || aspect == 0.0f || zNear == zFar) return identity();
    const float f = 1.0f / tanHalf;
    // Starting from zeros matters: the identity's 1 at (3, 3) would otherwise be added to clip w.
    Mat4 r = zero();
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // These two terms give z = near → −1 and z = far → +1 after the divide. With near 1 and far 3
    // they are 2 and −3: z = 1 gives (2 − 3) / 1 = −1, and z = 3 gives (6 − 3) / 3 = 1.
    r(2, 2) = (zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Copies view-space z into clip w, so the later divide shrinks distant points.
    r(3, 2) = 1.0f;
    return r;
}

Mat4 Mat4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    if (left == right || bottom == top || zNear == zFar) return identity();
    // The identity's bottom row stays in place, so w remains 1 and the divide changes nothing. For
    // left 0 and right 800, the x scale is 0.0025 and the offset −1, so x = 800 lands on 1.
    Mat4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Mat4 Mat4::View(const Vec3& position, const Quat& rotation) {
    // The inverse of a rigid transform: transposed rotation, rotated negated translation.
    const Vec3 axes[3] = {rotation * Vec3::right(), rotation * Vec3::up(),
                          rotation * Vec3::forward()};
    Mat4 r;
    for (int row = 0; row < 3; ++row) {
        r(row, 0) = axes[row].x;
        r(row, 1) = axes[row].y;
        r(row, 2) = axes[row].z;
        // The axes are rows here, so the translation is the negated position measured along each
        // axis. An unrotated camera at z = −10 gets +10, placing the world origin ten units ahead.
        r(row, 3) = -Vec3::Dot(axes[row], position);
    }
    return r;
}

Mat4 Mat4::LookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    // When the normalized direction from eye to target is zero, LookRotation returns the identity,
    // leaving a view that only translates.
    return View(eye, Quat::LookRotation(target - eye, up));
}

Mat4 Mat4::inverse() const {
    const Mat4& a = *this;
    // Laplace expansion by 2×2 minors of the top two and bottom two rows.
    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    // Each s minor is multiplied by the c minor of the two remaining columns, with indices adding
    // up to 5: s0 covers columns 0 and 1, c5 covers columns 2 and 3.
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero counts as singular, so a tiny determinant still yields an inverse with
    // large elements. An overflowed or NaN determinant takes the zero path too.
    if (det == 0.0f || !std::isfinite(det)) return zero();
    const float k = 1.0f / det;
    Mat4 r;
    // The elements are the transposed cofactors divided by the determinant. Result columns 0 and 1
    // reuse the c minors, columns 2 and 3 the s minors.
    r(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    r(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    r(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    r(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    r(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    r(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    r(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    r(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    r(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    r(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    r(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    r(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    r(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    r(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    r(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    r(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    return r;
}

Mat4 Mat4::transpose() const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
    return r;
}

Vec3 Mat4::MultiplyPoint(const Vec3& p) const {
    const Vec4 h = *this * Vec4(p, 1.0f);
    // Under Perspective, w equals view-space z, so this covers points in the camera's own plane.
    if (h.w == 0.0f) return h.xyz();
    return h.xyz() / h.w;
}

Vec3 Mat4::MultiplyPoint3x4(const Vec3& p) const {
    // The bottom row is ignored, so this agrees with MultiplyPoint only when that row is (0, 0, 0,
    // 1).
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12],
            m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::MultiplyVector(const Vec3& v) const {
    // The result keeps any scale in the matrix, so a unit direction may come back with another
    // length.
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

Mat4 operator*(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a(row, k) * b(k, col);
            r(row, col) = sum;
        }
    }
    return r;
}

Vec4 operator*(const Mat4& a, const Vec4& v) {
    return {a.m[0] * v.x + a.m[4] * v.y + a.m[8] * v.z + a.m[12] * v.w,
            a.m[1] * v.x + a.m[5] * v.y + a.m[9] * v.z + a.m[13] * v.w,
            a.m[2] * v.x + a.m[6] * v.y + a.m[10] * v.z + a.m[14] * v.w,
            a.m[3] * v.x + a.m[7] * v.y + a.m[11] * v.z + a.m[15] * v.w};
}

bool operator==(const Mat4& a, const Mat4& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

bool operator!=(const Mat4& a, const Mat4& b) {
    return !(a == b);
}

}  // namespace ew
