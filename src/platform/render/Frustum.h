#pragma once

#include <array>

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

namespace ew {

/// A plane n·x + d ≥ 0 inside, n of unit length.
struct FrustumPlane {
    Vec3 n;
    float d = 0;
};

/// The six planes of the view volume of a view-projection matrix (left, right, bottom, top,
/// near, far), normalised, inside facing.
inline std::array<FrustumPlane, 6> FrustumPlanes(const Mat4& viewProjection) {
    const Mat4& m = viewProjection;
    std::array<FrustumPlane, 6> out{};
    auto row = [&](int r) { return Vec4(m(r, 0), m(r, 1), m(r, 2), m(r, 3)); };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i) {
        Vec3 n = p[i].xyz();
        float len = n.magnitude();
        if (len < 1e-12f) len = 1;
        out[static_cast<std::size_t>(i)] = {n / len, p[i].w / len};
    }
    return out;
}

}  // namespace ew
