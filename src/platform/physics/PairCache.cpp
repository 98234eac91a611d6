/*
 * Keeps a two-way partner map in step with Bullet's pair table: a pair (a, b) in the table means b
 * is in a's list and a is in b's. Adding and removing go through the two overrides that call link
 * and unlink, so the lists change only when the table does. Removing or cleaning a whole proxy
 * then walks its own list.
 */
#include "platform/physics/PairCache.h"

#include <algorithm>

namespace ew::detail {

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    // Asked before the insert, because the base also returns a pair that already exists; linking
    // that again would list each partner twice. A pair the overlap filter rejects comes back null
    // and is not linked.
    const bool known = findPair(a, b) != nullptr;
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(a, b);
    if (pair && !known) link(a, b);
    return pair;
}

void* PairCache::removeOverlappingPair(btBroadphaseProxy* a, btBroadphaseProxy* b, btDispatcher* dispatcher) {
    if (!findPair(a, b)) return nullptr;
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(a, b, dispatcher);
    unlink(a, b);
    return info;
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
    // A copy: each removal edits the list.
    scratch_.assign(it->second.begin(), it->second.end());
    // Goes through the override so that the partner's list loses this proxy too.
    for (btBroadphaseProxy* other : scratch_) removeOverlappingPair(proxy, other, dispatcher);
    partners_.erase(proxy);
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto it = partners_.find(proxy);
    if (it == partners_.end()) return;
    // Cleaning frees a pair's collision algorithm but keeps the pair, so the list can be walked in
    // place.
    for (btBroadphaseProxy* other : it->second) {
        if (btBroadphasePair* pair = findPair(proxy, other)) cleanOverlappingPair(*pair, dispatcher);
    }
}

std::size_t PairCache::partnerCount(btBroadphaseProxy* proxy) const {
    auto it = partners_.find(proxy);
    return it == partners_.end() ? 0 : it->second.size();
}

void PairCache::partners(btBroadphaseProxy* proxy, std::vector<btBroadphaseProxy*>& out) const {
    out.clear();
    auto it = partners_.find(proxy);
    if (it != partners_.end()) out.assign(it->second.begin(), it->second.end());
}

void PairCache::link(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    partners_[a].push_back(b);
    partners_[b].push_back(a);
}

void PairCache::unlink(btBroadphaseProxy* a, btBroadphaseProxy* b) {
    auto drop = [this](btBroadphaseProxy* from, btBroadphaseProxy* other) {
        auto it = partners_.find(from);
        if (it == partners_.end()) return;
        auto& list = it->second;
        // The last entry fills the gap, so order is not kept: dropping p from [p, q, r] leaves [r,
        // q].
        auto at = std::find(list.begin(), list.end(), other);
        if (at == list.end()) return;
        *at = list.back();
        list.pop_back();
    };
    drop(a, b);
    drop(b, a);
}

}  // namespace ew::detail
