#pragma once

#include <array>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/math/Vec3.h"

namespace ew {

class Camera;
class Light;
class World;

/// What the cameras that draw the scene can see at one moment of a frame: their
/// frusta (out to the quality level's draw distance, as the renderer clips them)
/// and the sun's shadows falling into them. For work that only matters on screen,
/// such as an animator writing the pose of a monster nobody can see.
///
/// The cameras counted are the main camera, or, when there is none, every enabled
/// camera of the world (the renderer draws through one of them).
class ViewVolumes {
public:
    /// Take the cameras, the sun and the quality level as they stand now.
    void gather(const World& world);
    /// No camera draws the scene (nothing can be seen).
    bool empty() const { return frusta_.empty(); }

    /// True when some point within `radius` of `centre`, or the shadow such a point
    /// casts on the ground, may show through one of the cameras. Conservative: it may
    /// answer true for a sphere just out of view, never false for one in view.
    bool seen(const Vec3& centre, float radius) const;

    /// How far along the sun's rays a shadow is followed, for a body within `radius`
    /// of `centre`: the ground may lie below the body's lowest point by as much again
    /// as the body is tall (a slope falling away), and the rays come down at the sun's
    /// height; never farther than the shadows are drawn. 0 without shadows.
    float shadowReach(float radius) const;

private:
    /// A plane n·x + d >= 0 inside; `alongRays` = n · (the sun's rays), how fast a
    /// point moving along them gains on the plane.
    struct Plane {
        Vec3 n;
        float d = 0;
        float alongRays = 0;
    };
    using Frustum = std::array<Plane, 6>;

    void addCamera(const Camera& camera, float drawDistance);

    std::vector<Frustum> frusta_;
    std::vector<Camera*> cameras_;  // scratch
    Ref<Light> sun_;                // the last sun found, kept so that it is not searched for every frame
    bool shadows_ = false;
    Vec3 shadowDir_;         // along the sun's rays, unit
    float perHeight_ = 0;    // ray length per unit of height fallen
    float shadowCap_ = 0;    // the shadow distance: no shadow is drawn farther off
};

}  // namespace ew
