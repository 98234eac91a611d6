#include "platform/physics/PhysicsScene.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CapsuleBoxAlgorithm.h"
#include "platform/physics/CapsuleTerrainAlgorithm.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactSolver.h"
#include "platform/physics/CollisionListener.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeBuilder.h"
#include "platform/physics/ShapeTests.h"

namespace ew::detail {
namespace {

// Longest ray or sweep a query runs (an infinite distance is cut to this).
constexpr float kMaxQueryDistance = 1.0e5f;
// Bodies slower than this (units/s, rad/s) for two seconds fall asleep.
constexpr btScalar kSleepLinear = btScalar(0.1);
constexpr btScalar kSleepAngular = btScalar(0.1);
// Contact pools sized for a few thousand bodies in touch, so steps do not fall back to the heap.
constexpr int kContactPool = 8192;
// How far ahead (in half-extents of the body) a moving body's broadphase box reaches.
constexpr btScalar kBroadphasePrediction = btScalar(0.5);

PhysicsBody* bodyOf(const btCollisionObject* o) {
    return o ? static_cast<PhysicsBody*>(o->getUserPointer()) : nullptr;
}

void onContactStarted(btPersistentManifold* const& m) {
    PhysicsBody* a = bodyOf(m->getBody0());
    PhysicsBody* b = bodyOf(m->getBody1());
    if (a && b && a->scene == b->scene) a->scene->contactStarted(*a, *b);
}

void onContactEnded(btPersistentManifold* const& m) {
    PhysicsBody* a = bodyOf(m->getBody0());
    PhysicsBody* b = bodyOf(m->getBody1());
    if (a && b && a->scene == b->scene) a->scene->contactEnded(*a, *b);
}

// Both sides count alike, as designers expect from "friction 0.6 on 0.6".
btScalar meanFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) / 2;
}
btScalar meanRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) / 2;
}

// Bullet works out every awake body's pose at the end of the step before the step, to find
// the bodies fast enough for swept contacts, and then again to move them. No body of ours
// asks for swept contacts (a motion threshold), so the first pass only marks each body's
// whole step as free; a body that asks gets Bullet's own pass.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
        }
        releasePredictiveContacts();
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            m_nonStaticRigidBodies[i]->setHitFraction(1);
    }
};

// Bullet skips pairs of two sleeping objects; a quiet rider sleeps (as a static object does)
// but must still meet a sleeping body or static collider whose listener hears it. Its pairs
// exist only when someone listens (PhysicsScene::pairAllowed).
class Dispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        const PhysicsBody* x = bodyOf(a);
        const PhysicsBody* y = bodyOf(b);
        // A rider left where it was (nobody it could meet is near where it is now) meets
        // nothing where it was.
        if ((x && x->riderStale && x->quietRider()) || (y && y->riderStale && y->quietRider()))
            return false;
        if (btCollisionDispatcher::needsCollision(a, b)) return true;
        return x && y && (x->quietRider() || y->quietRider());
    }
};

void installCallbacks() {
    gContactStartedCallback = onContactStarted;
    gContactEndedCallback = onContactEnded;
    gCalculateCombinedFrictionCallback = meanFriction;
    gCalculateCombinedRestitutionCallback = meanRestitution;
}

btTransform poseOf(const Transform& t) {
    return toBt(t.position(), t.rotation());
}

bool nearlyIdentity(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return t.getOrigin().length2() < btScalar(1e-10) &&
           std::abs(std::abs(q.w()) - 1) < btScalar(1e-7);
}

bool sameVec(const Vec3& a, const Vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// True when moving `shape` from `before` to `after` cannot change its bounds: the
// same place, and a turn that a sphere, or a capsule about its own axis, does not show.
bool sameBounds(const btCollisionShape& shape, const btTransform& before,
                const btTransform& after) {
    if (before.getOrigin() != after.getOrigin()) return false;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const int axis = static_cast<const btCapsuleShape&>(shape).getUpAxis();
            const btScalar along =
                before.getBasis().getColumn(axis).dot(after.getBasis().getColumn(axis));
            return std::abs(along) >= btScalar(1) - btScalar(1e-7);
        }
        default:
            return before.getBasis() == after.getBasis();
    }
}

template <class T>
void swapRemove(std::vector<T*>& list, T* item, std::size_t T::*slot) {
    std::size_t i = item->*slot;
    if (i == T::kNoSlot) return;
    list[i] = list.back();
    list[i]->*slot = i;
    list.pop_back();
    item->*slot = T::kNoSlot;
}

bool listens(const GameObject* o) {
    if (!o) return false;
    for (const auto& c : o->components()) {
        if (!c->destroying() && dynamic_cast<const CollisionListener*>(c.get())) return true;
    }
    return false;
}

}  // namespace

// --- construction ---

PhysicsScene::PhysicsScene(World& world, const PhysicsSettings& settings)
    : world_(world), settings_(settings) {
    installCallbacks();
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = kContactPool;
    info.m_defaultMaxCollisionAlgorithmPoolSize = kContactPool;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<Dispatcher>(config_.get());
    if (!settings_.bulletDefaults) {
        CapsuleBoxAlgorithm::Register(*dispatcher_, algorithms_);
        CapsuleTerrainAlgorithm::Register(*dispatcher_, algorithms_);
    }
    pairCache_ = std::make_unique<PairCache>();
    broadphase_ = std::make_unique<btDbvtBroadphase>(pairCache_.get());
    if (settings_.bulletDefaults) {
        solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    } else {
        solver_ = std::make_unique<ContactSolver>();
    }
    dynamics_ = std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                solver_.get(), config_.get());
    dynamics_->setGravity(toBt(settings_.gravity));
    dynamics_->getSolverInfo().m_numIterations = settings_.solverIterations;
    // Static bodies move only when we move them; we update their bounds then.
    dynamics_->setForceUpdateAllAabbs(false);
    filter_.scene = this;
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&filter_);
    queries_ = std::make_unique<SceneQueries>(*broadphase_, statics_, boundsSlack_);
    if (!settings_.bulletDefaults) {
        // Walking bodies leave their broadphase boxes nearly every step; boxes
        // stretched ahead along their motion are re-sorted far less often.
        broadphase_->setVelocityPrediction(kBroadphasePrediction);
        // Islands stay split: solving all contacts in one batch would be a little
        // cheaper, but Bullet then hands trigger contacts to the solver too (they
        // would push) and solves sleeping islands every step.
        // Each island is solved on its own rather than gathered into batches: the
        // solver stops iterating an island once its impulses no longer change, which
        // a lone monster on the ground reaches after two or three of the ten
        // iterations. Islands share no body, so the result is the same either way.
        dynamics_->getSolverInfo().m_minimumSolverBatchSize = 1;
    }
}

PhysicsScene::~PhysicsScene() {
    // Components are normally gone by now (the world destroys objects before its
    // services); let any that remain forget us.
    for (auto& b : bodies_) {
        if (b->inWorld) dynamics_->removeRigidBody(&b->object);
        b->inWorld = false;
        if (b->rigid() && b->rigidbody) b->rigidbody->body_ = nullptr;
        for (ColliderRecord* r : b->parts) {
            if (r->collider) r->collider->record_ = nullptr;
            delete r;
        }
        b->parts.clear();
    }
    for (ColliderRecord* r : pending_) {
        if (r->collider) r->collider->record_ = nullptr;
        delete r;
    }
    pending_.clear();
    bodies_.clear();
    dynamics_.reset();
}

