#include "platform/render/SkyBound.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Vec4.h"
#include "platform/render/Terrain.h"

namespace ew {

namespace {

// Room for rounding between this arithmetic and the rasteriser's.
constexpr float kHeightMargin = 0.05f;
// Ground this near the far plane may round to the sky's depth there: not counted on.
constexpr float kFarShare = 0.9f;
// The camera's clearance is measured over a box this wide around it.
constexpr float kClearanceReach = 2.0f;

}  // namespace

int firstSkyRow(const Terrain& ground, const Mat4& viewProj, const Vec3& camPos,
                const Vec3& forward, float nearPlane, float farPlane, int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    const Mat4 inv = viewProj.inverse();
    if (inv == Mat4::zero()) return 0;
    // Above the ground where it stands, with room enough that the ground it looks onto lies
    // beyond the near plane.
    const float highHere =
        ground.highestDrawnGround(camPos.x - kClearanceReach, camPos.z - kClearanceReach,
                                  camPos.x + kClearanceReach, camPos.z + kClearanceReach);
    const float clearance = std::min(camPos.y - highHere, kClearanceReach);
    if (!(clearance > 0)) return 0;

    // The way from the eye through a pixel centre (to its point on the far plane).
    auto ray = [&](float px, float py) {
        const Vec4 p = inv * Vec4(px / static_cast<float>(width) * 2 - 1,
                                  py / static_cast<float>(height) * 2 - 1, 1, 1);
        return Vec3(p.x / p.w, p.y / p.w, p.z / p.w) - camPos;
    };
    // Does the ray come down to `floor` within `reach` of the camera (in x and z), nearer
    // than the far plane? Then, having started above the ground, it has met it on the way.
    auto meets = [&](const Vec3& v, float floor, float reach) {
        if (!(v.y < 0)) return false;
        const float length = v.magnitude();
        if (!(clearance * Vec3::Dot(v, forward) > 1.5f * nearPlane * length)) return false;
        const Vec3 at = v * ((camPos.y - floor) / -v.y);
        return std::fabs(at.x) <= reach && std::fabs(at.z) <= reach &&
               Vec3::Dot(at, forward) < kFarShare * farPlane;
    };

    // Boxes of growing reach around the camera, each with the lowest the ground gets in it:
    // a row is hidden when both its end pixels' rays come down to that within the box (the
    // rays between them land between theirs: a row of pixels is a line on the screen, and
    // lines map to lines on the plane they come down to).
    const float left = 0.5f, right = static_cast<float>(width) - 0.5f;
    int hidden = 0;  // the rows below this one are hidden
    for (float reach = farPlane / 64; reach <= farPlane * 1.001f; reach *= 2) {
        const float floor = ground.lowestDrawnGround(camPos.x - reach, camPos.z - reach,
                                                     camPos.x + reach, camPos.z + reach) -
                            kHeightMargin;
        if (!std::isfinite(floor)) break;  // a wider box does no better
        int row = hidden;
        while (row < height) {
            const float py = static_cast<float>(row) + 0.5f;
            if (!meets(ray(left, py), floor, reach) || !meets(ray(right, py), floor, reach)) break;
            ++row;
        }
        hidden = row;
        if (hidden == height) break;
    }
    return hidden;
}

}  // namespace ew
