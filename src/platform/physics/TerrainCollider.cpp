/*
 * Keeps a shared heightmap and describes it to physics as a terrain shape; swapping the heightmap
 * tells the physics scene.
 */
#include "platform/physics/TerrainCollider.h"

#include "platform/core/Register.h"
#include "platform/physics/PhysicsScene.h"

namespace ew {

EW_REGISTER_COMPONENT(TerrainCollider)

void TerrainCollider::setHeightmap(std::shared_ptr<const Heightmap> heightmap) {
    heightmap_ = std::move(heightmap);
    detail::PhysicsScene::shapeChanged(*this);
}

ColliderShape TerrainCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Terrain;
    // A non-owning pointer, null until a heightmap is set; shapeData() hands out the owning one.
    s.heightmap = heightmap_.get();
    return s;
}

}  // namespace ew
