#pragma once

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/TriangleMesh.h"

namespace ew {

/// A collider made from a mesh given in code (`setMesh`). Convex: the convex
/// hull of the vertices, usable on any body. Not convex: the triangles
/// themselves, for static colliders and kinematic bodies (on a dynamic body a
/// triangle mesh is treated as its convex hull, with a warning).
class MeshCollider : public Collider {
    EW_COMPONENT(MeshCollider, Collider)
public:
    bool convex = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("convex", &MeshCollider::convex);
    }

    /// The mesh to collide with (shared, never modified). Takes effect at the
    /// next physics step or query.
    void setMesh(std::shared_ptr<const TriangleMesh> mesh);
    const std::shared_ptr<const TriangleMesh>& mesh() const { return mesh_; }

    ColliderShape shape() const override;
    std::shared_ptr<const void> shapeData() const override { return mesh_; }

private:
    std::shared_ptr<const TriangleMesh> mesh_;
};

}  // namespace ew