std::size_t PhysicsScene::bodyCount() const {
    std::size_t n = 0;
    for (const auto& b : bodies_) n += b->inWorld ? 1 : 0;
    return n;
}

// --- bodies ---

PhysicsBody* PhysicsScene::newBody(PhysicsBody::Kind kind) {
    auto owned = std::make_unique<PhysicsBody>();
    PhysicsBody* b = owned.get();
    b->scene = this;
    b->id = nextId_++;
    b->kind = kind;
    b->object.setUserPointer(b);
    b->object.setSleepingThresholds(kSleepLinear, kSleepAngular);
    // No gyroscopic term, as game physics usually goes (and it costs every step).
    if (!settings_.bulletDefaults)
        b->object.setFlags(b->object.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    b->slot = bodies_.size();
    bodies_.push_back(std::move(owned));
    return b;
}

void PhysicsScene::destroyBody(PhysicsBody* b) {
    if (b->inWorld) removeFromWorld(b);
    if (b->dirtySlot != PhysicsBody::kNoSlot) swapRemove(dirty_, b, &PhysicsBody::dirtySlot);
    unlistRider(*b);
    if (b->dynamicSlot != PhysicsBody::kNoSlot)
        swapRemove(rigidBodies_, b, &PhysicsBody::dynamicSlot);
    if (b->moveQueued) moves_[b->moveSlot] = nullptr;
    if (b->host) std::erase(b->host->triggers, b);
    for (PhysicsBody* t : b->triggers) {
        unlistRider(*t);  // no longer a rider
        t->host = nullptr;
    }
    for (ColliderRecord* r : b->parts) {
        if (r->body == b) r->body = nullptr;
    }
    const std::size_t slot = b->slot;
    std::swap(bodies_[slot], bodies_.back());
    bodies_[slot]->slot = slot;
    bodies_.pop_back();  // frees b
}

void PhysicsScene::addToWorld(PhysicsBody* b) {
    if (b->inWorld || !b->object.getCollisionShape()) return;
    // Filtering is ours (Filter): the group and mask Bullet keeps are unused.
    dynamics_->addRigidBody(&b->object, 1, -1);
    b->inWorld = true;
    noteBounded(*b);
    if (b->fixed()) {
        placeStaticLeaf(b);
    } else {
        movingLayersStale_ = true;
    }
}

void PhysicsScene::removeFromWorld(PhysicsBody* b) {
    if (!b->inWorld) return;
    dynamics_->removeRigidBody(&b->object);
    b->inWorld = false;
    unlistRider(*b);  // only riders in the world are listed
    if (b->staticLeaf) {
        statics_.remove(b->staticLeaf);
        b->staticLeaf = nullptr;
    }
    movingLayersStale_ = true;
}

void PhysicsScene::placeStaticLeaf(PhysicsBody* b) {
    btVector3 lo, hi;
    b->object.getCollisionShape()->getAabb(b->object.getWorldTransform(), lo, hi);
    btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    if (b->staticLeaf) {
        statics_.update(b->staticLeaf, bounds);
    } else {
        b->staticLeaf = statics_.insert(bounds, b);
    }
}

void PhysicsScene::noteBounded(PhysicsBody& b) {
    const btTransform& w = b.object.getWorldTransform();
    b.boundedOrigin = w.getOrigin();
    b.boundedRotation = w.getRotation();
}

namespace {
// The most a query's search is widened for a body moved between steps.
constexpr btScalar kFarDrift = 0.5f;
}  // namespace

bool PhysicsScene::freshBounds(std::uint32_t mask, bool triggers, const btVector3& a,
                               const btVector3& b, btScalar radius) {
    const bool statics = onlyStatics(mask);
    if (!statics && triggers) placeRiders(mask, a, b, radius);  // riders are triggers
    return statics;
}

namespace {
bool boxesMeet(const btVector3& lo, const btVector3& hi, const btVector3& lo2,
               const btVector3& hi2) {
    return lo.x() <= hi2.x() && lo2.x() <= hi.x() && lo.y() <= hi2.y() && lo2.y() <= hi.y() &&
           lo.z() <= hi2.z() && lo2.z() <= hi.z();
}

bool sameQuat(const Quat& a, const Quat& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
}  // namespace

bool PhysicsScene::ridesRigidly(const PhysicsBody& t) {
    const Transform& own = *t.transform;
    const Transform& host = *t.host->transform;
    if (&own != &host &&
        (own.parent() != &host || !sameVec(own.localPosition(), t.riderLocalPosition) ||
         !sameQuat(own.localRotation(), t.riderLocalRotation) ||
         !sameVec(own.localScale(), t.riderLocalScale))) {
        return false;
    }
    return sameVec(host.lossyScale(), t.riderHostScale);
}

void PhysicsScene::riderMoved(PhysicsBody& t, bool withItsBody) {
    // Moved with its body, it keeps its reach; moved on its own, it has none till placed.
    if (!withItsBody && t.riderBound && !ridesRigidly(t)) t.riderBound = false;
    t.riderStale = ridersStale_ = true;
    if (t.staleSlot == PhysicsBody::kNoSlot) {
        t.staleSlot = staleRiders_.size();
        staleRiders_.push_back({&t, &t.host->object.getWorldTransform().getOrigin()});
    }
    StaleRider& s = staleRiders_[t.staleSlot];
    s.bound = t.riderBound;
    s.reach = t.riderReach;
}

void PhysicsScene::unlistRider(PhysicsBody& t) {
    t.riderStale = false;
    const std::size_t i = t.staleSlot;
    if (i == PhysicsBody::kNoSlot) return;
    staleRiders_[i] = staleRiders_.back();
    staleRiders_[i].rider->staleSlot = i;
    staleRiders_.pop_back();
    t.staleSlot = PhysicsBody::kNoSlot;
}

void PhysicsScene::placeRider(PhysicsBody& t) {
    unlistRider(t);
    btCollisionObject& o = t.object;
    o.setWorldTransform(poseOf(*t.transform) * t.parts.front()->offset);
    dynamics_->updateSingleAabb(&o);
    // How far it reaches from its body's centre, for as long as it only rides along.
    const Transform& own = *t.transform;
    const Transform& host = *t.host->transform;
    t.riderBound = &own == &host || own.parent() == &host;
    t.riderLocalPosition = own.localPosition();
    t.riderLocalRotation = own.localRotation();
    t.riderLocalScale = own.localScale();
    t.riderHostScale = host.lossyScale();
    btVector3 centre;
    btScalar radius;
    o.getCollisionShape()->getBoundingSphere(centre, radius);
    const btVector3 from = t.host->object.getWorldTransform().getOrigin();
    const btScalar reach = (o.getWorldTransform() * centre - from).length() + radius;
    // Room for the rounding of the poses as the body moves on.
    t.riderReach = reach * btScalar(1.001) + btScalar(1e-3);
}

void PhysicsScene::placeRiders(std::uint32_t mask, const btVector3& a, const btVector3& b,
                               btScalar radius) {
    if (!ridersStale_) return;
    btVector3 lo = a, hi = a;
    lo.setMin(b);
    hi.setMax(b);
    // Backwards: placing one swaps the last of the list (already seen) into its place.
    for (std::size_t i = staleRiders_.size(); i-- > 0;) {
        const StaleRider& s = staleRiders_[i];
        if (s.bound) {
            // Cannot reach the query: placed when something can.
            const btVector3& c = *s.centre;
            const btScalar r = radius + s.reach;
            if (c.x() < lo.x() - r || c.x() > hi.x() + r || c.y() < lo.y() - r ||
                c.y() > hi.y() + r || c.z() < lo.z() - r || c.z() > hi.z() + r ||
                btSqrt(ShapeTests::PointSegmentDistanceSq(c, a, b)) > r) {
                continue;
            }
        }
        PhysicsBody& t = *s.rider;
        const Collider* c = t.parts.front()->collider;
        if (!c || !((mask >> c->gameObject().layer()) & 1u)) continue;  // the query cannot see it
        placeRider(t);
    }
    ridersStale_ = !staleRiders_.empty();
}

namespace {
// Beyond what a heard body's bounds and motion say, how near a rider must come to be placed
// for the step.
constexpr btScalar kHeardRoom = 1.0f;
// With more bodies heard than this, the step places every rider that moved.
constexpr std::size_t kMostHeard = 64;
}  // namespace

void PhysicsScene::placeRidersForStep(float dt) {
    if (!ridersStale_) return;
    // Where the bodies someone hears may be during the step: their broadphase bounds, grown
    // by how far the bounds may lag (boundsSlack_), by what the step may move them and some.
    heardBounds_.clear();
    bool all = false;
    for (const auto& owned : bodies_) {
        const PhysicsBody& h = *owned;
        if (!h.heard || !h.inWorld || h.quietRider()) continue;
        const btBroadphaseProxy* proxy = h.object.getBroadphaseHandle();
        if (!proxy) continue;
        if (heardBounds_.size() >= 2 * kMostHeard) {
            all = true;
            break;
        }
        // The broadphase's bounds, and the shape's where it is now (moved since it was bounded).
        btVector3 lo, hi;
        h.object.getCollisionShape()->getAabb(h.object.getWorldTransform(), lo, hi);
        lo.setMin(proxy->m_aabbMin);
        hi.setMax(proxy->m_aabbMax);
        const btScalar move = (h.object.getLinearVelocity().length() +
                               h.object.getAngularVelocity().length() * shapeReach(h)) *
                              dt;
        const btScalar grow = boundsSlack_ + 2 * move + kHeardRoom;
        const btVector3 room(grow, grow, grow);
        heardBounds_.push_back(lo - room);
        heardBounds_.push_back(hi + room);
    }
    for (std::size_t i = staleRiders_.size(); i-- > 0;) {
        const StaleRider& s = staleRiders_[i];
        PhysicsBody& t = *s.rider;
        bool place = all || !s.bound;
        if (!place) {
            // Where it may be now (within its reach of its body's centre), and where the
            // broadphase has it.
            const btVector3& c = *s.centre;
            const btVector3 reach(s.reach, s.reach, s.reach);
            const btBroadphaseProxy* kept = t.object.getBroadphaseHandle();
            for (std::size_t k = 0; k < heardBounds_.size() && !place; k += 2) {
                const btVector3& lo = heardBounds_[k];
                const btVector3& hi = heardBounds_[k + 1];
                place = boxesMeet(c - reach, c + reach, lo, hi) ||
                        (kept && boxesMeet(kept->m_aabbMin, kept->m_aabbMax, lo, hi));
            }
        }
        if (place) placeRider(t);
    }
    ridersStale_ = !staleRiders_.empty();
}

btScalar PhysicsScene::shapeReach(const PhysicsBody& b) {
    const btCollisionShape* shape = b.object.getCollisionShape();
    // A compound's children move with the bones they sit on: its reach changes in place.
    if (b.reachOf != shape || shape->isCompound()) {
        btVector3 centre;
        btScalar radius;
        shape->getBoundingSphere(centre, radius);
        b.reach = centre.length() + radius;
        b.reachOf = shape;
    }
    return b.reach;
}

btScalar PhysicsScene::drift(const PhysicsBody& b) const {
    const btTransform& w = b.object.getWorldTransform();
    btScalar d = (w.getOrigin() - b.boundedOrigin).length();
    const btScalar cosHalf = std::min(btFabs(w.getRotation().dot(b.boundedRotation)), btScalar(1));
    if (cosHalf < 1) {
        // Turned by an angle a: no point of the shape within r of the origin moves more than
        // the chord 2 r sin(a / 2).
        d += 2 * btSqrt(1 - cosHalf * cosHalf) * shapeReach(b);
    }
    // Room for the rounding of the poses and bounds themselves.
    return d * btScalar(1.001) + btScalar(1e-4);
}

bool PhysicsScene::onlyStatics(std::uint32_t mask) {
    if (movingLayersStale_ || GameObject::layerChangeCount() != layersSeen_) {
        movingLayers_ = 0;
        for (const PhysicsBody* b : rigidBodies_) {
            for (const ColliderRecord* r : b->parts)
                movingLayers_ |= 1u << r->collider->gameObject().layer();
            for (const PhysicsBody* t : b->triggers) {
                for (const ColliderRecord* r : t->parts)
                    movingLayers_ |= 1u << r->collider->gameObject().layer();
            }
        }
        movingLayersStale_ = false;
        layersSeen_ = GameObject::layerChangeCount();
    }
    return (mask & movingLayers_) == 0;
}

void PhysicsScene::markDirty(PhysicsBody* b) {
    if (b->dirtySlot != PhysicsBody::kNoSlot) return;
    b->dirtySlot = dirty_.size();
    dirty_.push_back(b);
}

void PhysicsScene::massChanged(PhysicsBody& b) {
    markDirty(&b);
}

void PhysicsScene::queueMove(PhysicsBody& b) {
    if (b.moveQueued) return;
    b.moveQueued = true;
    b.moveSlot = moves_.size();
    moves_.push_back(&b);
}

// --- colliders and rigid bodies coming and going ---

void PhysicsScene::addPending(ColliderRecord* r) {
    if (r->pendingSlot != ColliderRecord::kNoSlot) return;
    r->pendingSlot = pending_.size();
    pending_.push_back(r);
}

void PhysicsScene::removePending(ColliderRecord* r) {
    swapRemove(pending_, r, &ColliderRecord::pendingSlot);
}

void PhysicsScene::colliderEnabled(Collider& c) {
    if (c.record_) return;
    auto* r = new ColliderRecord;
    r->collider = &c;
    r->transform = &c.transform();
    c.record_ = r;
    r->recordSlot = records_.size();
    records_.push_back(r);
    addPending(r);
}

void PhysicsScene::colliderDisabled(Collider& c) {
    ColliderRecord* r = c.record_;
    if (!r) return;
    removePending(r);
    detach(r);
    swapRemove(records_, r, &ColliderRecord::recordSlot);
    c.record_ = nullptr;
    delete r;
}

void PhysicsScene::detach(ColliderRecord* r) {
    PhysicsBody* b = r->body;
    if (!b) return;
    r->body = nullptr;
    r->child = -1;
    if (!b->rigid()) {
        b->parts.clear();
        destroyBody(b);
        return;
    }
    std::erase(b->parts, r);
    // The compound must never point at a shape that is about to go: empty it now,
    // and build it again at the next sync.
    removeFromWorld(b);
    while (b->compound->getNumChildShapes() > 0) {
        b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
    }
    b->children.clear();
    b->object.setCollisionShape(b->compound.get());
    markDirty(b);
}

void PhysicsScene::rigidbodyEnabled(Rigidbody& rb) {
    if (rb.body_) return;
    PhysicsBody* b =
        newBody(rb.isKinematic ? PhysicsBody::Kind::Kinematic : PhysicsBody::Kind::Dynamic);
    b->rigidbody = &rb;
    b->owner = &rb.gameObject();
    b->transform = &rb.transform();
    b->layer = b->owner->layer();
    b->compound = std::make_unique<btCompoundShape>();
    b->object.setCollisionShape(b->compound.get());
    b->object.setLinearVelocity(toBt(rb.velocity_));
    b->object.setAngularVelocity(toBt(rb.angularVelocity_));
    b->dynamicSlot = rigidBodies_.size();
    rigidBodies_.push_back(b);
    rb.body_ = b;
    markDirty(b);
    adopt(rb.gameObject(), b);
}

void PhysicsScene::adopt(GameObject& o, PhysicsBody* b) {
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->record_ || c->record_->body == b) continue;
        detach(c->record_);
        addPending(c->record_);
    }
    for (Transform* child : o.transform().children()) {
        GameObject& g = child->gameObject();
        Rigidbody* own = g.GetComponent<Rigidbody>();
        if (own && own->body_) continue;  // that subtree has its own body
        adopt(g, b);
    }
}

