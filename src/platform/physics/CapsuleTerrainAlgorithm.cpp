#include "platform/physics/CapsuleTerrainAlgorithm.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeTests.h"
#include "platform/physics/TerrainShape.h"

namespace ew::detail {
namespace {

struct TriangleContacts : btTriangleCallback {
    btVector3 a, b;            // the capsule's core in the terrain's frame
    btVector3 coreLo, coreHi;  // its bounds
    btVector3 lo, hi;          // the same, grown by its radius and the contact reach
    btScalar radius = 0;
    btScalar reach = 0;
    bool upIsOut = false;  // a terrain: its surface faces +y
    const btTransform* frame = nullptr;
    btManifoldResult* result = nullptr;
    // A terrain's grid: 1 / cell size along x and z, and how far from a cell's diagonal
    // a unit of (u + v) is (u, v the position in the cell, 0 to 1 across it).
    btScalar invSx = 0, invSz = 0, diagonal = 0;
    btScalar cull2 = 0;  // squared distances beyond this cannot make a contact

    void processTriangle(btVector3* tri, int, int) override { triangle(tri[0], tri[1], tri[2]); }

    void triangle(const btVector3& t0, const btVector3& t1, const btVector3& t2) {
        // Bounds first: most triangles near the capsule cannot reach it.
        btVector3 tlo = t0, thi = t0;
        tlo.setMin(t1);
        tlo.setMin(t2);
        thi.setMax(t1);
        thi.setMax(t2);
        if (tlo.x() > hi.x() || thi.x() < lo.x() || tlo.y() > hi.y() || thi.y() < lo.y() ||
            tlo.z() > hi.z() || thi.z() < lo.z()) {
            return;
        }
        exact(t0, t1, t2);
    }

    // The terrain's triangles, a cell at a time. Both triangles span the cell's x and z,
    // so its corners give their bounds. Most triangles round a standing capsule are turned
    // away before any closest-point work by a lower bound on their distance from the core:
    // the gaps between the core's bounds and the triangle's, up and across, with the part of
    // the cell beyond the triangle's diagonal left out. A triangle that passes is met
    // exactly as any other, so the contacts are those the walk over every triangle gives.
    void cell(const TerrainShape::Cell& c) {
        if (c.x0 > hi.x() || c.x1 < lo.x() || c.z0 > hi.z() || c.z1 < lo.z()) return;
        const btScalar gx = std::max({btScalar(0), c.x0 - coreHi.x(), coreLo.x() - c.x1});
        const btScalar gz = std::max({btScalar(0), c.z0 - coreHi.z(), coreLo.z() - c.z1});
        const btScalar across2 = gx * gx + gz * gz;
        // (x, z), (x, z + 1), (x + 1, z): the half of the cell with u + v <= 1.
        btScalar ylo = std::min({c.h00, c.h01, c.h10}), yhi = std::max({c.h00, c.h01, c.h10});
        if (!(ylo > hi.y() || yhi < lo.y())) {
            const btScalar past = (coreLo.x() - c.x0) * invSx + (coreLo.z() - c.z0) * invSz - 1;
            if (lowerBound2(ylo, yhi, across2, past) <= cull2) {
                exact(btVector3(c.x0, c.h00, c.z0), btVector3(c.x0, c.h01, c.z1),
                      btVector3(c.x1, c.h10, c.z0));
            }
        }
        // (x + 1, z), (x, z + 1), (x + 1, z + 1): the half with u + v >= 1.
        ylo = std::min({c.h10, c.h01, c.h11});
        yhi = std::max({c.h10, c.h01, c.h11});
        if (!(ylo > hi.y() || yhi < lo.y())) {
            const btScalar past = 1 - (coreHi.x() - c.x0) * invSx - (coreHi.z() - c.z0) * invSz;
            if (lowerBound2(ylo, yhi, across2, past) <= cull2) {
                exact(btVector3(c.x1, c.h10, c.z0), btVector3(c.x0, c.h01, c.z1),
                      btVector3(c.x1, c.h11, c.z1));
            }
        }
    }

    // At most the squared distance between the core and a triangle whose heights are
    // [ylo, yhi], `across2` the squared gap from the core's bounds across the cell and
    // `past` how far (in u + v) the core's bounds lie beyond the triangle's diagonal.
    btScalar lowerBound2(btScalar ylo, btScalar yhi, btScalar across2, btScalar past) const {
        const btScalar gy = std::max({btScalar(0), ylo - coreHi.y(), coreLo.y() - yhi});
        const btScalar d = std::max(past, btScalar(0)) * diagonal;
        return gy * gy + std::max(across2, d * d);
    }

