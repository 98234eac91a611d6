/*
 * Holds a shared mesh and describes it as a convex hull or as plain triangles.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/Register.h"
#include "platform/physics/PhysicsScene.h"

namespace ew {

EW_REGISTER_COMPONENT(MeshCollider)

void MeshCollider::setMesh(std::shared_ptr<const TriangleMesh> mesh) {
    mesh_ = std::move(mesh);
    detail::PhysicsScene::shapeChanged(*this);
}

ColliderShape MeshCollider::shape() const {
    ColliderShape s;
    s.kind = convex ? ColliderShape::Kind::ConvexMesh : ColliderShape::Kind::TriangleMesh;
    // Non-owning, and null until a mesh is set; shapeData() supplies the owning pointer.
    s.mesh = mesh_.get();
    return s;
}

}  // namespace ew
