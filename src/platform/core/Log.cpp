#include "platform/core/Log.h"

#include <array>
#include <cstdio>

namespace ew::log {
namespace {

struct State {
    std::array<std::uint64_t, 3> counts{};
    Sink sink;
    bool quiet = false;
};

State& state() {
    static State s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}

}  // namespace

void write(LogLevel level, std::string_view text) {
    State& s = state();
    ++s.counts[static_cast<std::size_t>(level)];
    if (s.sink) {
        s.sink(level, text);
        return;
    }
    if (level == LogLevel::Info && s.quiet) return;
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
}

std::uint64_t count(LogLevel level) { return state().counts[static_cast<std::size_t>(level)]; }

void resetCounts() { state().counts = {}; }

void setSink(Sink sink) { state().sink = std::move(sink); }

void setQuiet(bool quiet) { state().quiet = quiet; }

}  // namespace ew::log
