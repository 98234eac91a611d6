#include <gtest/gtest.h>

#include <chrono>

#include "app/FramePacer.h"

namespace ew {
namespace {

using Clock = FramePacer::Clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

TEST(FramePacer, CapsEveryWindowAtTheGamesRateOrSixty) {
    struct Case {
        int target, refreshHz;
        bool vsync;
        double rate;
    };
    const Case cases[] = {
        {-1, 0, false, 60},    // a scene without a game manager: the menu
        {0, 0, false, 60},     // none set either
        {30, 0, false, 30},    // the game's own rate
        {120, 0, false, 120},  // also above the default
        {-1, 144, true, 60},   // a fast display does not lift the cap
        {30, 60, true, 30},    // nor does one faster than the game's rate
        {-1, 0, true, 60},     // refresh rate unknown
        {-1, 60, false, 60},   // no vsync: the sleep is the cap
        {-1, 60, true, 61.2},  // the swap paces; the sleep is only a backstop
        {-1, 30, true, 30.6},  // a slow display, the same
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(FramePacer::rate(c.target, c.refreshHz, c.vsync), c.rate)
            << "target " << c.target << ", " << c.refreshHz << " Hz, vsync " << c.vsync;
    }
}

TEST(FramePacer, WakingLateDoesNotSlowTheRate) {
    FramePacer pacer;
    const Clock::time_point t0{};
    Clock::time_point start = t0;
    for (int frame = 1; frame <= 120; ++frame) {
        const Clock::time_point due = pacer.next(start, start + milliseconds(4), 60);
        start = due + microseconds(500);  // every sleep overshoots
    }
    // 120 frames at 60 a second: two seconds, give or take the last oversleep, not 60 ms late.
    EXPECT_NEAR(msBetween(t0, start), 2000.5, 0.1);
}

TEST(FramePacer, AFrameThatOverranLetsTheNextStartAtOnceWithoutABurst) {
    FramePacer pacer;
    const Clock::time_point t0{};
    EXPECT_NEAR(msBetween(t0, pacer.next(t0, t0 + milliseconds(5), 60)), 16.667, 0.01);
    const Clock::time_point start1 = t0 + microseconds(16667);
    const Clock::time_point end1 = start1 + milliseconds(40);
    EXPECT_EQ(pacer.next(start1, end1, 60), end1) << "late: no wait";
    // The next frame gets a whole period from its own start, not a short one to catch up.
    EXPECT_NEAR(msBetween(end1, pacer.next(end1, end1 + milliseconds(5), 60)), 16.667, 0.01);
}

TEST(FramePacer, ANewRateOrAStallStartsTheRhythmAgain) {
    FramePacer pacer;
    const Clock::time_point t0{};
    pacer.next(t0, t0 + milliseconds(5), 60);
    const Clock::time_point start1 = t0 + microseconds(16667);
    EXPECT_NEAR(msBetween(start1, pacer.next(start1, start1 + milliseconds(5), 30)), 33.333, 0.01);
    // A frame that began a second after it was due (a window being dragged).
    const Clock::time_point late = start1 + milliseconds(1033);
    EXPECT_NEAR(msBetween(late, pacer.next(late, late + milliseconds(5), 30)), 33.333, 0.01);
}

}  // namespace
}  // namespace ew