void PhysicsScene::rigidbodyDisabled(Rigidbody& rb) {
    PhysicsBody* b = rb.body_;
    if (!b) return;
    rb.velocity_ = fromBt(b->object.getLinearVelocity());
    rb.angularVelocity_ = fromBt(b->object.getAngularVelocity());
    std::vector<ColliderRecord*> parts;
    parts.swap(b->parts);
    for (ColliderRecord* r : parts) {
        r->body = nullptr;
        r->child = -1;
        addPending(r);
    }
    std::vector<PhysicsBody*> riders = b->triggers;
    for (PhysicsBody* t : riders) {
        ColliderRecord* r = t->parts.empty() ? nullptr : t->parts.front();
        t->parts.clear();
        destroyBody(t);
        if (r) {
            r->body = nullptr;
            addPending(r);
        }
    }
    b->children.clear();
    rb.body_ = nullptr;
    destroyBody(b);
}

void PhysicsScene::objectDestroyed(GameObject& object) {
    // The components' OnDisable normally did this already; an object destroyed
    // some other way must still leave nothing behind.
    for (const auto& comp : object.components()) {
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->record_) colliderDisabled(*c);
        if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->body_)
            rigidbodyDisabled(*rb);
    }
}

void PhysicsScene::shapeChanged(Collider& c) {
    ColliderRecord* r = c.record_;
    if (!r) return;
    r->shapeDirty = true;
    if (r->body && c.physics_) c.physics_->scene().markDirty(r->body);
}

