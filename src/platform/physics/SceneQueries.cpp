/*
 * Answers ray, box overlap and box sweep queries in two passes. The broad pass walks the scene's
 * broadphase or, when only static bodies matter, the static tree; both report bodies to the same
 * visit() method. The visitor then tests the body's collider shapes one by one, and the ray and
 * sweep visitors carry the nearest hit along, so later shapes have to beat it. A ray or sweep that
 * finds nothing leaves the caller's hit untouched. Static rays and sweeps share the traversal
 * stack stack_, so two of them must not run at once on one object.
 */
#include "platform/physics/SceneQueries.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/ShapeTests.h"

namespace ew::detail {
namespace {

// Relies on the collision object's user pointer holding its PhysicsBody. A null result is skipped
// by process().
PhysicsBody* bodyOf(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
}

// A quiet rider that moved but was not put in place: the query cannot reach where it is now
// (PhysicsScene::placeRiders), and where it was is not where it is.
bool leftBehind(const PhysicsBody& body) {
    return body.riderStale && body.quietRider();
}

bool wanted(const PhysicsBody& body, const ColliderRecord& r, std::uint32_t mask,
            bool hitTriggers) {
    if (!r.collider) return false;
    if (body.kind == PhysicsBody::Kind::Trigger && !hitTriggers) return false;
    // Bit n of the mask stands for layer n: with mask 8, layer 3 passes because (8 >> 3) & 1 is 1,
    // and layer 2 does not.
    return (mask >> r.collider->gameObject().layer()) & 1u;
}

// Calls f(record, shape, world transform of the shape) for each collider of the body.
template <class F>
void forEachShape(const PhysicsBody& body, F&& f) {
    const btCollisionObject& object = body.object;
    const btTransform& world = object.getWorldTransform();
    const btCollisionShape* shape = object.getCollisionShape();
    // Opened up only when the object's current shape is the body's own compound, so that each
    // child is tested with its own collider record.
    if (body.compound && shape == body.compound.get()) {
        const int n = body.compound->getNumChildShapes();
        // Child shape i belongs to children[i], so both lists must keep the same order. The second
        // bound keeps the index inside the record list.
        for (int i = 0; i < n && static_cast<std::size_t>(i) < body.children.size(); ++i) {
            f(*body.children[static_cast<std::size_t>(i)], *body.compound->getChildShape(i),
              world * body.compound->getChildTransform(i));
        }
        return;
    }
    // A body with a single shape has no child transform to apply, so the object's transform is
    // already the shape's pose.
    if (ColliderRecord* r = body.recordAt(0)) f(*r, *shape, world);
}

// Candidates come from the broadphase (process) or from the static tree (Process).
struct Candidates : btBroadphaseRayCallback, btDbvt::ICollide {
    bool process(const btBroadphaseProxy* proxy) override {
        if (PhysicsBody* body = bodyOf(proxy)) visit(*body);
        return true;
    }
    // Leaves of the static tree hold the PhysicsBody itself, not a Bullet collision object, so
    // bodyOf() does not apply here.
    void Process(const btDbvtNode* leaf) override { visit(*static_cast<PhysicsBody*>(leaf->data)); }
    virtual void visit(PhysicsBody& body) = 0;
};

struct RayCandidates : Candidates {
    btVector3 from, dir;
    // Starts at the ray's length and shrinks to the distance of the nearest hit so far.
    btScalar best;
    std::uint32_t mask;
    bool triggers;
    Collider* hit = nullptr;
    btVector3 normal{0, 0, 0};

    void visit(PhysicsBody& b) override {
        PhysicsBody* body = &b;
        if (!body->inWorld || leftBehind(*body)) return;
        forEachShape(*body, [&](const ColliderRecord& r, const btCollisionShape& shape,
                                const btTransform& xf) {
            if (!wanted(*body, r, mask, triggers)) return;
            btScalar t;
            btVector3 n;
            // The !hit case accepts a first hit at exactly the maximum distance; after that only a
            // strictly nearer one counts. With a limit of 10, a hit at 10 is taken, one at 4
            // replaces it, and another at 4 changes nothing.
            if (ShapeTests::Ray(shape, xf, body->object, from, dir, best, t, n) &&
                (t < best || !hit)) {
                best = t;
                normal = n;
                hit = r.collider;
            }
        });
    }
};

struct BoxCandidates : Candidates {
    btTransform box;
    btVector3 half;
    std::uint32_t mask;
    bool triggers;
    std::vector<Collider*>* out;

