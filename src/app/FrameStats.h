#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace ew {

/// Frame times per phase over a run, for the report.
class FrameStats {
public:
    /// Room for `frames` frames without growing (0 if unknown).
    explicit FrameStats(std::size_t frames = 0);

    /// Record the phases of the frame the world just ran, and the seconds the game
    /// loop then took to show it (the UI pass, screenshots and the buffer swap; with a
    /// threaded GL driver the frame's drawing is done there). The total covers both.
    void record(const World& world, double presentSeconds = 0);

    /// A frame that started at `started` reached the screen at `shownAt` (seconds on
    /// one steady clock).
    void shown(double started, double shownAt);
    /// Frames a second delivered to the screen: the frames shown after the first over
    /// the time since the first was shown, waits included; for a single frame, one over
    /// its time. 0 when nothing was shown.
    double deliveredFps() const;

    /// {"update": {"min", "median", "p99", "max"}, …, "present": {…}, "total": {…}} in
    /// milliseconds.
    nlohmann::json toJson() const;
    std::size_t frames() const { return total_.size(); }

private:
    static constexpr std::size_t kPhases = static_cast<std::size_t>(Phase::Count);
    std::array<std::vector<float>, kPhases> samples_;
    std::vector<float> present_;
    std::vector<float> total_;
    std::size_t framesShown_ = 0;
    double firstStarted_ = 0, firstShown_ = 0, lastShown_ = 0;
};

/// min, median, 99th percentile and max of `ms` (all 0 for no samples).
nlohmann::json summarize(std::vector<float> ms);

}  // namespace ew
