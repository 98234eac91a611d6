#pragma once

#include <memory>

#include "platform/core/Heightmap.h"
#include "platform/physics/Collider.h"

namespace ew {

/// A height-field terrain from a Heightmap (given in code, the same one the
/// terrain is drawn from). The grid starts at the object's position and runs
/// along its +X and +Z; the object's scale stretches it. Each grid cell
/// collides as two triangles split along the diagonal from its (x, z + 1)
/// corner to its (x + 1, z) corner.
class TerrainCollider : public Collider {
    EW_COMPONENT(TerrainCollider, Collider)
public:
    /// The heights (shared, never modified). Takes effect at the next physics
    /// step or query; an invalid heightmap is reported and collides with nothing.
    void setHeightmap(std::shared_ptr<const Heightmap> heightmap);
    const std::shared_ptr<const Heightmap>& heightmap() const { return heightmap_; }

    ColliderShape shape() const override;
    std::shared_ptr<const void> shapeData() const override { return heightmap_; }

private:
    std::shared_ptr<const Heightmap> heightmap_;
};

}  // namespace ew
