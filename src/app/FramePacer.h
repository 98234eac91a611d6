#pragma once

#include <chrono>
#include <optional>

namespace ew {

/// Holds a window's frames to a rate: after each frame it says when the next may
/// start. The schedule runs on from the last due time, so waking late from a sleep
/// does not slow the rate down; a frame that overran lets the next start at once,
/// without a burst of short frames to catch up.
class FramePacer {
  public:
    using Clock = std::chrono::steady_clock;

    /// The cap of a scene whose game has not set a target frame rate (the menu).
    static constexpr int kDefaultRate = 60;

    /// Frames a second to hold a window to: the game's target frame rate when it is
    /// above 0, else kDefaultRate. When the swap waits for a display no faster than
    /// that (vsync on, refresh rate known), the display sets the pace and the rate
    /// returned is a backstop a little above its refresh rate, for drivers that
    /// accept vsync but do not wait.
    static double rate(int targetFrameRate, int refreshHz, bool vsync);

    /// When the next frame should start, for a frame that started at `frameStart`
    /// and has just been shown (`now`), at `rate` frames a second (above 0).
    Clock::time_point next(Clock::time_point frameStart, Clock::time_point now, double rate);

  private:
    std::optional<Clock::time_point> due_;
    double rate_ = 0;
};

}  // namespace ew