    void exact(const btVector3& t0, const btVector3& t1, const btVector3& t2) {
        const btScalar limit = radius + reach;
        btVector3 n = (t1 - t0).cross(t2 - t0);
        const btScalar len = n.length();
        if (len < btScalar(1e-12)) return;
        n /= len;
        // Both ends farther than the capsule reaches on the same side: no contact.
        const btScalar da = n.dot(a - t0), db = n.dot(b - t0);
        if ((da > limit && db > limit) || (da < -limit && db < -limit)) return;
        btVector3 onSegment, onTriangle;
        const btScalar d2 =
            ShapeTests::SegmentTriangleDistanceSq(a, b, t0, t1, t2, onSegment, onTriangle);
        if (d2 > limit * limit) return;
        if (d2 > btScalar(1e-10)) {
            const btScalar d = std::sqrt(d2);
            add(onTriangle, (onSegment - onTriangle) / d, d - radius);
            return;
        }
        // The core pierces the triangle: push out along its face, from the end deeper behind it.
        if (upIsOut ? n.y() < 0 : false) n = -n;
        if (!upIsOut && da + db < 0)
            n = -n;  // a mesh: out toward the side most of the capsule is on
        const btVector3& deep = n.dot(a - t0) < n.dot(b - t0) ? a : b;
        const btScalar depth = n.dot(deep - t0);
        add(deep - n * depth, n, depth - radius);
    }

    void add(const btVector3& onTerrain, const btVector3& normal, btScalar distance) {
        if (distance > reach) return;
        result->addContactPoint(frame->getBasis() * normal, *frame * onTerrain, distance);
    }
};

}  // namespace

CapsuleTerrainAlgorithm::CapsuleTerrainAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                                 const btCollisionObjectWrapper* body0,
                                                 const btCollisionObjectWrapper* body1,
                                                 bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped) {
    const btCollisionObject* capsule = (swapped ? body1 : body0)->getCollisionObject();
    const btCollisionObject* terrain = (swapped ? body0 : body1)->getCollisionObject();
    // The manifold is always (capsule, terrain): contacts are given in that order.
    if (m_dispatcher->needsCollision(capsule, terrain))
        manifold_ = m_dispatcher->getNewManifold(capsule, terrain);
}

CapsuleTerrainAlgorithm::~CapsuleTerrainAlgorithm() {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleTerrainAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (manifold_) manifolds.push_back(manifold_);
}

void CapsuleTerrainAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                               const btCollisionObjectWrapper* body1,
                                               const btDispatcherInfo&, btManifoldResult* result) {
    if (!manifold_) return;
    const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* terrainWrap = swapped_ ? body0 : body1;
    const auto& capsule = *static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto& terrain = *static_cast<const btConcaveShape*>(terrainWrap->getCollisionShape());
    const btTransform& frame = terrainWrap->getWorldTransform();
    result->setPersistentManifold(manifold_);

    TriangleContacts cb;
    btVector3 a, b;
    ShapeTests::CapsuleSegment(capsule, capsuleWrap->getWorldTransform(), a, b, cb.radius);
    cb.a = frame.invXform(a);
    cb.b = frame.invXform(b);
    cb.reach = manifold_->getContactBreakingThreshold();
    cb.upIsOut = terrain.getShapeType() == TERRAIN_SHAPE_PROXYTYPE;
    cb.frame = &frame;
    cb.result = result;
    const btScalar grow = cb.radius + cb.reach;
    cb.coreLo = cb.a;
    cb.coreHi = cb.a;
    cb.coreLo.setMin(cb.b);
    cb.coreHi.setMax(cb.b);
    cb.lo = cb.coreLo - btVector3(grow, grow, grow);
    cb.hi = cb.coreHi + btVector3(grow, grow, grow);
    if (cb.upIsOut) {
        const auto& field = static_cast<const TerrainShape&>(terrain);
        // The lower bound on a triangle's distance is met with room to spare for rounding (a
        // closest point is worked out to a few units in the last place of the coordinates),
        // so that it turns away only triangles the exact test turns away too.
        const btScalar far =
            std::max({field.Extent(), std::abs(cb.coreLo.x()), std::abs(cb.coreLo.y()),
                      std::abs(cb.coreLo.z()), std::abs(cb.coreHi.x()), std::abs(cb.coreHi.y()),
                      std::abs(cb.coreHi.z())});
        const btScalar limit = grow + btScalar(1e-4) + btScalar(1e-5) * far;
        cb.cull2 = limit * limit;
        const btVector3& scale = field.getLocalScaling();
        if (scale.x() > 0 && scale.z() > 0) {
            cb.invSx = 1 / scale.x();
            cb.invSz = 1 / scale.z();
            cb.diagonal = 1 / std::sqrt(cb.invSx * cb.invSx + cb.invSz * cb.invSz);
        }
        field.ForEachCell(cb.lo, cb.hi, [&cb](const TerrainShape::Cell& c) { cb.cell(c); });
    } else {
        terrain.processAllTriangles(&cb, cb.lo, cb.hi);
    }
    result->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleTerrainAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleTerrainAlgorithm));
    return new (memory) CapsuleTerrainAlgorithm(ci, body0, body1, m_swapped);
}

void CapsuleTerrainAlgorithm::Register(
    btCollisionDispatcher& dispatcher,
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>>& owned) {
    for (int concave : {TERRAIN_SHAPE_PROXYTYPE, TRIANGLE_MESH_SHAPE_PROXYTYPE}) {
        auto direct = std::make_unique<CreateFunc>();
        auto swapped = std::make_unique<CreateFunc>();
        swapped->m_swapped = true;
        dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, concave, direct.get());
        dispatcher.registerCollisionCreateFunc(concave, CAPSULE_SHAPE_PROXYTYPE, swapped.get());
        owned.push_back(std::move(direct));
        owned.push_back(std::move(swapped));
    }
}

}  // namespace ew::detail
