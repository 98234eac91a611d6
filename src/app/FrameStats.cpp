#include "app/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace ew {
namespace {

const char* phaseName(std::size_t p) {
    switch (static_cast<Phase>(p)) {
        case Phase::Events: return "events";
        case Phase::Start: return "start";
        case Phase::Fixed: return "fixed";
        case Phase::Update: return "update";
        case Phase::Routines: return "routines";
        case Phase::Anim: return "anim";
        case Phase::Late: return "late";
        case Phase::Render: return "render";
        case Phase::Flush: return "flush";
        case Phase::Count: break;
    }
    return "?";
}

}  // namespace

FrameStats::FrameStats(std::size_t frames) {
    for (auto& s : samples_) s.reserve(frames);
    present_.reserve(frames);
    total_.reserve(frames);
}

void FrameStats::record(const World& world, double presentSeconds) {
    double total = presentSeconds;
    const auto& seconds = world.phaseSeconds();
    for (std::size_t p = 0; p < kPhases; ++p) {
        samples_[p].push_back(static_cast<float>(seconds[p] * 1000.0));
        total += seconds[p];
    }
    present_.push_back(static_cast<float>(presentSeconds * 1000.0));
    total_.push_back(static_cast<float>(total * 1000.0));
}

void FrameStats::shown(double started, double shownAt) {
    if (framesShown_++ == 0) {
        firstStarted_ = started;
        firstShown_ = shownAt;
    }
    lastShown_ = shownAt;
}

double FrameStats::deliveredFps() const {
    if (framesShown_ == 0) return 0;
    if (framesShown_ == 1)
        return lastShown_ > firstStarted_ ? 1.0 / (lastShown_ - firstStarted_) : 0.0;
    const double span = lastShown_ - firstShown_;
    return span > 0 ? static_cast<double>(framesShown_ - 1) / span : 0.0;
}

nlohmann::json summarize(std::vector<float> ms) {
    if (ms.empty()) return {{"min", 0}, {"median", 0}, {"p99", 0}, {"max", 0}};
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        // Nearest rank: the smallest sample with at least q of all samples at or below it.
        auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(ms.size())));
        return ms[std::clamp<std::size_t>(rank, 1, ms.size()) - 1];
    };
    return {{"min", ms.front()}, {"median", at(0.5)}, {"p99", at(0.99)}, {"max", ms.back()}};
}

nlohmann::json FrameStats::toJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (std::size_t p = 0; p < kPhases; ++p) out[phaseName(p)] = summarize(samples_[p]);
    out["present"] = summarize(present_);
    out["total"] = summarize(total_);
    return out;
}

}  // namespace ew
