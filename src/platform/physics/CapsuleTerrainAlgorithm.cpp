#include "platform/physics/CapsuleTerrainAlgorithm.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeTests.h"
#include "platform/physics/TerrainShape.h"

namespace ew::detail {
namespace {

struct TriangleContacts : btTriangleCallback {
    btVector3 a, b;    // the capsule's core in the terrain's frame
    btVector3 lo, hi;  // its bounds, grown by its radius and the contact reach
    btScalar radius = 0;
    btScalar reach = 0;
    bool upIsOut = false;  // a terrain: its surface faces +y
    const btTransform* frame = nullptr;
    btManifoldResult* result = nullptr;

    void processTriangle(btVector3* tri, int, int) override { triangle(tri[0], tri[1], tri[2]); }

    void triangle(const btVector3& t0, const btVector3& t1, const btVector3& t2) {
        const btVector3 tri[3] = {t0, t1, t2};
        const btScalar limit = radius + reach;
        // Bounds first: most triangles of the cells around the capsule cannot reach it.
        btVector3 tlo = tri[0], thi = tri[0];
        tlo.setMin(tri[1]);
        tlo.setMin(tri[2]);
        thi.setMax(tri[1]);
        thi.setMax(tri[2]);
        if (tlo.x() > hi.x() || thi.x() < lo.x() || tlo.y() > hi.y() || thi.y() < lo.y() ||
            tlo.z() > hi.z() || thi.z() < lo.z()) {
            return;
        }
        btVector3 n = (tri[1] - tri[0]).cross(tri[2] - tri[0]);
        const btScalar len = n.length();
        if (len < btScalar(1e-12)) return;
        n /= len;
        // Both ends farther than the capsule reaches on the same side: no contact.
        const btScalar da = n.dot(a - tri[0]), db = n.dot(b - tri[0]);
        if ((da > limit && db > limit) || (da < -limit && db < -limit)) return;
        btVector3 onSegment, onTriangle;
        const btScalar d2 = ShapeTests::SegmentTriangleDistanceSq(a, b, tri[0], tri[1], tri[2],
                                                                  onSegment, onTriangle);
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
        const btVector3& deep = n.dot(a - tri[0]) < n.dot(b - tri[0]) ? a : b;
        const btScalar depth = n.dot(deep - tri[0]);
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
    btVector3 lo = cb.a, hi = cb.a;
    lo.setMin(cb.b);
    hi.setMax(cb.b);
    cb.lo = lo - btVector3(grow, grow, grow);
    cb.hi = hi + btVector3(grow, grow, grow);
    if (cb.upIsOut) {
        static_cast<const TerrainShape&>(terrain).ForEachTriangle(
            cb.lo, cb.hi, [&cb](const btVector3& a0, const btVector3& a1, const btVector3& a2) {
                cb.triangle(a0, a1, a2);
            });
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
