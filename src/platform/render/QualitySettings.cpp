/*
 * Keeps one process-wide list of quality levels and the index of the one in use. The list starts
 * as a built-in table and can be replaced by the project's JSON section, which is checked field by
 * field and reported through ContentError with a pointer to the offending value. The list is never
 * left empty, and every index is clamped to it, so lookups always find a level.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/ContentError.h"
#include "platform/core/Log.h"

namespace ew {
namespace {

std::vector<QualityLevel> builtIn() {
    //        name         scale  shadows map taps ground shadowDist draw  foliage
    return {
        {"Fastest", 0.5f, false, 512, 1, false, 60, 300, 0.0f},
        {"Fast", 0.75f, false, 512, 1, false, 80, 450, 0.25f},
        {"Simple", 1.0f, true, 1024, 1, false, 100, 600, 0.5f},
        {"Good", 1.0f, true, 1024, 4, true, 140, 800, 0.75f},
        {"Beautiful", 1.0f, true, 2048, 4, true, 180, 1000, 1.0f},
        {"Fantastic", 1.0f, true, 2048, 4, true, 240, 1500, 1.0f},
    };
}

struct State {
    std::vector<QualityLevel> levels = builtIn();
    // Index 2 is "Simple" in the built-in table.
    int current = 2;
};

State& state() {
    // Built on the first call, so code running during static initialization can already use it.
    static State s;
    return s;
}

[[noreturn]] void fail(const std::string& pointer, const std::string& message) {
    throw ContentError("project.json", pointer, message);
}

// A missing key yields `def` without a range check; a value that is present must be a number
// within `min` and `max`, both included. `at` is the entry's own JSON pointer, extended by the key
// in errors.
float number(const nlohmann::json& entry, const char* key, float def, float min, float max,
             const std::string& at) {
    if (!entry.contains(key)) return def;
    const auto& v = entry.at(key);
    if (!v.is_number()) fail(at + "/" + key, "expected a number");
    float f = v.get<float>();
    if (f < min || f > max) {
        fail(at + "/" + key,
             "must be between " + std::to_string(min) + " and " + std::to_string(max));
    }
    return f;
}

}  // namespace

void QualitySettings::load(const nlohmann::json& section) {
    // An empty list means the built-in levels, and it also puts the current index back to its
    // default. Letting it through would leave no level to clamp to.
    if (section.is_null() || (section.is_array() && section.empty())) {
        reset();
        return;
    }
    if (!section.is_array()) fail("/quality", "expected a list of quality levels");
    static const char* known[] = {"name",           "resolutionScale", "shadows",
                                  "shadowMapSize",  "shadowTaps",      "terrainShadows",
                                  "shadowDistance", "drawDistance",    "foliageDensity"};
    std::vector<QualityLevel> levels;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const auto& e = section[i];
        const std::string at = "/quality/" + std::to_string(i);
        if (!e.is_object()) fail(at, "expected an object");
        // Unknown keys are refused, so a misspelt setting is reported instead of silently keeping
        // its default.
        for (const auto& [key, value] : e.items()) {
            if (std::find(std::begin(known), std::end(known), key) == std::end(known)) {
                fail(at + "/" + key, "unknown quality setting \"" + key + "\"");
            }
        }
        // Omitted settings take the defaults of QualityLevel, not those of the built-in level at
        // the same position.
        QualityLevel q;
        if (e.contains("name")) {
            if (!e["name"].is_string()) fail(at + "/name", "expected a string");
            q.name = e["name"].get<std::string>();
        } else {
            q.name = "Level " + std::to_string(i);
        }
        q.resolutionScale = number(e, "resolutionScale", q.resolutionScale, 0.1f, 2.0f, at);
        if (e.contains("shadows")) {
            if (!e["shadows"].is_boolean()) fail(at + "/shadows", "expected true or false");
            q.shadows = e["shadows"].get<bool>();
        }
        // Read as a float and cut to a whole number, so 1024.9 becomes 1024.
        q.shadowMapSize = static_cast<int>(
            number(e, "shadowMapSize", static_cast<float>(q.shadowMapSize), 128, 4096, at));
        if (e.contains("shadowTaps")) {
            const auto& taps = e["shadowTaps"];
            // The integer check comes first, so 4.0 is refused even though it equals 4.
            if (!taps.is_number_integer() || (taps.get<int>() != 1 && taps.get<int>() != 4)) {
                fail(at + "/shadowTaps", "must be 1 or 4");
            }
            q.shadowTaps = taps.get<int>();
        }
        if (e.contains("terrainShadows")) {
            if (!e["terrainShadows"].is_boolean())
                fail(at + "/terrainShadows", "expected true or false");
            q.terrainShadows = e["terrainShadows"].get<bool>();
        }
        q.shadowDistance = number(e, "shadowDistance", q.shadowDistance, 1, 10000, at);
        q.drawDistance = number(e, "drawDistance", q.drawDistance, 1, 100000, at);
        q.foliageDensity = number(e, "foliageDensity", q.foliageDensity, 0, 1, at);
        levels.push_back(std::move(q));
    }
    // Nothing is stored until every entry has passed, so an error leaves the previous levels in
    // force. The current index is kept where it still fits: 5 becomes 2 when three levels are
    // loaded.
    State& s = state();
    s.levels = std::move(levels);
    s.current = std::clamp(s.current, 0, static_cast<int>(s.levels.size()) - 1);
}

void QualitySettings::reset() {
    state() = State{};
}

int QualitySettings::levelCount() {
    return static_cast<int>(state().levels.size());
}

const QualityLevel& QualitySettings::level(int index) {
    const auto& levels = state().levels;
    // The reference points into the stored list, so it must not be kept across a call to load or
    // reset.
    return levels[static_cast<std::size_t>(
        std::clamp(index, 0, static_cast<int>(levels.size()) - 1))];
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const auto& q : state().levels) out.push_back(q.name);
    return out;
}

int QualitySettings::GetQualityLevel() {
    return state().current;
}

void QualitySettings::SetQualityLevel(int index) {
    int top = levelCount() - 1;
    // A bad index is reported but not refused: with six levels, 9 logs a warning and selects 5.
    if (index < 0 || index > top) {
        log::warning("quality level " + std::to_string(index) + " does not exist (0 to " +
                     std::to_string(top) + "); using " + std::to_string(std::clamp(index, 0, top)));
    }
    state().current = std::clamp(index, 0, top);
}

}  // namespace ew
