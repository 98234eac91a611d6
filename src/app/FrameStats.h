#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace ew {

/// One phase's frame times over a run in memory that does not grow with the run: every
/// time is kept while there are few (the summary is exact), and each also goes into a
/// histogram of fine logarithmic steps, which gives the median and 99th percentile of a
/// long run to within half a percent (min and max stay exact).
class FrameTimes {
public:
    /// Times kept one by one; past these the summary comes from the histogram.
    static constexpr std::size_t kExactFrames = 4096;
    /// Each step of the histogram is this much wider than the one before, from a
    /// microsecond up to 100 s (longer frames count in the last step).
    static constexpr double kStep = 1.005;
    static constexpr double kLowestMs = 0.001;
    static constexpr std::size_t kBins = 3700;

    /// Room for `frames` times (at most kExactFrames) without growing.
    explicit FrameTimes(std::size_t frames = 0);
    void add(float ms);
    std::size_t count() const { return count_; }
    /// Bytes held, which stay the same however many times are added.
    std::size_t bytesHeld() const;
    /// {"min", "median", "p99", "max"} in milliseconds, all 0 for no times.
    nlohmann::json summary() const;

private:
    static std::size_t binOf(float ms);
    /// The middle of a histogram step, held within the times actually seen.
    float valueOf(std::size_t bin) const;

    std::vector<float> exact_;
    std::vector<std::uint32_t> bins_;
    std::size_t count_ = 0;
    float min_ = 0, max_ = 0;
};

/// Frame times per phase over a run, for the report.
class FrameStats {
public:
    /// Room for `frames` frames without growing (0 if unknown); however long the run,
    /// the memory held stays what the first few thousand frames needed.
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
    std::size_t frames() const { return total_.count(); }
    /// Bytes held by the recorded times.
    std::size_t bytesHeld() const;

private:
    static constexpr std::size_t kPhases = static_cast<std::size_t>(Phase::Count);
    std::array<FrameTimes, kPhases> samples_;
    FrameTimes present_;
    FrameTimes total_;
    std::size_t framesShown_ = 0;
    double firstStarted_ = 0, firstShown_ = 0, lastShown_ = 0;
};

/// min, median, 99th percentile and max of `ms` (all 0 for no samples).
nlohmann::json summarize(std::vector<float> ms);

}  // namespace ew
