/*
 * Turns the physics section of the project's JSON into a PhysicsSettings value and keeps its layer
 * matrix symmetric. Reading starts from the defaults, so each key that is present overrides one
 * field and an absent key leaves it alone. The first bad key or value throws a ContentError
 * carrying the file and a JSON path, so a caller gets either a complete result or none. Layer
 * names are looked up in the current project settings, which therefore have to be loaded before a
 * section that uses names is read.
 */
#include "platform/physics/PhysicsSettings.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/core/ContentError.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Reflection.h"

namespace ew {
namespace {

using nlohmann::json;

// Words for error messages, phrased to follow "got". An object is what remains once the other JSON
// types are ruled out.
std::string kindOf(const json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "true or false";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a string";
    if (j.is_array()) return "a list";
    return "an object";
}

// Accepts a layer as a whole number or a name and returns its index. `where` is the JSON path put
// into the error, such as /physics/ignore/0/1 for the second layer of the first pair.
int layerOf(const json& j, const std::string& file, const std::string& where) {
    if (j.is_number_integer()) {
        auto v = j.get<long long>();
        // Checked before narrowing to int, because the result is used as an array index and as a
        // shift count on 32-bit masks.
        if (v < 0 || v > 31)
            throw ContentError(file, where, "layer " + std::to_string(v) + " is not in 0..31");
        return static_cast<int>(v);
    }
    if (!j.is_string())
        throw ContentError(file, where, "expected a layer name or number, got " + kindOf(j));
    const auto& name = j.get_ref<const std::string&>();
    int layer = LayerMask::NameToLayer(name);
    if (layer >= 0) return layer;
    std::vector<std::string> names;
    // Unnamed layers are left out so that the hint can't suggest an empty name.
    for (const auto& n : ProjectSettings::current().layers) {
        if (!n.empty()) names.push_back(n);
    }
    std::string hint = closestName(name, names);
    throw ContentError(file, where,
                       "unknown layer \"" + name + "\"" +
                           (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
}

}  // namespace

// Out-of-range layers are ignored, which keeps the indexing and the shifts valid. SetCollide(2, 5,
// false) clears bit 5 of collides[2] and bit 2 of collides[5], so Collide gives the same answer in
// either order. With a == b both lines touch the same bit.
void PhysicsSettings::SetCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    if (collide) {
        collides[ua] |= 1u << b;
        collides[ub] |= 1u << a;
    } else {
        collides[ua] &= ~(1u << b);
        collides[ub] &= ~(1u << a);
    }
}

PhysicsSettings PhysicsSettings::FromJson(const json& section, const std::string& file) {
    PhysicsSettings s;
    // A null section counts as no settings given, and the defaults stand.
    if (section.is_null()) return s;
    if (!section.is_object())
        throw ContentError(file, "/physics", "expected an object, got " + kindOf(section));
    static const std::vector<std::string> keys{"gravity", "ignore", "queriesHitTriggers",
                                               "solverIterations", "bulletDefaults"};
    // Keys are checked before any value is read, so a misspelt key is reported instead of silently
    // leaving its default in place.
    for (auto it = section.begin(); it != section.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) != keys.end()) continue;
        std::string hint = closestName(it.key(), keys);
        throw ContentError(file, "/physics/" + it.key(),
                           "unknown key \"" + it.key() + "\" in the physics settings" +
                               (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
    }
    if (section.contains("gravity")) {
        const json& g = section.at("gravity");
        if (!g.is_array() || g.size() != 3 || !g[0].is_number() || !g[1].is_number() ||
            !g[2].is_number()) {
            throw ContentError(file, "/physics/gravity", "expected [x, y, z], got " + kindOf(g));
        }
        // Compared as doubles: 1e300 would be an infinite float.
        constexpr double kMaxGravity = 1000;
        for (std::size_t i = 0; i < 3; ++i) {
            const double a = g[i].get<double>();
            // Written as a negated range test so that NaN, which fails every comparison, is
            // rejected too.
            if (!(a >= -kMaxGravity && a <= kMaxGravity)) {
                throw ContentError(file, "/physics/gravity/" + std::to_string(i),
                                   "expected a number from -1000 to 1000, got " + g[i].dump());
            }
        }
        s.gravity = Vec3(g[0].get<float>(), g[1].get<float>(), g[2].get<float>());
    }
    if (section.contains("queriesHitTriggers")) {
        const json& q = section.at("queriesHitTriggers");
        if (!q.is_boolean()) {
            throw ContentError(file, "/physics/queriesHitTriggers",
                               "expected true or false, got " + kindOf(q));
        }
        s.queriesHitTriggers = q.get<bool>();
    }
    if (section.contains("bulletDefaults")) {
        const json& q = section.at("bulletDefaults");
        if (!q.is_boolean())
            throw ContentError(file, "/physics/bulletDefaults",
                               "expected true or false, got " + kindOf(q));
        s.bulletDefaults = q.get<bool>();
    }
    if (section.contains("solverIterations")) {
        const json& n = section.at("solverIterations");
        // A number written with a fraction, even 10.0, is stored as floating point and is refused
        // here.
        if (!n.is_number_integer()) {
            throw ContentError(file, "/physics/solverIterations",
                               "expected a whole number, got " + kindOf(n));
        }
        // Read as 64 bits and range-checked before the cast: 4294967306 cut to 32 bits would pass
        // as 10.
        auto v = n.get<long long>();
        if (v < 1 || v > 100)
            throw ContentError(file, "/physics/solverIterations", "must be in 1..100");
        s.solverIterations = static_cast<int>(v);
    }
    if (section.contains("ignore")) {
        const json& list = section.at("ignore");
        if (!list.is_array()) {
            throw ContentError(file, "/physics/ignore",
                               "expected a list of layer pairs, got " + kindOf(list));
        }
        // The matrix starts with every pair colliding, so the list only clears bits. Repeating a
        // pair, or giving it in reverse, changes nothing further.
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "/physics/ignore/" + std::to_string(i);
            const json& pair = list[i];
            if (!pair.is_array() || pair.size() != 2) {
                throw ContentError(file, where,
                                   "expected a pair of layers [a, b], got " + kindOf(pair));
            }
            int a = layerOf(pair[0], file, where + "/0");
            int b = layerOf(pair[1], file, where + "/1");
            s.SetCollide(a, b, false);
        }
    }
    return s;
}

}  // namespace ew