Rigidbody* PhysicsScene::attachedRigidbody(const ColliderRecord& r) {
    if (!r.body) return nullptr;
    return r.body->rigidbody;
}

void PhysicsScene::place(ColliderRecord* r) {
    Collider& c = *r->collider;
    Rigidbody* rb = nullptr;
    for (Transform* t = r->transform; t && !rb; t = t->parent()) {
        Rigidbody* found = t->gameObject().GetComponent<Rigidbody>();
        if (found && found->body_) rb = found;
    }
    r->builtTrigger = c.isTrigger;
    movingLayersStale_ = true;
    if (!c.isTrigger && rb) {
        rb->body_->parts.push_back(r);
        r->body = rb->body_;
        markDirty(rb->body_);
        return;
    }
    PhysicsBody* b = newBody(c.isTrigger ? PhysicsBody::Kind::Trigger : PhysicsBody::Kind::Static);
    b->parts.push_back(r);
    b->owner = &c.gameObject();
    b->transform = r->transform;
    b->layer = b->owner->layer();
    if (c.isTrigger && rb) {
        b->rigidbody = rb;
        b->host = rb->body_;
        b->host->triggers.push_back(b);
    }
    r->body = b;
    markDirty(b);
}

// --- building ---

void PhysicsScene::rebuild(PhysicsBody* b) {
    removeFromWorld(b);
    b->reachOf = nullptr;  // the shape is made again
    for (ColliderRecord* r : b->parts) {
        const ColliderShape desc = r->collider->shape();
        const Vec3 scale = r->transform->lossyScale();
        const bool forDynamic = b->kind == PhysicsBody::Kind::Dynamic ||
                                (b->rigid() && b->rigidbody && !b->rigidbody->isKinematic);
        if (r->shapeDirty || !r->shape || !ShapeBuilder::Same(desc, r->built) ||
            !sameVec(scale, r->builtScale) ||
            (desc.kind == ColliderShape::Kind::TriangleMesh && forDynamic != r->builtForDynamic)) {
            ShapeBuilder::Build(*r, desc, r->collider->shapeData(), scale, forDynamic,
                                r->collider->gameObject().name);
            r->builtForDynamic = forDynamic;
        }
        r->friction = r->collider->friction;
        r->bounciness = r->collider->bounciness;
    }
    if (b->rigid()) {
        rebuildRigid(b);
        return;
    }
    ColliderRecord* r = b->parts.empty() ? nullptr : b->parts.front();
    if (!r || !r->shape) return;  // nothing to collide with: stays out of the world
    btRigidBody& o = b->object;
    o.setCollisionShape(r->shape.get());
    int flags = o.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                          btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= btCollisionObject::CF_STATIC_OBJECT;
    b->heard = hearsOf(*b);
    if (b->kind == PhysicsBody::Kind::Trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (b->quietRider()) {
            // Nobody hears it: it only has to be where queries look for it. As a static
            // object it costs the step nothing; we place it after its body moves.
            o.forceActivationState(ACTIVE_TAG);  // the world puts static objects to sleep
        } else if (b->host) {
            // Rides on a rigid body: kept awake so it meets static colliders too.
            flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) |
                    btCollisionObject::CF_KINEMATIC_OBJECT;
            o.forceActivationState(DISABLE_DEACTIVATION);
        }
    }
    o.setCollisionFlags(flags);
    const btTransform w = poseOf(*b->transform) * r->offset;
    o.setWorldTransform(w);
    o.setInterpolationWorldTransform(w);
    o.setFriction(r->friction);
    o.setRestitution(r->bounciness);
    b->layer = b->owner->layer();
    unlistRider(*b);
    b->riderBound = false;  // its reach is measured when it is next placed
    addToWorld(b);
}

btVector3 PhysicsScene::automaticCenterOfMass(const PhysicsBody& b) const {
    btVector3 sum(0, 0, 0);
    btScalar weight = 0;
    btVector3 plain(0, 0, 0);
    int count = 0;
    for (const ColliderRecord* r : b.children) {
        // r->local holds the part's frame in the transform's frame at this point.
        sum += r->local.getOrigin() * r->volume;
        weight += r->volume;
        plain += r->local.getOrigin();
        ++count;
    }
    if (weight > 0) return sum / weight;
    return count > 0 ? plain / btScalar(count) : btVector3(0, 0, 0);
}

