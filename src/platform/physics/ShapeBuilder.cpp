/*
 * Builds the Bullet shape for one collider record, with its offset, its volume and a copy of the
 * description and scale it was made from. Build() clears the record first, so a mesh or heightmap
 * that fails the checks leaves no shape and zero volume, with a warning naming the object.
 * Triangle meshes read the caller's vertex and index arrays in place, which is why the record also
 * holds on to keepAlive; hulls copy their points. Same() compares two descriptions without the
 * scale, which has to be checked separately.
 */
#include "platform/physics/ShapeBuilder.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Heightmap.h"
#include "platform/core/Log.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/TerrainShape.h"
#include "platform/physics/TriangleMesh.h"

namespace ew::detail {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr btScalar kBoxMargin = btScalar(0.04);
constexpr btScalar kHullMargin = btScalar(0.01);

// Sizes must stay positive when an object is mirrored, while centres keep the sign: at scale -2 a
// centre of 1 moves to -2 and a size of 1 becomes 2.
Vec3 absScale(const Vec3& s) {
    return {std::abs(s.x), std::abs(s.y), std::abs(s.z)};
}

// Bullet gets raw pointers to these arrays, so bad indices have to be caught first: with 8
// vertices, 7 is the last one allowed. An empty index list passes, since a hull needs only
// vertices.
bool meshUsable(const TriangleMesh* mesh, const std::string& who) {
    if (!mesh || mesh->vertices.empty()) {
        log::warning("mesh collider of \"" + who + "\" has no mesh: it collides with nothing");
        return false;
    }
    if (mesh->indices.size() % 3 != 0) {
        log::warning("mesh collider of \"" + who + "\": the index count is not a multiple of 3");
        return false;
    }
    for (std::uint32_t i : mesh->indices) {
        if (i >= mesh->vertices.size()) {
            log::warning("mesh collider of \"" + who + "\": index " + std::to_string(i) +
                         " is past the " + std::to_string(mesh->vertices.size()) + " vertices");
            return false;
        }
    }
    return true;
}

void buildHull(ColliderRecord& r, const TriangleMesh& mesh, const Vec3& s) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Inverted bounds that the first point replaces. They would stay inverted for an empty mesh,
    // which meshUsable() has already refused.
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (const Vec3& v : mesh.vertices) {
        const btVector3 p = toBt(Vec3::Scale(v, s));
        // Passing false puts off the bounds update, which recalcLocalAabb() then does once for all
        // the points.
        hull->addPoint(p, false);
        lo.setMin(p);
        hi.setMax(p);
    }
    hull->recalcLocalAabb();
    if (mesh.vertices.size() > 16) hull->optimizeConvexHull();
    hull->setMargin(kHullMargin);
    const btVector3 ext = hi - lo;
    // The volume of the bounding box, not of the hull itself: bounds of 2 × 1 × 3 count as 6
    // whatever the hull's form.
    r.volume = static_cast<float>(ext.x() * ext.y() * ext.z());
    r.shape = std::move(hull);
}

}  // namespace

// Mesh and heightmap are compared by address, so data edited in place still counts as the same
// shape.
bool ShapeBuilder::Same(const ColliderShape& a, const ColliderShape& b) {
    return a.kind == b.kind && a.center == b.center && a.size == b.size && a.radius == b.radius &&
           a.height == b.height && a.axis == b.axis && a.mesh == b.mesh &&
           a.heightmap == b.heightmap;
}

