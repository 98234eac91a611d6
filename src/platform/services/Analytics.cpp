/*
 * Counts events and, once a file is set, appends each to it as a line of JSON. The file is opened
 * and closed again for every event, so finished lines do not wait in a buffer for the program to
 * end.
 */
#include "platform/services/Analytics.h"

#include <chrono>
#include <ctime>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace ew {
namespace {

struct State {
    std::filesystem::path file;
    int events = 0;
    bool warned = false;
};

State& state() {
    static State s;
    return s;
}

std::string utcNow() {
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

void Analytics::CustomEvent(const std::string& name, const std::map<std::string, AnalyticsValue>& values) {
    State& s = state();
    // Counted before the file is looked at, so events with nowhere to go are included.
    ++s.events;
    if (s.file.empty()) return;
    nlohmann::json v = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        // Named capture: clang 14 cannot capture a structured binding.
        std::visit([&v, &k = key](const auto& x) { v[k] = x; }, value);
    }
    nlohmann::json line = {{"event", name}, {"time", utcNow()}, {"values", v}};
    std::error_code ec;
    // The error is ignored here: without the folder, opening the file fails and the check below
    // warns.
    if (s.file.has_parent_path()) std::filesystem::create_directories(s.file.parent_path(), ec);
    std::ofstream out(s.file, std::ios::app);
    out << line.dump() << '\n';
    if (!out && !s.warned) {
        s.warned = true;
        log::warning("analytics: cannot write to " + s.file.string() + "; events are dropped");
    }
}

void Analytics::setFile(std::filesystem::path file) {
    state().file = std::move(file);
    // A new file gets a warning of its own if it fails.
    state().warned = false;
}

const std::filesystem::path& Analytics::file() { return state().file; }

int Analytics::eventCount() { return state().events; }

}  // namespace ew