void PhysicsScene::rebuildRigid(PhysicsBody* b) {
    Rigidbody& rb = *b->rigidbody;
    const bool kinematic = rb.isKinematic;
    b->kind = kinematic ? PhysicsBody::Kind::Kinematic : PhysicsBody::Kind::Dynamic;
    btRigidBody& o = b->object;

    // Each part's frame relative to the body's transform.
    const btTransform pose = poseOf(*b->transform);
    const btTransform inverse = pose.inverse();
    b->children.clear();
    for (ColliderRecord* r : b->parts) {
        r->child = -1;
        if (!r->shape) continue;
        const btTransform rel = r->transform == b->transform ? btTransform::getIdentity()
                                                             : inverse * poseOf(*r->transform);
        r->local = rel * r->offset;
        b->children.push_back(r);
    }
    if (rb.centerOfMassSet_) {
        b->com = toBt(Vec3::Scale(rb.centerOfMass_, b->transform->lossyScale()));
    } else {
        b->com = automaticCenterOfMass(*b);
    }

    while (b->compound->getNumChildShapes() > 0) {
        b->compound->removeChildShapeByIndex(b->compound->getNumChildShapes() - 1);
    }
    btTransform toCom = btTransform::getIdentity();
    toCom.setOrigin(-b->com);
    const bool direct =
        b->children.size() == 1 && nearlyIdentity(toCom * b->children.front()->local);
    if (direct) {
        b->children.front()->local.setIdentity();
        o.setCollisionShape(b->children.front()->shape.get());
    } else {
        for (std::size_t i = 0; i < b->children.size(); ++i) {
            ColliderRecord* r = b->children[i];
            r->local = toCom * r->local;
            r->child = static_cast<int>(i);
            b->compound->addChildShape(r->local, r->shape.get());
        }
        o.setCollisionShape(b->compound.get());
    }

    btTransform w = pose;
    w.setOrigin(pose * b->com);
    o.setWorldTransform(w);
    o.setInterpolationWorldTransform(w);
    applyMassProperties(b);
    if (!b->parts.empty()) {
        o.setFriction(b->parts.front()->friction);
        o.setRestitution(b->parts.front()->bounciness);
    }
    b->layer = b->owner->layer();
    b->heard = hearsOf(*b);
    addToWorld(b);
    if (rb.pendingForce_.sqrMagnitude() > 0) {
        o.applyCentralForce(toBt(rb.pendingForce_));
        rb.pendingForce_ = Vec3::zero();
    }
}

