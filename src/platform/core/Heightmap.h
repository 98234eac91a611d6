#pragma once

#include <vector>

#include "platform/math/Vec3.h"

namespace ew {

/// A terrain's heights: a square grid of `resolution` × `resolution` samples
/// spread over `size` × `size` world units in x and z, starting at the owning
/// object's origin. The renderer draws it and the physics terrain collider is
/// built from the very same samples.
struct Heightmap {
    int resolution = 0;             // samples per side (at least 2 to be usable)
    float size = 0;                 // world units per side
    std::vector<float> heights;     // world heights, row by row along z, x fastest

    /// The sample at grid point (ix, iz), clamped to the grid.
    float sample(int ix, int iz) const;
    /// Height at local (x, z) on the grid's triangles (each cell split from its
    /// (x, z + 1) corner to its (x + 1, z) corner); edges clamp.
    float heightAt(float x, float z) const;
    /// Upward unit normal at local (x, z), from the neighbouring samples.
    Vec3 normalAt(float x, float z) const;
    /// World units between neighbouring samples.
    float spacing() const { return resolution > 1 ? size / static_cast<float>(resolution - 1) : 0; }
    float minHeight() const;
    float maxHeight() const;
};

}  // namespace ew
