#include "dragon/DragonContBounds.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Terrain.h"

namespace ew {

namespace {

// Units per second of sinking per unit above the ceiling, and the fastest sink.
constexpr float kSinkRate = 2;
constexpr float kMaxSink = 20;

// 0 at the band's inner edge, 1 at the stop line and beyond it (also outside the terrain).
float bandDepth(float distanceToBorder, float band, float stop) {
    if (distanceToBorder >= band) return 0;
    if (band <= stop) return 1;
    return std::clamp((band - distanceToBorder) / (band - stop), 0.0f, 1.0f);
}

}  // namespace

void DragonContBounds::edge(const Terrain& terrain, const Vec3& position, float& depth,
                            Vec3& inward) const {
    const Vec3 o = terrain.transform().position();
    const float size = terrain.size;
    const float west = bandDepth(position.x - o.x, edgeBand, edgeStop);
    const float east = bandDepth(o.x + size - position.x, edgeBand, edgeStop);
    const float south = bandDepth(position.z - o.z, edgeBand, edgeStop);
    const float north = bandDepth(o.z + size - position.z, edgeBand, edgeStop);
    depth = std::max({west, east, south, north});
    inward = Vec3(west - east, 0, south - north).normalized();
}

DragonContBounds::Push DragonContBounds::wall(const Vec3& velocity, const Vec3& fwd,
                                              const Vec3& right, const Vec3& normal) const {
    Push push{Vec3::zero(), velocity, false};
    const Vec3 across(normal.x, 0, normal.z);
    // Steeper than 60 degrees: the face's normal lies within 30 degrees of the horizontal.
    if (std::fabs(normal.y) > 0.5f || across.sqrMagnitude() < 1e-6f) return push;
    const Vec3 n = across.normalized();
    if (Vec3::Dot(Vec3(velocity.x, 0, velocity.z), n) >= 0) return push;
    push.active = true;
    push.velocity = Vec3(0, velocity.y, 0);
    if (Vec3::Dot(velocity, fwd) > 0) {
        const float side = Vec3::Dot(Vec3(right.x, 0, right.z), n);
        push.spin = Vec3::up() * (side >= 0 ? edgeTurn : -edgeTurn);  // a positive yaw turns right
    }
    return push;
}

DragonContBounds::Push DragonContBounds::hold(Terrain* terrain, const Vec3& position,
                                              const Vec3& fwd, const Vec3& right,
                                              const Vec3& velocity, bool flying) const {
    Push push{Vec3::zero(), velocity, false};
    if (!terrain) return push;

    float depth = 0;
    Vec3 inward;
    edge(*terrain, position, depth, inward);
    if (depth > 0 && inward.sqrMagnitude() > 0) {
        push.active = true;
        // Turn until the nose points well back into the valley: a soft turn at the band's
        // start, a firm one at the stop line.
        const Vec3 flatFwd = Vec3(fwd.x, 0, fwd.z).normalized();
        if (Vec3::Dot(flatFwd, inward) < 0.7f) {
            const float side = Vec3::Dot(Vec3(right.x, 0, right.z), inward);
            const float turn = side >= 0 ? 1.0f : -1.0f;  // a positive yaw turns right
            push.spin = push.spin + Vec3::up() * (edgeTurn * depth * turn);
        }
        // Take away the share of the outward motion that the depth says: all of it at the
        // stop line, so the border itself is never reached.
        const float along = Vec3::Dot(push.velocity, inward);
        if (along < 0) push.velocity = push.velocity - inward * (along * depth);
    }

    if (flying) {
        const float floor = terrain->transform().position().y + terrain->SampleHeight(position);
        const float above = position.y - floor;
        const float start = ceiling - ceilingBand;
        float c = 0;
        if (above >= ceiling) {
            c = 1;
        } else if (above > start && ceilingBand > 0) {
            c = (above - start) / ceilingBand;
        }
        if (c > 0) {
            push.active = true;
            if (push.velocity.y > 0) push.velocity.y -= push.velocity.y * c;
            // Where the ground falls away below a level flight, sink back under the ceiling.
            if (above > ceiling) {
                const float sink = std::min((above - ceiling) * kSinkRate, kMaxSink);
                push.velocity.y = std::min(push.velocity.y, -sink);
            }
            // A positive turn about the right axis lowers the nose.
            if (fwd.y > 0) push.spin = push.spin + right * (ceilingPitch * c);
        }
    }
    return push;
}

}  // namespace ew