    void visit(PhysicsBody& b) override {
        PhysicsBody* body = &b;
        if (!body->inWorld || leftBehind(*body)) return;
        forEachShape(*body, [&](const ColliderRecord& r, const btCollisionShape& shape,
                                const btTransform& xf) {
            if (wanted(*body, r, mask, triggers) && ShapeTests::OverlapBox(shape, xf, box, half)) {
                // Added per collider, not per body, so one compound body may contribute several
                // entries.
                out->push_back(r.collider);
            }
        });
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    btVector3 normal{0, 0, 0}, point{0, 0, 0};
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                             bool normalInWorldSpace) override {
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        // Bullet reports the normal in either space, so a local one is rotated by the object's
        // basis. The point is stored unconverted and, despite its name, BoxCast hands it out as a
        // world position.
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        point = r.m_hitPointLocal;
        return m_closestHitFraction;
    }
};

struct SweepCandidates : Candidates {
    const btBoxShape* cast;
    btTransform from, to;
    btVector3 half;
    // Fraction of the sweep, where 1 is its full length. Hits must be strictly below it, so
    // contact only at the very end does not count.
    btScalar bestFraction = 1;
    std::uint32_t mask;
    bool triggers;
    Collider* hit = nullptr;
    btVector3 normal{0, 0, 0}, point{0, 0, 0};