void PhysicsScene::applyMassProperties(PhysicsBody* b) {
    Rigidbody& rb = *b->rigidbody;
    btRigidBody& o = b->object;
    int flags = o.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (rb.isKinematic) {
        o.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.setCollisionFlags(flags);
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const btScalar mass = std::max(rb.mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        if (o.getCollisionShape()) o.getCollisionShape()->calculateLocalInertia(mass, inertia);
        if (inertia.isZero()) inertia.setValue(mass / 6, mass / 6, mass / 6);  // a unit cube's
        o.setCollisionFlags(flags);
        o.setMassProps(mass, inertia);
        if (o.getActivationState() == DISABLE_DEACTIVATION) o.forceActivationState(ACTIVE_TAG);
    }
    o.updateInertiaTensor();
    b->mass = rb.mass;

    b->useGravity = rb.useGravity;
    if (rb.useGravity && !rb.isKinematic) {
        o.setFlags(o.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        o.setGravity(toBt(settings_.gravity));
    } else {
        o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        o.setGravity(btVector3(0, 0, 0));
    }

    b->constraints = rb.constraints;
    using C = RigidbodyConstraints;
    const C c = rb.constraints;
    b->linearFactor.setValue(Has(c, C::FreezePositionX) ? 0 : 1, Has(c, C::FreezePositionY) ? 0 : 1,
                             Has(c, C::FreezePositionZ) ? 0 : 1);
    b->angularFactor.setValue(Has(c, C::FreezeRotationX) ? 0 : 1,
                              Has(c, C::FreezeRotationY) ? 0 : 1,
                              Has(c, C::FreezeRotationZ) ? 0 : 1);
    o.setLinearFactor(b->linearFactor);
    o.setAngularFactor(b->angularFactor);
    o.setLinearVelocity(o.getLinearVelocity() * b->linearFactor);
    o.setAngularVelocity(o.getAngularVelocity() * b->angularFactor);
    applyDamping(b, b->appliedStep > 0 ? b->appliedStep : world_.clock().fixedDeltaTime);
}

void PhysicsScene::applyDamping(PhysicsBody* b, float dt) {
    Rigidbody& rb = *b->rigidbody;
    b->drag = rb.drag;
    b->angularDrag = rb.angularDrag;
    b->appliedStep = dt;
    // Bullet scales velocity by (1 − d)^dt each step; we want 1 / (1 + drag × dt).
    auto convert = [dt](float drag) -> btScalar {
        if (!(drag > 0) || !(dt > 0)) return 0;
        return std::clamp(btScalar(1) - std::pow(btScalar(1) + drag * dt, btScalar(-1) / dt),
                          btScalar(0), btScalar(1));
    };
    b->object.setDamping(convert(rb.drag), convert(rb.angularDrag));
}

// --- keeping up with the scene ---

void PhysicsScene::sync() {
    syncFor(false);
}

void PhysicsScene::syncFor(bool stepping) {
    if (!pending_.empty()) {
        // Placing creates bodies, never more pending records.
        placing_.clear();
        placing_.swap(pending_);
        for (ColliderRecord* r : placing_) {
            r->pendingSlot = ColliderRecord::kNoSlot;
            place(r);
        }
        placing_.clear();
    }
    syncHearing();
    while (!dirty_.empty()) {
        PhysicsBody* b = dirty_.back();
        dirty_.pop_back();
        b->dirtySlot = PhysicsBody::kNoSlot;
        rebuild(b);
    }
    syncPoses(stepping);
}

bool PhysicsScene::hearsOf(const PhysicsBody& b) const {
    // Comparison runs on Bullet's defaults make every pair, as Bullet would.
    if (settings_.bulletDefaults) return true;
    if (listens(b.owner) || (b.host && listens(b.host->owner))) return true;
    for (const ColliderRecord* r : b.parts) {
        if (listens(&r->collider->gameObject())) return true;
    }
    return false;
}

void PhysicsScene::syncHearing() {
    if (CollisionListener::changeCount() == listenersSeen_) return;
    listenersSeen_ = CollisionListener::changeCount();
    for (const auto& owned : bodies_) {
        PhysicsBody* b = owned.get();
        const bool heard = hearsOf(*b);
        if (heard == b->heard) continue;
        if (b->kind == PhysicsBody::Kind::Trigger && b->host) {
            // A rider heard or no longer heard changes kind of object: build it again
            // (its new broadphase entry finds its pairs).
            markDirty(b);
            continue;
        }
        b->heard = heard;
        if (!b->inWorld) continue;
        // Only the trigger pairs change: the body's other pairs stay as they are, so
        // nothing already touching is told again.
        if (heard) {
            findTriggerPairs(b);
        } else {
            dropTriggerPairs(b);
        }
    }
}

void PhysicsScene::findTriggerPairs(PhysicsBody* b) {
    struct Overlapping : btBroadphaseAabbCallback {
        std::vector<btBroadphaseProxy*>* out = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            out->push_back(const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    };
    btBroadphaseProxy* own = b->object.getBroadphaseHandle();
    if (!own) return;
    Overlapping found;
    found.out = &proxies_;
    proxies_.clear();
    broadphase_->aabbTest(own->m_aabbMin, own->m_aabbMax, found);
    const bool trigger = b->kind == PhysicsBody::Kind::Trigger;
    for (btBroadphaseProxy* other : proxies_) {
        PhysicsBody* o = bodyOf(static_cast<const btCollisionObject*>(other->m_clientObject));
        if (other == own || !o || (!trigger && o->kind != PhysicsBody::Kind::Trigger)) continue;
        // Through the filter, as the broadphase itself would add it; a pair already there stays.
        pairCache_->addOverlappingPair(own, other);
    }
}

void PhysicsScene::dropTriggerPairs(PhysicsBody* b) {
    btBroadphaseProxy* own = b->object.getBroadphaseHandle();
    if (!own) return;
    pairCache_->partners(own, proxies_);
    for (btBroadphaseProxy* other : proxies_) {
        PhysicsBody* o = bodyOf(static_cast<const btCollisionObject*>(other->m_clientObject));
        if (!o || pairAllowed(*b, *o)) continue;
        pairCache_->removeOverlappingPair(own, other, dispatcher_.get());
    }
}

void PhysicsScene::syncPoses(bool stepping) {
    // Nothing moved anywhere since the last look: nothing to visit.
    if (Transform::changeCount() == syncedMoves_) return;
    seen_.clear();
    bool rescaled = false;
    for (const auto& owned : bodies_) {
        PhysicsBody* b = owned.get();
        if (!b->inWorld) continue;
        const Transform* t = b->transform;
        bool partsMoved = false;
        for (const ColliderRecord* r : b->children) {
            if (r->transform != t && r->transform->hasChanged()) partsMoved = true;
        }
        if (t->hasChanged() || partsMoved) syncPose(b, partsMoved, stepping, rescaled);
    }
    for (Transform* t : seen_) t->setHasChanged(false);
    syncedMoves_ = Transform::changeCount();
    if (rescaled) {
        while (!dirty_.empty()) {
            PhysicsBody* b = dirty_.back();
            dirty_.pop_back();
            b->dirtySlot = PhysicsBody::kNoSlot;
            rebuild(b);
        }
    }
}

void PhysicsScene::syncPose(PhysicsBody* b, bool partsMoved, bool stepping, bool& rescaled) {
    Transform* t = b->transform;
    seen_.push_back(t);
    if (b->quietRider()) {
        riderMoved(*b, false);
        return;
    }
    for (const ColliderRecord* r : b->children) {
        if (r->transform != t) seen_.push_back(r->transform);
    }
    bool scaled = false;
    for (const ColliderRecord* r : b->parts)
        scaled |= !sameVec(r->transform->lossyScale(), r->builtScale);
    if (scaled) {
        markDirty(b);
        rescaled = true;
        return;
    }
    btRigidBody& o = b->object;
    const btTransform pose = poseOf(*t);
    if (partsMoved && b->compound && o.getCollisionShape() == b->compound.get()) {
        // A part moved on its own (an animated bone): keep the centre of mass, move the child.
        const btTransform inverse = pose.inverse();
        btTransform toCom = btTransform::getIdentity();
        toCom.setOrigin(-b->com);
        for (std::size_t i = 0; i < b->children.size(); ++i) {
            ColliderRecord* r = b->children[i];
            if (r->transform == t) continue;
            r->local = toCom * (inverse * poseOf(*r->transform)) * r->offset;
            b->compound->updateChildTransform(static_cast<int>(i), r->local, false);
        }
        b->compound->recalculateLocalAabb();
    } else if (partsMoved) {
        markDirty(b);  // a single offset part: rebuild as a compound
        rescaled = true;
        return;
    }
    btTransform w;
    if (b->rigid()) {
        w = pose;
        w.setOrigin(pose * b->com);
    } else {
        w = pose * b->parts.front()->offset;
    }
    // A part that moved on its own changed the shape's own bounds.
    const bool boundsKept =
        !partsMoved && sameBounds(*o.getCollisionShape(), o.getWorldTransform(), w);
    o.setWorldTransform(w);
    if (b->kind == PhysicsBody::Kind::Dynamic) {
        // A teleport: keep the velocity.
        o.setInterpolationWorldTransform(w);
        o.activate(true);
    } else if (b->kind != PhysicsBody::Kind::Kinematic) {
        // Kinematic bodies keep their last pose here, so the step sees them move and pushes.
        o.setInterpolationWorldTransform(w);
    }
    // The step itself bounds every awake body. Till then a query searches wider by how far
    // an awake dynamic body got from where it was bounded, if that is not far (a monster
    // turning between steps); one moved farther is bounded now, and so is one whose part
    // moved on its own (a bone): the drift of the body says nothing of how far the part went.
    bool boundedLater = o.isActive() && stepping;
    if (!boundedLater && !boundsKept && !partsMoved && o.isActive() &&
        b->kind == PhysicsBody::Kind::Dynamic) {
        const btScalar d = drift(*b);
        if (d <= kFarDrift) {
            boundsSlack_ = std::max(boundsSlack_, d);
            boundedLater = true;
        }
    }
    if (!boundsKept && (!boundedLater || b->kind == PhysicsBody::Kind::Static)) {
        dynamics_->updateSingleAabb(&o);
        noteBounded(*b);
    }
    if (!boundsKept && b->staticLeaf) placeStaticLeaf(b);
}

bool PhysicsScene::collidersChanged() const {
    for (const ColliderRecord* r : records_) {
        if (!r->body) continue;  // waiting to be placed: it is built from scratch then
        const Collider& c = *r->collider;
        if (c.isTrigger != r->builtTrigger || r->shapeDirty || c.friction != r->friction ||
            c.bounciness != r->bounciness || !ShapeBuilder::Same(c.shape(), r->built)) {
            return true;
        }
    }
    return false;
}

void PhysicsScene::applyChangedSettings(float dt) {
    for (PhysicsBody* b : rigidBodies_) {
        const Rigidbody& rb = *b->rigidbody;
        if (rb.isKinematic != (b->kind == PhysicsBody::Kind::Kinematic)) {
            markDirty(b);
            continue;
        }
        if (rb.mass != b->mass || rb.useGravity != b->useGravity ||
            rb.constraints != b->constraints) {
            applyMassProperties(b);
        }
        if (rb.drag != b->drag || rb.angularDrag != b->angularDrag || dt != b->appliedStep)
            applyDamping(b, dt);
    }
    // A collider that became (or stopped being) a trigger changes body.
    std::vector<ColliderRecord*>& moved = seenRecords_;
    moved.clear();
    // Every body takes its object's layer when it is built, so while no object has changed
    // layer since the last look, none differs.
    if (GameObject::layerChangeCount() != layersApplied_) {
        layersApplied_ = GameObject::layerChangeCount();
        for (const auto& owned : bodies_) {
            PhysicsBody* b = owned.get();
            const int layer = b->owner->layer();
            if (layer != b->layer) {
                b->layer = layer;
                if (b->inWorld) dynamics_->refreshBroadphaseProxy(&b->object);
            }
        }
    }
    // Most steps nothing changed: one pass over the records alone says so. Otherwise the
    // bodies are walked in their order, which decides the order they are rebuilt in.
    if (!collidersChanged()) return;
    for (const auto& owned : bodies_) {
        PhysicsBody* b = owned.get();
        for (ColliderRecord* r : b->parts) {
            const Collider& c = *r->collider;
            if (c.isTrigger != r->builtTrigger) {
                moved.push_back(r);
                continue;
            }
            if (r->shapeDirty || !ShapeBuilder::Same(c.shape(), r->built)) markDirty(b);
            if (c.friction != r->friction || c.bounciness != r->bounciness) {
                r->friction = c.friction;
                r->bounciness = c.bounciness;
                if (r == b->parts.front()) {
                    b->object.setFriction(c.friction);
                    b->object.setRestitution(c.bounciness);
                }
            }
        }
    }
    for (ColliderRecord* r : moved) {
        detach(r);
        addPending(r);
    }
}

// --- the step ---

void PhysicsScene::step(float dt) {
    if (!moves_.empty()) {
        for (PhysicsBody* b : moves_) {
            if (!b) continue;  // destroyed since it was queued
            b->moveQueued = false;
            if (b->movePosition) b->transform->setPosition(b->movePositionTo);
            if (b->moveRotation) b->transform->setRotation(b->moveRotationTo);
            b->movePosition = b->moveRotation = false;
            if (!b->angularAcceleration.sqrMagnitude() || !b->inWorld) continue;
            btRigidBody& o = b->object;
            o.setAngularVelocity(o.getAngularVelocity() +
                                 toBt(b->angularAcceleration * dt) * b->angularFactor);
            o.activate();
            b->angularAcceleration = Vec3::zero();
        }
        moves_.clear();
    }
    applyChangedSettings(dt);
    syncFor(true);
    // Quiet riders meet only bodies someone listens to, but those they must meet where they are.
    placeRidersForStep(dt);
    statics_.optimizeIncremental(1);
    // The step bounds every awake body where it starts (and a sleeping one stays where it
    // was bounded).
    for (PhysicsBody* b : rigidBodies_) {
        if (b->kind == PhysicsBody::Kind::Dynamic && b->object.isActive()) noteBounded(*b);
    }
    const auto started = std::chrono::steady_clock::now();
    dynamics_->stepSimulation(dt, 0, dt);
    simulationSeconds_ =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    writeBack();
    syncedMoves_ = Transform::changeCount();  // our own moves need no sync
    deliverEvents();
}

void PhysicsScene::writeBack() {
    boundsSlack_ = 0;
    for (PhysicsBody* b : rigidBodies_) {
        if (b->kind != PhysicsBody::Kind::Dynamic || !b->inWorld) continue;
        const btRigidBody& o = b->object;
        if (!o.isActive()) continue;  // asleep: it did not move
        const btTransform& w = o.getWorldTransform();
        if (w.getOrigin() == b->boundedOrigin && w.getRotation() == b->boundedRotation) {
            continue;  // it stayed where it was: its transform and riders are right already
        }
        boundsSlack_ = std::max(boundsSlack_, drift(*b));
        Transform& t = *b->transform;
        if (b->angularFactor.isZero()) {
            t.setPosition(fromBt(w * -b->com));  // it cannot have turned
        } else {
            t.SetPositionAndRotation(fromBt(w * -b->com), fromBt(w.getRotation()));
        }
        t.setHasChanged(false);
        for (const ColliderRecord* r : b->children) r->transform->setHasChanged(false);
        for (PhysicsBody* trigger : b->triggers) {
            if (!trigger->inWorld) continue;
            if (trigger->quietRider()) {
                // Placed when a query or the next step needs it.
                riderMoved(*trigger, true);  // the step moved its body, and it rode along
                trigger->transform->setHasChanged(false);
                continue;
            }
            trigger->object.setWorldTransform(poseOf(*trigger->transform) *
                                              trigger->parts.front()->offset);
            trigger->transform->setHasChanged(false);
        }
    }
}

// --- layers and settings ---

void PhysicsScene::setCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log::error("IgnoreLayerCollision: layers must be in 0..31 (got " + std::to_string(a) +
                   " and " + std::to_string(b) + ")");
        return;
    }
    if (settings_.Collide(a, b) == collide) return;
    settings_.SetCollide(a, b, collide);
    // Pairs already found were let through by the old matrix: find them again.
    for (const auto& owned : bodies_) {
        PhysicsBody* body = owned.get();
        if (body->inWorld && (body->layer == a || body->layer == b)) {
            dynamics_->refreshBroadphaseProxy(&body->object);
        }
    }
}

void PhysicsScene::setGravity(const Vec3& g) {
    settings_.gravity = g;
    dynamics_->setGravity(toBt(g));
    for (PhysicsBody* b : rigidBodies_) {
        if (b->useGravity && b->kind == PhysicsBody::Kind::Dynamic) b->object.setGravity(toBt(g));
    }
}

bool PhysicsScene::Filter::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                   btBroadphaseProxy* p1) const {
    PhysicsBody* a = bodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    PhysicsBody* b = bodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return a && b && scene->pairAllowed(*a, *b);
}

