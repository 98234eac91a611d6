#include "app/FramePacer.h"

namespace ew {

namespace {
// How far above the display's refresh rate the backstop sits: enough that a swap that
// really waits always sets the pace, little enough that one that does not stays near it.
constexpr double kBackstopMargin = 1.02;
}  // namespace

double FramePacer::rate(int targetFrameRate, int refreshHz, bool vsync) {
    const double cap = targetFrameRate > 0 ? targetFrameRate : kDefaultRate;
    if (vsync && refreshHz > 0 && refreshHz <= cap * kBackstopMargin)
        return refreshHz * kBackstopMargin;
    return cap;
}

FramePacer::Clock::time_point FramePacer::next(Clock::time_point frameStart, Clock::time_point now,
                                               double rate) {
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // The first frame, a new rate, or a frame that began long after it was due (a stall
    // the loop did not wait for): the rhythm starts again from this frame.
    if (!due_ || rate != rate_ || frameStart - *due_ > period) due_ = frameStart;
    rate_ = rate;
    *due_ += period;
    if (*due_ < now) *due_ = now;
    return *due_;
}

}  // namespace ew
