#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <variant>

namespace ew {

/// A value of an analytics event's entry.
using AnalyticsValue = std::variant<int, float, bool, std::string>;

/// The analytics service: named custom events with a dictionary of values. On
/// this platform every event is appended as one JSON line to a local file
/// ({"event": "levelup", "time": "2026-12-23T06:44:36Z", "values": {"level": 2}}).
/// A file that cannot be written costs one warning, never the game.
class Analytics {
public:
    /// Send one event.
    static void CustomEvent(const std::string& name, const std::map<std::string, AnalyticsValue>& values);
    /// Where events go (default: analytics.jsonl beside the preference store). Empty: nowhere.
    static void setFile(std::filesystem::path file);
    static const std::filesystem::path& file();
    /// Events sent since start (also those that could not be written).
    static int eventCount();
};

}  // namespace ew
