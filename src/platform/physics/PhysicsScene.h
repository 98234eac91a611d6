#pragma once

// Engine internal (includes Bullet): the Bullet side of one world's physics —
// the dynamics world, every body and collider record, the fixed step, contact
// pairs and collision events. Components reach it through PhysicsWorld::scene().

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/Collision.h"
#include "platform/physics/ContactPairTable.h"
#include "platform/physics/PairCache.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/SceneQueries.h"

namespace ew {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
class World;
}  // namespace ew

namespace ew::detail {

class PhysicsScene {
public:
    PhysicsScene(World& world, const PhysicsSettings& settings);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    // --- components ---
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void rigidbodyEnabled(Rigidbody& rb);
    void rigidbodyDisabled(Rigidbody& rb);
    void objectDestroyed(GameObject& object);
    /// A collider's mesh or heightmap was replaced: rebuild its shape.
    static void shapeChanged(Collider& c);
    static Rigidbody* attachedRigidbody(const ColliderRecord& r);
    /// Queue a MovePosition/MoveRotation for the next step.
    void queueMove(PhysicsBody& body);
    /// The rigid body's centre of mass changed: rebuild its shape and mass.
    void massChanged(PhysicsBody& body);

    // --- frame ---
    /// Place new colliders, rebuild changed bodies and follow moved transforms.
    void sync();
    /// The fixed step: moves, changed settings, sync, one simulation step of
    /// `dt`, write-back, collision events.
    void step(float dt);

    // --- queries (they sync first) ---
    bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t mask,
                 bool triggers, RaycastHit& hit);
    int overlapBox(const Vec3& center, const Vec3& half, const Quat& rotation, std::uint32_t mask,
                   bool triggers, std::vector<Collider*>& out);
    bool boxCast(const Vec3& center, const Vec3& half, const Quat& rotation, const Vec3& direction,
                 float maxDistance, std::uint32_t mask, bool triggers, RaycastHit& hit);

    // --- settings ---
    const PhysicsSettings& settings() const { return settings_; }
    void setCollide(int a, int b, bool collide);
    void setGravity(const Vec3& g);
    void setQueriesHitTriggers(bool hit) { settings_.queriesHitTriggers = hit; }
    std::size_t bodyCount() const;
    double simulationSeconds() const { return simulationSeconds_; }

    // --- called from Bullet ---
    bool pairAllowed(const PhysicsBody& a, const PhysicsBody& b) const;
    void contactStarted(PhysicsBody& a, PhysicsBody& b);
    void contactEnded(PhysicsBody& a, PhysicsBody& b);

    btDiscreteDynamicsWorld& dynamics() { return *dynamics_; }
    /// The broadphase pairs (each meeting the narrowphase every step) of the body
    /// that holds `c` (for tests).
    std::size_t pairCount(const Collider& c) const;

private:
    struct Filter : btOverlapFilterCallback {
        PhysicsScene* scene = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
    };
    struct NewPair {
        std::uint64_t key;
        PhysicsBody* a;
        PhysicsBody* b;
        Vec3 relativeVelocity;
        std::size_t firstContact = 0;  // in contacts_, as seen by a
        std::size_t contactCount = 0;
    };

