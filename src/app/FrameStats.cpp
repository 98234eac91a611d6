/*
 * Turns each frame's phase times into bounded statistics and a JSON summary. For every frame,
 * record() feeds one FrameTimes per phase, plus one for presenting and one for the frame's sum.
 * Each FrameTimes answers from its kept samples while it has them all, then from its histogram.
 * Separately, shown() keeps only a frame count and a few timestamps, from which deliveredFps()
 * works out the rate.
 */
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

FrameTimes::FrameTimes(std::size_t frames) : bins_(kBins, 0) {
    exact_.reserve(std::min(frames, kExactFrames));
}

std::size_t FrameTimes::binOf(float ms) {
    if (!(ms > kLowestMs)) return 0;  // NaN too
    // Step b covers kLowestMs times kStep to the powers b-1 to b: 16.7 ms is about 1949.5 steps
    // up, so it lands in bin 1950.
    const double steps = std::log(static_cast<double>(ms) / kLowestMs) / std::log(kStep);
    return std::min(static_cast<std::size_t>(steps) + 1, kBins - 1);
}

float FrameTimes::valueOf(std::size_t bin) const {
    if (bin == kBins - 1) return max_;  // the step of every longer frame
    // The half step back gives the geometric middle: bin 1950 reads as kStep to the power 1949.5,
    // about 16.7 ms again.
    const double v = bin == 0 ? kLowestMs : kLowestMs * std::pow(kStep, static_cast<double>(bin) - 0.5);
    return std::clamp(static_cast<float>(v), min_, max_);
}

void FrameTimes::add(float ms) {
    if (count_ == 0) {
        min_ = max_ = ms;
    } else {
        min_ = std::min(min_, ms);
        max_ = std::max(max_, ms);
    }
    ++count_;
    if (exact_.size() < kExactFrames) exact_.push_back(ms);
    // Binned from the first sample on, so the histogram is already complete when exact_ stops
    // growing.
    ++bins_[binOf(ms)];
}

std::size_t FrameTimes::bytesHeld() const {
    return exact_.capacity() * sizeof(float) + bins_.capacity() * sizeof(std::uint32_t);
}

nlohmann::json FrameTimes::summary() const {
    // True until a time arrives that exact_ had no room for; also true with no times, where
    // summarize() gives the zeros.
    if (count_ <= exact_.size()) return summarize(exact_);
    // Nearest rank, as for the exact times: the step holding the rank-th smallest time.
    auto at = [&](double q) {
        const auto rank = std::clamp<std::size_t>(
            static_cast<std::size_t>(std::ceil(q * static_cast<double>(count_))), 1, count_);
        std::size_t seen = 0;
        for (std::size_t b = 0; b < bins_.size(); ++b) {
            seen += bins_[b];
            if (seen >= rank) return valueOf(b);
        }
        return max_;
    };
    return {{"min", min_}, {"median", at(0.5)}, {"p99", at(0.99)}, {"max", max_}};
}

FrameStats::FrameStats(std::size_t frames) : present_(frames), total_(frames) {
    // The array's elements were built without reserved room, so each is replaced by one that has
    // it.
    for (auto& s : samples_) s = FrameTimes(frames);
}

std::size_t FrameStats::bytesHeld() const {
    std::size_t bytes = present_.bytesHeld() + total_.bytesHeld();
    for (const auto& s : samples_) bytes += s.bytesHeld();
    return bytes;
}

void FrameStats::record(const World& world, double presentSeconds) {
    double total = presentSeconds;
    const auto& seconds = world.phaseSeconds();
    for (std::size_t p = 0; p < kPhases; ++p) {
        samples_[p].add(static_cast<float>(seconds[p] * 1000.0));
        total += seconds[p];
    }
    present_.add(static_cast<float>(presentSeconds * 1000.0));
    // Summed per frame before ranking, so the total's median need not equal the sum of the phases'
    // medians.
    total_.add(static_cast<float>(total * 1000.0));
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
    // Counts intervals, not frames: 61 frames with 1 s between first and last shown give 60.
    const double span = lastShown_ - firstShown_;
    return span > 0 ? static_cast<double>(framesShown_ - 1) / span : 0.0;
}

nlohmann::json summarize(std::vector<float> ms) {
    if (ms.empty()) return {{"min", 0}, {"median", 0}, {"p99", 0}, {"max", 0}};
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) {
        // Nearest rank: the smallest sample with at least q of all samples at or below it.
        auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(ms.size())));
        // Ranks count from 1: with 10 samples the median is rank 5, index 4, and p99 rounds up to
        // rank 10, the largest.
        return ms[std::clamp<std::size_t>(rank, 1, ms.size()) - 1];
    };
    return {{"min", ms.front()}, {"median", at(0.5)}, {"p99", at(0.99)}, {"max", ms.back()}};
}

nlohmann::json FrameStats::toJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (std::size_t p = 0; p < kPhases; ++p) out[phaseName(p)] = samples_[p].summary();
    out["present"] = present_.summary();
    out["total"] = total_.summary();
    return out;
}

}  // namespace ew