void ShapeBuilder::Build(ColliderRecord& r, const ColliderShape& shape,
                         std::shared_ptr<const void> keepAlive, const Vec3& scale,
                         bool forDynamicBody, const std::string& who) {
    // The order matters: a triangle mesh shape points into meshInterface, which points into the
    // arrays behind keepAlive, so each is let go before what it depends on.
    r.shape.reset();
    r.meshInterface.reset();
    r.keepAlive = keepAlive;
    r.offset.setIdentity();
    r.volume = 0;
    r.built = shape;
    r.builtScale = scale;
    // Cleared before building, so a collider whose data is refused also counts as built.
    r.shapeDirty = false;
    const Vec3 s = absScale(scale);
    switch (shape.kind) {
        case ColliderShape::Kind::Box: {
            const Vec3 half = absScale(Vec3::Scale(shape.size, s)) * 0.5f;
            auto box = std::make_unique<btBoxShape>(toBt(half));
            const float smallest = std::min({half.x, half.y, half.z});
            // Half extents under 0.08 get a margin of half the smallest one, so the margin cannot
            // fill a thin box: 0.05 gives 0.025. The 1e-4 floor covers a flat box.
            if (smallest < 2 * kBoxMargin)
                box->setMargin(std::max(btScalar(smallest) / 2, btScalar(1e-4)));
            r.shape = std::move(box);
            r.offset.setOrigin(toBt(Vec3::Scale(shape.center, scale)));
            r.volume = 8 * half.x * half.y * half.z;
            return;
        }
        case ColliderShape::Kind::Sphere: {
            // A sphere cannot be stretched, so the largest axis scale wins: radius 0.5 at scale
            // (1, 3, 2) becomes 1.5. The floor below applies to the shape only, so a zero radius
            // still has zero volume.
            const float radius = std::abs(shape.radius) * std::max({s.x, s.y, s.z});
            r.shape = std::make_unique<btSphereShape>(std::max(radius, 1e-4f));
            r.offset.setOrigin(toBt(Vec3::Scale(shape.center, scale)));
            r.volume = 4.0f / 3.0f * kPi * radius * radius * radius;
            return;
        }
        case ColliderShape::Kind::Capsule: {
            const int axis = std::clamp(shape.axis, 0, 2);
            // The radius follows the larger scale of the two axes across the capsule. With axis 1,
            // radius 0.5, height 2 and scale (2, 3, 1), the radius is 1, the length 6 and the core
            // 4.
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float radius = std::max(std::abs(shape.radius) * across, 1e-4f);
            const float length = std::abs(shape.height) * s[axis];
            // The height includes both round caps, while Bullet wants only the straight part
            // between them. A capsule shorter than its diameter gets a core of 0 and so becomes a
            // sphere.
            const float core = std::max(length - 2 * radius, 0.0f);
            if (axis == 0) {
                r.shape = std::make_unique<btCapsuleShapeX>(radius, core);
            } else if (axis == 2) {
                r.shape = std::make_unique<btCapsuleShapeZ>(radius, core);
            } else {
                r.shape = std::make_unique<btCapsuleShape>(radius, core);
            }
            r.offset.setOrigin(toBt(Vec3::Scale(shape.center, scale)));
            r.volume = kPi * radius * radius * core + 4.0f / 3.0f * kPi * radius * radius * radius;
            return;
        }
        case ColliderShape::Kind::ConvexMesh:
        case ColliderShape::Kind::TriangleMesh: {
            if (!meshUsable(shape.mesh, who)) return;
            // Bullet's triangle mesh shape is meant for bodies that do not move dynamically, so
            // such a mesh falls back to its hull.
            const bool hull = shape.kind == ColliderShape::Kind::ConvexMesh || forDynamicBody;
            if (hull) {
                if (shape.kind == ColliderShape::Kind::TriangleMesh) {
                    log::warning(
                        "mesh collider of \"" + who +
                        "\" is on a dynamic body: it collides as its convex hull (set convex)");
                }
                buildHull(r, *shape.mesh, s);
                return;
            }
            if (shape.mesh->indices.empty()) {
                log::warning("mesh collider of \"" + who +
                             "\" has no triangles: it collides with nothing");
                return;
            }
            btIndexedMesh part;
            // Three indices make one triangle, so 36 indices give 12. The strides and types below
            // must match the memory layout of the index array and Vec3, because Bullet steps
            // through the raw bytes.
            part.m_numTriangles = static_cast<int>(shape.mesh->indices.size() / 3);
            part.m_triangleIndexBase =
                reinterpret_cast<const unsigned char*>(shape.mesh->indices.data());
            part.m_triangleIndexStride = 3 * sizeof(std::uint32_t);
            part.m_numVertices = static_cast<int>(shape.mesh->vertices.size());
            part.m_vertexBase = reinterpret_cast<const unsigned char*>(shape.mesh->vertices.data());
            part.m_vertexStride = sizeof(Vec3);
            part.m_indexType = PHY_INTEGER;
            part.m_vertexType = PHY_FLOAT;
            r.meshInterface = std::make_unique<btTriangleIndexVertexArray>();
            r.meshInterface->addIndexedMesh(part, PHY_INTEGER);
            // The last argument puts off building the tree, because setLocalScaling() builds it
            // for the final scale; without scaling it has to be built explicitly.
            auto tri = std::make_unique<btBvhTriangleMeshShape>(r.meshInterface.get(), true, false);
            // The signed scale is used here, so a mirrored object gets a mirrored mesh.
            const btVector3 bs = toBt(scale);
            if ((bs - btVector3(1, 1, 1)).length2() > SIMD_EPSILON) {
                tri->setLocalScaling(bs);  // rebuilds the tree for the scale
            } else {
                tri->buildOptimizedBvh();
            }
            r.shape = std::move(tri);
            return;
        }
        case ColliderShape::Kind::Terrain: {
            const Heightmap* map = shape.heightmap;
            // One infinite or NaN height would spoil the bounds taken from the lowest and highest
            // values, so every sample is checked.
            const bool usable =
                map && map->resolution >= 2 && map->size > 0 && std::isfinite(map->size) &&
                map->heights.size() == static_cast<std::size_t>(map->resolution) *
                                           static_cast<std::size_t>(map->resolution) &&
                std::all_of(map->heights.begin(), map->heights.end(),
                            [](float h) { return std::isfinite(h); });
            if (!usable) {
                log::warning("terrain collider of \"" + who +
                             "\" has no usable heightmap (at least 2 × 2 finite heights, "
                             "resolution² of them, "
                             "a positive size): it collides with nothing");
                return;
            }
            const float lo = map->minHeight(), hi = map->maxHeight();
            auto field = std::make_unique<TerrainShape>(map->resolution, map->resolution,
                                                        map->heights.data(), lo, hi);
            const float step = map->spacing();
            // The field's samples lie one unit apart, so the spacing goes into the horizontal
            // scale, while the heights take only the object's own. With size 100, heights from 0
            // to 20 and scale 1, the offset set below is (50, 10, 50).
            field->setLocalScaling(btVector3(step * s.x, s.y, step * s.z));
            field->buildAccelerator();
            // Bullet centres the field on its bounds; our grid starts at the object's origin.
            r.offset.setOrigin(
                btVector3(map->size * 0.5f * s.x, (lo + hi) * 0.5f * s.y, map->size * 0.5f * s.z));
            r.shape = std::move(field);
            return;
        }
    }
}

}  // namespace ew::detail
