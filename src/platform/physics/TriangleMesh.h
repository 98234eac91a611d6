#pragma once

#include <cstdint>
#include <vector>

#include "platform/math/Vec3.h"

namespace ew {

/// Vertices and triangles for a mesh collider, in the owning object's local
/// frame. Three indices per triangle, wound clockwise seen from the front
/// (the renderer's winding); rays hit triangles from the front only.
struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;
};

}  // namespace ew
