/*
 * Checks that a pair is the same whichever proxy comes first, and that the partner count of a
 * proxy stays in step with the pair total as pairs come and go. The proxies are bare, with no
 * collision object behind them.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/physics/PairCache.h"

namespace ew::detail {
namespace {

struct Proxies {
    Proxies() {
        for (int i = 0; i < 4; ++i) {
            btBroadphaseProxy& proxy = p[static_cast<std::size_t>(i)];
            proxy.m_uniqueId = i + 1;
            proxy.m_collisionFilterGroup = 1;
            // With all mask bits set, group 1 passes on both sides and no pair is filtered out.
            proxy.m_collisionFilterMask = -1;
        }
    }
    btBroadphaseProxy* operator[](int i) { return &p[static_cast<std::size_t>(i)]; }
    std::array<btBroadphaseProxy, 4> p;
};

TEST(PairCache, RemovingAProxyTakesExactlyItsOwnPairs) {
    PairCache cache;
    Proxies p;
    cache.addOverlappingPair(p[0], p[1]);
    cache.addOverlappingPair(p[0], p[2]);
    cache.addOverlappingPair(p[1], p[2]);
    cache.addOverlappingPair(p[2], p[3]);
    cache.addOverlappingPair(p[1], p[0]);  // the same pair, either way round
    EXPECT_EQ(cache.getNumOverlappingPairs(), 4);
    EXPECT_EQ(cache.partnerCount(p[0]), 2u);
    // Proxy 2 is in the pairs 0-2, 1-2 and 2-3.
    EXPECT_EQ(cache.partnerCount(p[2]), 3u);

    cache.cleanProxyFromPairs(p[2], nullptr);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 4) << "cleaning keeps the pairs";

    // Three of the four pairs hold proxy 2, so 0-1 alone remains and proxy 3 loses its single
    // partner.
    cache.removeOverlappingPairsContainingProxy(p[2], nullptr);
    EXPECT_EQ(cache.getNumOverlappingPairs(), 1);
    EXPECT_NE(cache.findPair(p[0], p[1]), nullptr);
    EXPECT_EQ(cache.partnerCount(p[2]), 0u);
    EXPECT_EQ(cache.partnerCount(p[3]), 0u);
    EXPECT_EQ(cache.partnerCount(p[0]), 1u);

    cache.removeOverlappingPair(p[1], p[0], nullptr);
    cache.removeOverlappingPair(p[1], p[0], nullptr);  // gone already: nothing happens
    EXPECT_EQ(cache.getNumOverlappingPairs(), 0);
    EXPECT_EQ(cache.partnerCount(p[1]), 0u);
}

}  // namespace
}  // namespace ew::detail