    void visit(PhysicsBody& b) override {
        PhysicsBody* body = &b;
        if (!body->inWorld || leftBehind(*body)) return;
        forEachShape(*body, [&](const ColliderRecord& r, const btCollisionShape& shape,
                                const btTransform& xf) {
            if (!wanted(*body, r, mask, triggers)) return;
            // What the box overlaps where it starts is not a hit.
            if (ShapeTests::OverlapBox(shape, xf, from, half)) return;
            ClosestSweep cb;
            // Starting from the best fraction so far makes the callback ignore whatever lies
            // farther along than an earlier shape's hit.
            cb.m_closestHitFraction = bestFraction;
            btCollisionWorld::objectQuerySingle(cast, from, to, &body->object, &shape, xf, cb, 0);
            if (cb.m_closestHitFraction < bestFraction) {
                bestFraction = cb.m_closestHitFraction;
                normal = cb.normal;
                point = cb.point;
                hit = r.collider;
            }
        });
    }
};

// Fills in what Bullet's ray-against-bounds tests read, so it must run before rayCandidates(). An
// axis the ray does not move along gets a huge inverse instead of a division by zero: direction
// (0, -1, 0) gives an inverse of -1 and a sign of 1 on y, and a sign of 0 on x and z.
void prepareRay(btBroadphaseRayCallback& cb, const btVector3& dir, btScalar length) {
    cb.m_rayDirectionInverse.setValue(dir.x() == 0 ? BT_LARGE_FLOAT : 1 / dir.x(),
                                      dir.y() == 0 ? BT_LARGE_FLOAT : 1 / dir.y(),
                                      dir.z() == 0 ? BT_LARGE_FLOAT : 1 / dir.z());
    cb.m_signs[0] = cb.m_rayDirectionInverse[0] < 0;
    cb.m_signs[1] = cb.m_rayDirectionInverse[1] < 0;
    cb.m_signs[2] = cb.m_rayDirectionInverse[2] < 0;
    cb.m_lambda_max = length;
}

}  // namespace

template <class Visitor>
void SceneQueries::rayCandidates(const btVector3& from, const btVector3& to, Visitor& v,
                                 const btVector3& aabbMin, const btVector3& aabbMax,
                                 bool staticsOnly) {
    if (!staticsOnly) {
        // Moving bodies may lie up to slack_ outside their broadphase bounds, so the search is
        // widened by that much. The static tree below is searched without it.
        const btVector3 slack(slack_, slack_, slack_);
        broadphase_.rayTest(from, to, v, aabbMin - slack, aabbMax + slack);
        return;
    }
    if (!statics_.m_root) return;
    statics_.rayTestInternal(statics_.m_root, from, to, v.m_rayDirectionInverse, v.m_signs,
                             v.m_lambda_max, aabbMin, aabbMax, stack_, v);
}

bool SceneQueries::Raycast(const btVector3& from, const btVector3& dir, btScalar maxDistance,
                           std::uint32_t layerMask, bool hitTriggers, bool staticsOnly,
                           RaycastHit& hit) {
    RayCandidates cb;
    cb.from = from;
    cb.dir = dir;
    cb.best = maxDistance;
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    prepareRay(cb, dir, maxDistance);
    // A ray has no thickness, hence the zero bounds; BoxCast passes the extents of its box here
    // instead.
    rayCandidates(from, from + dir * maxDistance, cb, btVector3(0, 0, 0), btVector3(0, 0, 0),
                  staticsOnly);
    if (!cb.hit) return false;
    hit.distance = static_cast<float>(cb.best);
    // Multiplying by the distance gives the right point only because dir is unit length.
    hit.point = fromBt(from + dir * cb.best);
    hit.normal = fromBt(cb.normal);
    hit.colliderRef = cb.hit;
    return true;
}

int SceneQueries::OverlapBox(const btTransform& box, const btVector3& half, std::uint32_t layerMask,
                             bool hitTriggers, bool staticsOnly, std::vector<Collider*>& out) {
    out.clear();
    BoxCandidates cb;
    cb.box = box;
    cb.half = half;
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    cb.out = &out;
    // The box's world bounds.
    const btMatrix3x3 absBasis = box.getBasis().absolute();
    // Half size of the axis-aligned box around the rotated one. A unit half box turned 45° about z
    // reaches about 1.414 on x and y and stays 1 on z.
    const btVector3 extent(absBasis[0].dot(half), absBasis[1].dot(half), absBasis[2].dot(half));
    if (staticsOnly) {
        statics_.collideTV(statics_.m_root,
                           btDbvtVolume::FromMM(box.getOrigin() - extent, box.getOrigin() + extent),
                           cb);
    } else {
        const btVector3 wide = extent + btVector3(slack_, slack_, slack_);
        broadphase_.aabbTest(box.getOrigin() - wide, box.getOrigin() + wide, cb);
    }
    // Candidates arrive in tree order, so sorting by serial makes the result independent of how
    // the trees are laid out.
    std::sort(out.begin(), out.end(),
              [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    return static_cast<int>(out.size());
}

bool SceneQueries::BoxCast(const btTransform& box, const btVector3& half, const btVector3& dir,
                           btScalar maxDistance, std::uint32_t layerMask, bool hitTriggers,
                           bool staticsOnly, RaycastHit& hit) {
    btBoxShape cast(half);
    // Half the smallest half extent, at most 0.02, so the margin stays smaller than even a thin
    // box: a half extent of 0.02 gives 0.01.
    cast.setMargin(std::min({half.x(), half.y(), half.z(), btScalar(0.04)}) * btScalar(0.5));
    SweepCandidates cb;
    cb.cast = &cast;
    cb.from = box;
    cb.to = box;
    // Only the origin moves; the box keeps its rotation during the whole sweep.
    cb.to.setOrigin(box.getOrigin() + dir * maxDistance);
    cb.half = half;
    cb.mask = layerMask;
    cb.triggers = hitTriggers;
    prepareRay(cb, dir, maxDistance);
    const btMatrix3x3 absBasis = box.getBasis().absolute();
    const btVector3 extent(absBasis[0].dot(half), absBasis[1].dot(half), absBasis[2].dot(half));
    rayCandidates(box.getOrigin(), cb.to.getOrigin(), cb, -extent, extent, staticsOnly);
    if (!cb.hit) return false;
    // The sweep works in fractions: 0.25 of a sweep of 8 units is a distance of 2.
    hit.distance = static_cast<float>(cb.bestFraction * maxDistance);
    hit.point = fromBt(cb.point);
    hit.normal = fromBt(cb.normal.safeNormalize());
    hit.colliderRef = cb.hit;
    return true;
}

}  // namespace ew::detail
