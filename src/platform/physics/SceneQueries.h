#pragma once

// Engine internal (includes Bullet): ray casts, box overlaps and box sweeps
// over the bodies of one physics scene. The broadphase finds the candidates;
// each collider of a candidate is then tested on its own, so every collider
// of a compound keeps its identity.

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <vector>

namespace ew {
class Collider;
struct RaycastHit;
}  // namespace ew

namespace ew::detail {

class SceneQueries {
public:
    /// `statics` holds the static bodies only (leaf data: PhysicsBody*). `slack`: how far
    /// any moving body may be outside its bounds in the broadphase; the broadphase is
    /// searched that much wider.
    SceneQueries(btBroadphaseInterface& broadphase, const btDbvt& statics, const btScalar& slack)
        : broadphase_(broadphase), statics_(statics), slack_(slack) {}

    /// In the calls below `staticsOnly` says that no moving body is on the mask's
    /// layers, so only the static bodies need searching.

    /// `dir` is unit length; `maxDistance` finite.
    bool Raycast(const btVector3& from, const btVector3& dir, btScalar maxDistance,
                 std::uint32_t layerMask, bool hitTriggers, bool staticsOnly, RaycastHit& hit);
    /// Appends to `out` (cleared first), sorted by collider creation order.
    int OverlapBox(const btTransform& box, const btVector3& half, std::uint32_t layerMask,
                   bool hitTriggers, bool staticsOnly, std::vector<Collider*>& out);
    /// `dir` is unit length; `maxDistance` finite.
    bool BoxCast(const btTransform& box, const btVector3& half, const btVector3& dir,
                 btScalar maxDistance, std::uint32_t layerMask, bool hitTriggers, bool staticsOnly,
                 RaycastHit& hit);

private:
    template <class Visitor>
    void rayCandidates(const btVector3& from, const btVector3& to, Visitor& v,
                       const btVector3& aabbMin, const btVector3& aabbMax, bool staticsOnly);

    btBroadphaseInterface& broadphase_;
    const btDbvt& statics_;
    const btScalar& slack_;
    btAlignedObjectArray<const btDbvtNode*> stack_;
};

}  // namespace ew::detail