bool PhysicsScene::pairAllowed(const PhysicsBody& a, const PhysicsBody& b) const {
    if (&a == &b || a.host == &b || b.host == &a || (a.host && a.host == b.host)) return false;
    if (!settings_.Collide(a.layer, b.layer)) return false;
    if (a.kind == PhysicsBody::Kind::Trigger || b.kind == PhysicsBody::Kind::Trigger) {
        // Trigger events need a rigid body on one side (a kinematic one will do), and
        // someone to hear them: nobody listening, the pair would cost a narrowphase
        // test every step for nothing (queries find triggers without pairs).
        return (a.rigid() || b.rigid() || a.host || b.host) && (a.heard || b.heard);
    }
    return a.dynamic() || b.dynamic();
}

std::size_t PhysicsScene::pairCount(const Collider& c) const {
    const ColliderRecord* r = c.record_;
    if (!r || !r->body || !r->body->inWorld) return 0;
    return pairCache_->partnerCount(r->body->object.getBroadphaseHandle());
}

// --- contacts and collision events ---

void PhysicsScene::contactStarted(PhysicsBody& a, PhysicsBody& b) {
    const std::uint64_t key = ContactPairTable::Key(a.id, b.id);
    ContactPairTable::Entry& e = pairs_.FindOrAdd(key);
    if (!e.a) {
        e.a = a.id < b.id ? &a : &b;
        e.b = a.id < b.id ? &b : &a;
    }
    if (e.manifolds++ == 0 && !e.touching) {
        e.relativeVelocity =
            fromBt(e.b->object.getLinearVelocity() - e.a->object.getLinearVelocity());
    }
    if (!e.queued) {
        e.queued = true;
        changedPairs_.push_back(key);
    }
}

void PhysicsScene::contactEnded(PhysicsBody& a, PhysicsBody& b) {
    const std::uint64_t key = ContactPairTable::Key(a.id, b.id);
    ContactPairTable::Entry* e = pairs_.Find(key);
    if (!e) return;
    if (e->manifolds > 0) --e->manifolds;
    if (!e->queued) {
        e->queued = true;
        changedPairs_.push_back(key);
    }
}

void PhysicsScene::deliverEvents() {
    newPairs_.clear();
    for (std::uint64_t key : changedPairs_) {
        ContactPairTable::Entry* e = pairs_.Find(key);
        if (!e) continue;
        e->queued = false;
        const bool now = e->manifolds > 0;
        if (now && !e->touching) newPairs_.push_back({key, e->a, e->b, e->relativeVelocity});
        e->touching = now;
        if (!now) pairs_.Erase(key);
    }
    changedPairs_.clear();
    if (newPairs_.empty()) return;

    // Only pairs that someone will hear about need their contact points.
    auto heard = [](const NewPair& p) {
        for (const PhysicsBody* s : {p.a, p.b}) {
            if (listens(s->owner)) return true;
            if (s->host && listens(s->host->owner)) return true;
        }
        const bool trigger =
            p.a->kind == PhysicsBody::Kind::Trigger || p.b->kind == PhysicsBody::Kind::Trigger;
        if (trigger) {
            for (const PhysicsBody* s : {p.a, p.b}) {
                for (const ColliderRecord* r : s->parts) {
                    if (listens(&r->collider->gameObject())) return true;
                }
            }
        }
        return false;
    };
    std::erase_if(newPairs_, [&](const NewPair& p) { return !heard(p); });
    if (newPairs_.empty()) return;
    // A stable order for the listeners: by the bodies' age, not by Bullet's pair order.
    std::sort(newPairs_.begin(), newPairs_.end(),
              [](const NewPair& x, const NewPair& y) { return x.key < y.key; });
    gatherContacts();
    for (const NewPair& p : newPairs_) {
        // An earlier listener may have removed one of the bodies: then its contacts are gone too.
        const ContactPairTable::Entry* e = pairs_.Find(p.key);
        if (!e || e->manifolds == 0 || p.contactCount == 0) continue;
        dispatch(p);
    }
}

