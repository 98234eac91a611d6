#pragma once

// Engine internal (includes Bullet): contacts between a capsule and a terrain
// (height field) or a triangle mesh. Bullet's general path runs GJK against
// every nearby triangle; here each triangle is met with the exact closest
// points of the capsule's core segment, which is what a crowd walking over a
// terrain costs.

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <btBulletCollisionCommon.h>

#include <memory>
#include <vector>

namespace ew::detail {

class CapsuleTerrainAlgorithm : public btActivatingCollisionAlgorithm {
public:
    CapsuleTerrainAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                            const btCollisionObjectWrapper* body0,
                            const btCollisionObjectWrapper* body1, bool swapped);
    ~CapsuleTerrainAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1, const btDispatcherInfo& info,
                          btManifoldResult* result) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1;
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

    /// Register for capsule–terrain and capsule–triangle-mesh pairs in both orders.
    static void Register(btCollisionDispatcher& dispatcher,
                         std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>>& owned);

private:
    struct CreateFunc : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(
            btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
            const btCollisionObjectWrapper* body1) override;
    };

    btPersistentManifold* manifold_ = nullptr;
    bool swapped_;  // body 0 is the terrain
};

}  // namespace ew::detail
