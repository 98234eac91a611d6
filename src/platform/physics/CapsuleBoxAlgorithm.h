#pragma once

// Engine internal (includes Bullet): contacts between a capsule and a box,
// registered with the collision dispatcher in place of Bullet's general convex
// algorithm (iterative GJK), which dominates a crowd of monsters standing on
// the ground. The closest points of the capsule's core segment and the box are
// found exactly; a capsule lying along a face also touches with both ends.

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace ew::detail {

class CapsuleBoxAlgorithm : public btActivatingCollisionAlgorithm {
public:
    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                        const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool swapped);
    ~CapsuleBoxAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    /// Register for capsule–box pairs in both orders; `owned` keeps the create functions alive.
    static void Register(btCollisionDispatcher& dispatcher,
                         std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>>& owned);

private:
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(
            btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
            const btCollisionObjectWrapper* body1) override;
    };

    btPersistentManifold* manifold_ = nullptr;
    bool swapped_;  // body 0 is the box
};

}  // namespace ew::detail
