#pragma once

#include <cstdint>
#include <memory>

#include "platform/math/Color32.h"
#include "platform/math/Vec3.h"
#include "platform/render/Mesh.h"

namespace ew {

/// The shapes content can ask a MeshRenderer for.
enum class MeshShape : std::uint8_t {
    Box,
    Sphere,
    Cylinder,
    Cone,
    Plane,
    Pyramid,
    Wedge,
    Rock,
    PineTree,
    RoundTree,
    Bush,
    GrassTuft
};

/// Low-poly, flat-shaded meshes made from a few numbers: our art is built by
/// code, never loaded. `size` is the full extent along x, y and z. Solids are
/// centred on the origin; trees, bushes and grass stand on it (y from 0 up);
/// planes lie in y = 0 facing up. `color` is every vertex's colour (trees and
/// bushes bring their own bark and leaf colours and ignore it).
struct MeshBuilder {
    static Mesh Box(const Vec3& size, Color32 color = Color32(255, 255, 255));
    /// `segments` around the equator (at least 3); half as many rings.
    static Mesh Sphere(const Vec3& size, int segments = 12, Color32 color = Color32(255, 255, 255));
    static Mesh Cylinder(const Vec3& size, int segments = 12,
                         Color32 color = Color32(255, 255, 255));
    /// Base at y = −size.y / 2, apex at +size.y / 2.
    static Mesh Cone(const Vec3& size, int segments = 12, Color32 color = Color32(255, 255, 255));
    /// `segments` × `segments` squares (at least 1).
    static Mesh Plane(const Vec3& size, int segments = 1, Color32 color = Color32(255, 255, 255));
    /// A four-sided cone.
    static Mesh Pyramid(const Vec3& size, Color32 color = Color32(255, 255, 255));
    /// A ramp: full height at −z, down to nothing at +z (horns, fins, wing blades).
    static Mesh Wedge(const Vec3& size, Color32 color = Color32(255, 255, 255));
    /// A lumpy icosahedron; `seed` picks the lumps.
    static Mesh Rock(const Vec3& size, std::uint32_t seed, Color32 color = Color32(255, 255, 255));
    /// Trunk and stacked cones; stands on the origin.
    static Mesh PineTree(const Vec3& size);
    /// Trunk and a lumpy crown; stands on the origin.
    static Mesh RoundTree(const Vec3& size, std::uint32_t seed = 1);
    static Mesh Bush(const Vec3& size, std::uint32_t seed = 1);
    /// A few leaning blades; stands on the origin.
    static Mesh GrassTuft(const Vec3& size, Color32 color = Color32(120, 150, 60));

    /// Any shape by its enum (the MeshRenderer's content fields).
    static Mesh Make(MeshShape shape, const Vec3& size, int segments, Color32 color,
                     std::uint32_t seed);
};

}  // namespace ew
