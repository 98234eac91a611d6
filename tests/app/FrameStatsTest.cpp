/*
 * Checks how frame times are gathered and summed up. The percentiles of summarize() are pinned
 * with small lists worked out by hand, and the FrameTimes tests then use summarize() as the
 * yardstick for long and short runs. The FrameStats tests record frames of a World and look at the
 * reported phases, the memory held and the rate at which frames are shown.
 */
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
    // Nearest rank takes the sample at position ceil(q * n), counted from 1. For four samples the
    // median is rank 2, so 2 and not 2.5, and p99 is rank ceil(3.96) = 4. An empty list gives
    // zeros.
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
    for (const char* phase : {"events", "start", "fixed", "update", "routines", "anim", "late",
                              "render", "flush", "present", "total"}) {
        ASSERT_TRUE(j.contains(phase)) << phase;
        // Measured times differ from run to run, so only their order can be checked.
        EXPECT_GE(j[phase]["max"].get<float>(), j[phase]["min"].get<float>());
    }
}

TEST(FrameStats, TheTotalCoversThePresent) {
    // A threaded driver draws during the swap: a frame whose present takes 30 ms costs 30 ms more.
    World world;
    FrameStats stats(2);
    world.Tick(1.0f / 60);
    stats.record(world, 0.030);
    world.Tick(1.0f / 60);
    stats.record(world, 0.010);
    auto j = stats.toJson();
    // Presents go in as seconds and come out as milliseconds: 0.030 reads back as 30.
    EXPECT_FLOAT_EQ(j["present"]["max"].get<float>(), 30);
    EXPECT_FLOAT_EQ(j["present"]["min"].get<float>(), 10);
    EXPECT_GE(j["total"]["max"].get<float>(), 30);
    EXPECT_GE(j["total"]["min"].get<float>(), 10);
}

TEST(FrameStats, ALongRunHoldsNoMoreThanAShortOne) {
    // Two hours at twenty frames a second: the report's times may not grow with the run.
    World world;
    // 2 h * 3600 s * 20 frames is 144,000; the extra one is recorded before the memory is
    // measured.
    FrameStats stats(144'001);
    world.Tick(1.0f / 60);
    stats.record(world);
    const std::size_t held = stats.bytesHeld();
    for (int i = 1; i < 144'001; ++i) stats.record(world, 0.001 * (i % 7));
    EXPECT_EQ(stats.frames(), 144'001u);
    EXPECT_EQ(stats.bytesHeld(), held);
    EXPECT_LT(held, std::size_t{1} << 20);
    // i % 7 reaches 6 at most, so the longest present is 0.006 s, or 6 ms.
    EXPECT_NEAR(stats.toJson()["present"]["max"].get<float>(), 6, 1e-4);
}

TEST(FrameTimes, ALongRunIsSummedUpToHalfAPercent) {
    // Or to a microsecond, for the shortest times.
    struct Case {
        const char* what;
        float (*ms)(int frame);
    };
    // The stall case puts 2,000 of its 100,000 frames at 250 ms, so p99 (rank 99,000) falls among
    // the stalls while the median stays near 4 ms. In the last case exactly half the frames take 1
    // ms, so rank 50,000 is still 1 and p99 is 200,000.
    const Case cases[] = {
        {"steady", [](int) { return 16.7f; }},
        {"even spread", [](int i) { return 1.0f + static_cast<float>(i % 997) * 0.03f; }},
        {"one frame in fifty a stall",
         [](int i) { return i % 50 == 0 ? 250.0f : 4.0f + static_cast<float>(i % 13) * 0.1f; }},
        {"below a microsecond", [](int i) { return i % 3 == 0 ? 0.0f : 0.0004f; }},
        {"stalls past the last step", [](int i) { return i % 2 == 0 ? 2.0e5f : 1.0f; }},
    };
    for (const Case& c : cases) {
        FrameTimes times(100'000);
        std::vector<float> all;
        for (int i = 0; i < 100'000; ++i) {
            times.add(c.ms(i));
            all.push_back(c.ms(i));
        }
        const auto got = times.summary();
        const auto want = summarize(all);
        EXPECT_EQ(times.count(), all.size());
        // The extremes get no percentage tolerance, unlike the percentiles below.
        EXPECT_FLOAT_EQ(got["min"].get<float>(), want["min"].get<float>()) << c.what;
        EXPECT_FLOAT_EQ(got["max"].get<float>(), want["max"].get<float>()) << c.what;
        for (const char* q : {"median", "p99"}) {
            const float w = want[q].get<float>();
            // At 250 ms the tolerance is 1.251 ms; at 0.0004 ms the fixed microsecond decides.
            EXPECT_NEAR(got[q].get<float>(), w, w * 0.005f + 0.001f) << c.what << " " << q;
        }
    }
}

TEST(FrameTimes, AShortRunIsSummedUpExactly) {
    FrameTimes times;
    std::vector<float> all;
    for (std::size_t i = 0; i < FrameTimes::kExactFrames; ++i) {
        // 37 and 101 share no factor, so each run of 101 samples has distinct values in mixed
        // order. Quarters are exact in binary, which suits the comparison without tolerance below.
        const float ms = static_cast<float>((i * 37) % 101) * 0.25f;
        times.add(ms);
        all.push_back(ms);
    }
    EXPECT_EQ(times.summary(), summarize(all));
}

TEST(FrameStats, FpsIsTheRateFramesReachTheScreen) {
    struct Shown {
        double started, shown;
    };
    struct Case {
        const char* what;
        std::vector<Shown> frames;
        double fps;
    };
    // 61 frames make 60 intervals between one showing and the next.
    std::vector<Shown> capped, slowSwap;
    for (int i = 0; i < 61; ++i) {
        // 5 ms of work, then a wait to the next sixtieth of a second.
        capped.push_back({i / 60.0, i / 60.0 + 0.005});
        // 11 ms in the phases, 22 ms more in the swap, back to back.
        slowSwap.push_back({i * 0.033, i * 0.033 + 0.033});
    }
    // The rate is intervals over the time from the first showing to the last: the stall case shows
    // at 0.01, 0.02 and 1.03 s, so 2 / 1.02. A single frame has no interval and counts by its own
    // length, 1 / 0.02 = 50.
    const Case cases[] = {
        {"nothing shown", {}, 0},
        {"one frame of 20 ms", {{1.0, 1.02}}, 50},
        {"sixty a second with waits between", capped, 60},
        {"the swap takes most of the frame", slowSwap, 1 / 0.033},
        {"a stall of a second", {{0, 0.01}, {0.01, 0.02}, {1.02, 1.03}}, 2 / 1.02},
    };
    for (const Case& c : cases) {
        FrameStats stats;
        for (const Shown& f : c.frames) stats.shown(f.started, f.shown);
        EXPECT_NEAR(stats.deliveredFps(), c.fps, 1e-6) << c.what;
    }
}

}  // namespace
}  // namespace ew