    PhysicsBody* newBody(PhysicsBody::Kind kind);
    void destroyBody(PhysicsBody* body);
    void addPending(ColliderRecord* r);
    void removePending(ColliderRecord* r);
    void markDirty(PhysicsBody* body);
    void detach(ColliderRecord* r);
    void adopt(GameObject& object, PhysicsBody* body);
    void place(ColliderRecord* r);
    void rebuild(PhysicsBody* body);
    void rebuildRigid(PhysicsBody* body);
    void applyMassProperties(PhysicsBody* body);
    void applyDamping(PhysicsBody* body, float dt);
    void addToWorld(PhysicsBody* body);
    void removeFromWorld(PhysicsBody* body);
    void syncFor(bool stepping);
    void syncPoses(bool stepping);
    /// Bring one body whose transform (or a compound child's: `partsMoved`) moved up to date
    /// with it.
    void syncPose(PhysicsBody* body, bool partsMoved, bool stepping, bool& rescaled);
    /// Someone began or stopped listening: re-find the pairs of bodies whose hearing changed.
    void syncHearing();
    bool hearsOf(const PhysicsBody& body) const;
    /// Make the trigger pairs `body` is now heard in, or drop those nobody hears any more.
    void findTriggerPairs(PhysicsBody* body);
    void dropTriggerPairs(PhysicsBody* body);
    void applyChangedSettings(float dt);
    /// Some collider's designer fields differ from what its record was built with.
    bool collidersChanged() const;
    void writeBack();
    void deliverEvents();
    void gatherContacts();
    void dispatch(const NewPair& pair);
    btTransform bodyPose(const PhysicsBody& body) const;
    void placeStaticLeaf(PhysicsBody* body);
    /// True when no moving body has a collider on the mask's layers.
    bool onlyStatics(std::uint32_t mask);
    /// Bring the quiet riders (see PhysicsBody::quietRider) that moved to their transforms:
    /// every one on the mask's layers that may reach within `radius` of the segment from `a`
    /// to `b`.
    void placeRiders(std::uint32_t mask, const btVector3& a, const btVector3& b,
                     btScalar radius);
    /// A quiet rider's transform moved (`withItsBody`: the step moved its body): it is put in
    /// place when needed.
    void riderMoved(PhysicsBody& rider, bool withItsBody);
    void unlistRider(PhysicsBody& rider);
    /// The same for the step: the riders that may meet a body someone hears, or that sit
    /// where such a body may meet them.
    void placeRidersForStep(float dt);
    void placeRider(PhysicsBody& rider);
    /// The rider only moved with its body since it was placed (PhysicsBody::riderReach holds).
    static bool ridesRigidly(const PhysicsBody& rider);
    /// onlyStatics, after placing the moved quiet riders the query can reach, if it sees them.
    bool freshBounds(std::uint32_t mask, bool triggers, const btVector3& a, const btVector3& b,
                     btScalar radius);
    /// How far `b`'s shape reaches from its origin (PhysicsBody::reach, kept per shape).
    static btScalar shapeReach(const PhysicsBody& b);
    /// How far `b` has moved since its broadphase bounds were taken.
    btScalar drift(const PhysicsBody& b) const;
    static void noteBounded(PhysicsBody& b);
    btVector3 automaticCenterOfMass(const PhysicsBody& body) const;

    World& world_;
    PhysicsSettings settings_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<PairCache> pairCache_;  // outlives the broadphase that uses it
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>> algorithms_;
    Filter filter_;
    btDbvt statics_;  // the static bodies again, in a tree of their own for queries
    std::unique_ptr<SceneQueries> queries_;
    std::uint32_t movingLayers_ = 0;  // layers of the colliders of moving bodies
    bool movingLayersStale_ = true;
    // How far any moving body may be outside its broadphase bounds: the step bounds every awake
    // body where it starts and then moves it; queries search that much wider instead of bounding
    // every body again. Bodies moved between steps are bounded at once.
    btScalar boundsSlack_ = 0;
    bool ridersStale_ = false;  // some quiet rider's riderStale is set
    double simulationSeconds_ = 0;  // moving bodies' broadphase bounds predate the last step
    std::uint64_t layersSeen_ = ~std::uint64_t{0};  // GameObject::layerChangeCount() when counted
    std::uint64_t layersApplied_ = ~std::uint64_t{0};  // the same when bodies took their layers
    std::uint64_t listenersSeen_ = 0;  // CollisionListener::changeCount() when bodies were told

    std::vector<std::unique_ptr<PhysicsBody>> bodies_;
    std::vector<PhysicsBody*> rigidBodies_;  // kinematic and dynamic
    std::vector<PhysicsBody*> dirty_;
    // The quiet riders with riderStale set (each in the world, on its body), with what a query
    // needs to pass one by without reading the rider: its body's centre and its reach.
    struct StaleRider {
        PhysicsBody* rider;
        const btVector3* centre;  // its body's centre of mass
        btScalar reach = 0;       // the rider's riderReach, while
        bool bound = false;       // its riderBound holds
    };
    std::vector<StaleRider> staleRiders_;
    std::vector<ColliderRecord*> records_;  // every collider's, in no particular order
    std::vector<ColliderRecord*> pending_;
    std::vector<ColliderRecord*> placing_;
    std::vector<ColliderRecord*> seenRecords_;
    std::vector<PhysicsBody*> moves_;
    std::vector<Transform*> seen_;  // transforms whose change the sync has taken in
    std::uint32_t nextId_ = 1;
    std::uint64_t syncedMoves_ =
        ~std::uint64_t{0};  // Transform::changeCount() when poses were last synced

    ContactPairTable pairs_;
    std::vector<std::uint64_t> changedPairs_;
    std::vector<NewPair> newPairs_;
    std::vector<ContactPoint> contacts_;
    std::vector<ContactPoint> flipped_;
    std::vector<Component*> receivers_;
    std::vector<btBroadphaseProxy*> proxies_;  // scratch for finding and dropping pairs
    std::vector<btVector3> heardBounds_;  // scratch: lo, hi of each heard body a step may reach
};

}  // namespace ew::detail
