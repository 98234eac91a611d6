#pragma once

// Engine internal (includes Bullet).

#include <btBulletCollisionCommon.h>

#include <unordered_map>
#include <vector>

namespace ew::detail {

/// Bullet's hashed pair cache, plus for each broadphase proxy the proxies it
/// is paired with. Bullet's own cache walks every pair of the world when a body
/// leaves it, which makes unloading a crowded scene quadratic; with the partner
/// lists a body's removal costs only its own pairs.
class PairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) override;
    void* removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;

    /// The proxies `proxy` is paired with now (for tests).
    std::size_t partnerCount(btBroadphaseProxy* proxy) const;
    /// Copies into `out` the proxies `proxy` is paired with now.
    void partners(btBroadphaseProxy* proxy, std::vector<btBroadphaseProxy*>& out) const;

private:
    void link(btBroadphaseProxy* a, btBroadphaseProxy* b);
    void unlink(btBroadphaseProxy* a, btBroadphaseProxy* b);

    // Entries stay when their last pair goes, so steady play does not allocate;
    // they go when the proxy itself does.
    std::unordered_map<btBroadphaseProxy*, std::vector<btBroadphaseProxy*>> partners_;
    std::vector<btBroadphaseProxy*> scratch_;
};

}  // namespace ew::detail
