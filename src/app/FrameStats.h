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

    /// Record the phases of the frame the world just ran.
    void record(const World& world);

    /// {"update": {"min", "median", "p99", "max"}, …, "total": {…}} in milliseconds.
    nlohmann::json toJson() const;
    std::size_t frames() const { return total_.size(); }

private:
    static constexpr std::size_t kPhases = static_cast<std::size_t>(Phase::Count);
    std::array<std::vector<float>, kPhases> samples_;
    std::vector<float> total_;
};

/// min, median, 99th percentile and max of `ms` (all 0 for no samples).
nlohmann::json summarize(std::vector<float> ms);

}  // namespace ew
