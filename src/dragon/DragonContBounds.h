#pragma once

#include "platform/core/Reflection.h"
#include "platform/math/Vec3.h"

namespace ew {

class Terrain;

/// The edge of a dragon's world. A dragon that heads out within `edgeBand` units of
/// the terrain's border is turned back towards the middle, harder the nearer it comes,
/// and from `edgeStop` units of the border on it can no longer move outwards at all, so
/// it never reaches the edge, walking or flying. In flight it is also held below
/// `ceiling` units above the ground beneath it: the nose is pushed down and the climb
/// taken away over the last `ceilingBand` units, so the ground stays in view. Walking,
/// it is stopped and turned aside at the walls it meets instead of being driven into
/// them (see `wall`).
struct DragonContBounds {
    EW_STRUCT()
    float edgeBand = 60;
    float edgeStop = 8;
    /// Turn rate towards the middle at the inner end of the band, radians per second.
    float edgeTurn = 1.5f;
    float ceiling = 140;
    float ceilingBand = 30;
    /// Nose-down rate at the ceiling, radians per second.
    float ceilingPitch = 0.8f;
    /// Walking, how far ahead of the body's middle a wall is looked for: its half length
    /// and a little more (0: not looked for).
    float wallReach = 2.4f;

    template <class F>
    static void Describe(F& f) {
        f("edgeBand", &DragonContBounds::edgeBand, Range{0, 10000});
        f("edgeStop", &DragonContBounds::edgeStop, Range{0, 10000});
        f("edgeTurn", &DragonContBounds::edgeTurn, Range{0, 100});
        f("ceiling", &DragonContBounds::ceiling, Range{1, 100000});
        f("ceilingBand", &DragonContBounds::ceilingBand, Range{0, 100000});
        f("ceilingPitch", &DragonContBounds::ceilingPitch, Range{0, 100});
        f("wallReach", &DragonContBounds::wallReach, Range{0, 100});
    }

    /// What holding a dragon in costs this step.
    struct Push {
        /// Added to the angular velocity (world, radians per second).
        Vec3 spin;
        /// The velocity with the forbidden parts taken away.
        Vec3 velocity;
        bool active = false;
    };

    /// How far (0 outside the band, 1 from `edgeStop` on) the point is into the border
    /// band, and the horizontal direction back towards the middle (zero outside).
    void edge(const Terrain& terrain, const Vec3& position, float& depth, Vec3& inward) const;
    /// A dragon walking with `velocity` (horizontal, along its axes `fwd` and `right`)
    /// whose look ahead met a face with the normal `normal`: when the face is a wall
    /// (steeper than 60 degrees) and the walk goes into it, the walk stops there and,
    /// going forwards, the nose is turned along the wall at `edgeTurn`, to the side it is
    /// nearer, so that the dragon walks on beside it. A capsule that leans on a slope and
    /// is driven into a wall is turned by the wall about its middle (nose down walking
    /// downhill, up walking uphill) harder the more it leans, faster than it rights
    /// itself; one that slides sideways along a wall rolls like a log. Neither happens.
    Push wall(const Vec3& velocity, const Vec3& fwd, const Vec3& right, const Vec3& normal) const;
    /// The push for a dragon at `position` with axes `fwd`, `right` and velocity
    /// `velocity` over `terrain` (none: no push).
    Push hold(Terrain* terrain, const Vec3& position, const Vec3& fwd, const Vec3& right,
              const Vec3& velocity, bool flying) const;
};

}  // namespace ew
