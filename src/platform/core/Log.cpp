/*
 * Each line goes through write, which counts it by level first and then lets two limits decide
 * whether emit passes it on to the sink or to standard error. One limit is on lines of the same
 * shape, the other on lines in all. Counts, limits and sink share one static state with no lock
 * around it, and setting a sink or resetting the counts restarts both limits.
 */
#include "platform/core/Log.h"

#include <array>
#include <cstdio>
#include <string>
#include <unordered_map>

namespace ew::log {
namespace {

struct State {
    std::array<std::uint64_t, 3> counts{};
    Sink sink;
    bool quiet = false;
    // How often each line has come, by its text with numbers left out; bounded in size, so
    // that lines which all differ cannot grow it without end either.
    std::unordered_map<std::string, std::uint64_t> repeats;
    std::uint64_t written = 0;
};

constexpr std::size_t kTrackedLines = 4096;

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

// "Wolf 12 is 3.5 units away" and "Wolf 7 is 80 units away" are the same line.
std::string shapeOf(LogLevel level, std::string_view text) {
    // The level leads the key, so the same text as a warning and as an error is tracked
    // separately.
    std::string key(1, static_cast<char>('0' + static_cast<int>(level)));
    bool inNumber = false;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit) {
            key += c;
        } else if (!inNumber) {
            key += '#';
        }
        inNumber = digit;
    }
    return key;
}

void emit(State& s, LogLevel level, std::string_view text) {
    // This comes before the sink and quiet checks, so a silenced info line uses up the total too.
    ++s.written;
    if (s.sink) {
        s.sink(level, text);
        return;
    }
    if (level == LogLevel::Info && s.quiet) return;
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
}

void forget(State& s) {
    s.repeats.clear();
    s.written = 0;
}

}  // namespace

void write(LogLevel level, std::string_view text) {
    State& s = state();
    ++s.counts[static_cast<std::size_t>(level)];
    if (s.written > kMaxWrittenLines) return;
    // Emitting the note raises the total past the limit, so the check above stops later calls and
    // the note comes once.
    if (s.written == kMaxWrittenLines) {
        emit(s, LogLevel::Warning,
             "the log has written " + std::to_string(kMaxWrittenLines) +
                 " lines; further lines are counted, not written");
        return;
    }
    std::string key = shapeOf(level, text);
    auto it = s.repeats.find(key);
    if (it == s.repeats.end()) {
        // With the table full, a new shape is still written but not tracked, so just the total
        // limits it.
        if (s.repeats.size() < kTrackedLines) s.repeats.emplace(std::move(key), 1);
        emit(s, level, text);
        return;
    }
    const std::uint64_t n = ++it->second;
    if (n < kRepeatLimit) {
        emit(s, level, text);
    } else if (n == kRepeatLimit) {
        emit(s, level,
             std::string(text) + " (repeated " + std::to_string(kRepeatLimit) +
                 " times; further repeats are counted, not written)");
    }
}

std::uint64_t count(LogLevel level) { return state().counts[static_cast<std::size_t>(level)]; }

void resetCounts() {
    state().counts = {};
    forget(state());
}

void setSink(Sink sink) {
    state().sink = std::move(sink);
    forget(state());
}

void setQuiet(bool quiet) { state().quiet = quiet; }

}  // namespace ew::log