void PhysicsScene::gatherContacts() {
    for (std::size_t i = 0; i < newPairs_.size(); ++i) {
        pairs_.Find(newPairs_[i].key)->event = static_cast<int>(i);
    }
    // Two passes over the manifolds: count each pair's points, then place them.
    contacts_.clear();
    const int manifolds = dispatcher_->getNumManifolds();
    auto eventOf = [&](const btPersistentManifold* m) -> int {
        if (m->getNumContacts() == 0) return -1;
        const PhysicsBody* x = bodyOf(m->getBody0());
        const PhysicsBody* y = bodyOf(m->getBody1());
        if (!x || !y) return -1;
        const ContactPairTable::Entry* e = pairs_.Find(ContactPairTable::Key(x->id, y->id));
        return e ? e->event : -1;
    };
    for (NewPair& p : newPairs_) p.contactCount = 0;
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int ev = eventOf(m);
        if (ev >= 0)
            newPairs_[static_cast<std::size_t>(ev)].contactCount +=
                static_cast<std::size_t>(m->getNumContacts());
    }
    std::size_t total = 0;
    for (NewPair& p : newPairs_) {
        p.firstContact = total;
        total += p.contactCount;
        p.contactCount = 0;
    }
    contacts_.resize(total);
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int ev = eventOf(m);
        if (ev < 0) continue;
        NewPair& p = newPairs_[static_cast<std::size_t>(ev)];
        const PhysicsBody* x = bodyOf(m->getBody0());
        const PhysicsBody* y = bodyOf(m->getBody1());
        const bool aFirst = x == p.a;
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            ContactPoint& c = contacts_[p.firstContact + p.contactCount++];
            c.point = fromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5));
            c.separation = static_cast<float>(pt.getDistance());
            Collider* onX = x->colliderAt(pt.m_index0);
            Collider* onY = y->colliderAt(pt.m_index1);
            // Bullet's normal points from body 1 toward body 0; ours toward the receiver (a).
            c.normal = fromBt(aFirst ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB);
            c.thisCollider = aFirst ? onX : onY;
            c.otherCollider = aFirst ? onY : onX;
        }
    }
    for (const NewPair& p : newPairs_) {
        if (auto* e = pairs_.Find(p.key)) e->event = -1;
    }
}

void PhysicsScene::dispatch(const NewPair& p) {
    // Copy what the listeners may change under us (bodies can go during a call).
    const std::span<const ContactPoint> forA(contacts_.data() + p.firstContact, p.contactCount);
    flipped_.assign(forA.begin(), forA.end());
    for (ContactPoint& c : flipped_) {
        c.normal = -c.normal;
        std::swap(c.thisCollider, c.otherCollider);
    }
    const std::span<const ContactPoint> forB(flipped_.data(), flipped_.size());
    const bool trigger =
        p.a->kind == PhysicsBody::Kind::Trigger || p.b->kind == PhysicsBody::Kind::Trigger;

    GameObject* owners[2] = {p.a->owner, p.b->owner};
    Rigidbody* bodies[2] = {p.a->rigid() ? p.a->rigidbody : nullptr,
                            p.b->rigid() ? p.b->rigidbody : nullptr};
    GameObject* hosts[2] = {p.a->host ? p.a->host->owner : nullptr,
                            p.b->host ? p.b->host->owner : nullptr};
    Collider* firstOwn[2] = {forA.front().thisCollider, forA.front().otherCollider};
    const bool isTrigger[2] = {p.a->kind == PhysicsBody::Kind::Trigger,
                               p.b->kind == PhysicsBody::Kind::Trigger};

    auto notify = [&](GameObject* o, auto&& call) {
        if (!o || o->destroying()) return;
        // A copy: a listener may add components to its object.
        receivers_.clear();
        for (const auto& c : o->components()) receivers_.push_back(c.get());
        for (Component* c : receivers_) {
            if (c->destroying()) continue;
            if (auto* l = dynamic_cast<CollisionListener*>(c)) call(*l);
        }
    };

    for (int s = 0; s < 2; ++s) {
        const int other = 1 - s;
        if (!trigger) {
            Collision c;
            c.collider = firstOwn[other];
            c.rigidbody = bodies[other];
            c.gameObject = owners[other];
            c.transform = owners[other] ? &owners[other]->transform() : nullptr;
            c.relativeVelocity = s == 0 ? p.relativeVelocity : -p.relativeVelocity;
            c.contacts = s == 0 ? forA : forB;
            notify(owners[s], [&](CollisionListener& l) { l.OnCollisionEnter(c); });
            continue;
        }
        Collider* otherCollider = firstOwn[other];
        if (!otherCollider) continue;
        GameObject* receivers[2] = {owners[s], nullptr};
        if (isTrigger[s]) {
            if (hosts[s] != owners[s]) receivers[1] = hosts[s];
        } else if (firstOwn[s] && &firstOwn[s]->gameObject() != owners[s]) {
            receivers[1] = &firstOwn[s]->gameObject();
        }
        for (GameObject* o : receivers) {
            notify(o, [&](CollisionListener& l) { l.OnTriggerEnter(*otherCollider); });
        }
    }
}

// --- queries ---

bool PhysicsScene::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           std::uint32_t mask, bool triggers, RaycastHit& hit) {
    hit = RaycastHit{};
    const float length = direction.magnitude();
    if (!(length > 0) || !(maxDistance >= 0) || !std::isfinite(length)) return false;
    sync();
    const btVector3 from = toBt(origin), dir = toBt(direction / length);
    const btScalar reach = std::min(maxDistance, kMaxQueryDistance);
    const bool statics = freshBounds(mask, triggers, from, from + dir * reach, 0);
    return queries_->Raycast(from, dir, reach, mask, triggers, statics, hit);
}

int PhysicsScene::overlapBox(const Vec3& center, const Vec3& half, const Quat& rotation,
                             std::uint32_t mask, bool triggers, std::vector<Collider*>& out) {
    out.clear();
    const Vec3 h(std::abs(half.x), std::abs(half.y), std::abs(half.z));
    sync();
    const btVector3 c = toBt(center);
    const bool statics = freshBounds(mask, triggers, c, c, toBt(h).length());
    return queries_->OverlapBox(toBt(center, rotation.normalized()), toBt(h), mask, triggers,
                                statics, out);
}

bool PhysicsScene::boxCast(const Vec3& center, const Vec3& half, const Quat& rotation,
                           const Vec3& direction, float maxDistance, std::uint32_t mask,
                           bool triggers, RaycastHit& hit) {
    hit = RaycastHit{};
    const float length = direction.magnitude();
    if (!(length > 0) || !(maxDistance >= 0) || !std::isfinite(length)) return false;
    const Vec3 h(std::abs(half.x), std::abs(half.y), std::abs(half.z));
    sync();
    const btVector3 from = toBt(center), dir = toBt(direction / length);
    const btScalar reach = std::min(maxDistance, kMaxQueryDistance);
    const bool statics = freshBounds(mask, triggers, from, from + dir * reach, toBt(h).length());
    return queries_->BoxCast(toBt(center, rotation.normalized()), toBt(h), dir, reach, mask,
                             triggers, statics, hit);
}

}  // namespace ew::detail
