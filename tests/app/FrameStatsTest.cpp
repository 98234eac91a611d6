#include <gtest/gtest.h>

#include "app/FrameStats.h"

namespace ew {
namespace {

struct SummaryCase {
    std::vector<float> ms;
    float min, median, p99, max;
};

TEST(FrameStats, SummaryUsesNearestRankPercentiles) {
    std::vector<float> hundred;
    for (int i = 1; i <= 100; ++i) hundred.push_back(static_cast<float>(i));
    const SummaryCase cases[] = {
        {{}, 0, 0, 0, 0},
        {{4}, 4, 4, 4, 4},
        {{3, 1, 2}, 1, 2, 3, 3},
        {{1, 2, 3, 4}, 1, 2, 4, 4},
        {hundred, 1, 50, 99, 100},
    };
    for (const auto& c : cases) {
        auto j = summarize(c.ms);
        EXPECT_FLOAT_EQ(j["min"].get<float>(), c.min);
        EXPECT_FLOAT_EQ(j["median"].get<float>(), c.median);
        EXPECT_FLOAT_EQ(j["p99"].get<float>(), c.p99) << c.ms.size() << " samples";
        EXPECT_FLOAT_EQ(j["max"].get<float>(), c.max);
    }
}

TEST(FrameStats, RecordsEveryPhaseOfEveryFrame) {
    World world;
    FrameStats stats(3);
    for (int i = 0; i < 3; ++i) {
        world.Tick(1.0f / 60);
        stats.record(world);
    }
    auto j = stats.toJson();
    EXPECT_EQ(stats.frames(), 3u);
    for (const char* phase : {"events", "start", "fixed", "update", "routines", "anim", "late", "render",
                              "flush", "total"}) {
        ASSERT_TRUE(j.contains(phase)) << phase;
        EXPECT_GE(j[phase]["max"].get<float>(), j[phase]["min"].get<float>());
    }
}

}  // namespace
}  // namespace ew
