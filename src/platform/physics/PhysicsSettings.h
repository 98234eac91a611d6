#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/math/Vec3.h"

namespace ew {

/// The physics section of content/project.json:
///
///   "physics": {
///     "gravity": [0, -9.81, 0],           world acceleration, units/s²
///     "ignore": [["Player", "Mate"], ["Enemy", "Enemy"]],
///                                         layer pairs (names or numbers) that never collide
///     "queriesHitTriggers": true,         whether queries see trigger colliders by default
///     "solverIterations": 10,             contact solver iterations per step (1..100)
///     "bulletDefaults": false             Bullet's own contact algorithms and solver
///                                         settings instead of ours (for comparisons)
///   }
///
/// Every key is optional; unknown keys and bad values are content errors.
struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0};
    bool queriesHitTriggers = true;
    int solverIterations = 10;
    bool bulletDefaults = false;
    /// Bit b of collides[a] is set when layers a and b collide (kept symmetric).
    std::array<std::uint32_t, 32> collides;

    PhysicsSettings() { collides.fill(~0u); }

    /// Reads the section, resolving layer names through ProjectSettings::current().
    /// Throws ContentError naming `file`, the place (/physics/...) and the fault.
    static PhysicsSettings FromJson(const nlohmann::json& section,
                                    const std::string& file = "content/project.json");

    bool Collide(int a, int b) const { return (collides[static_cast<std::size_t>(a)] >> b) & 1u; }
    /// Sets both halves of the matrix.
    void SetCollide(int a, int b, bool collide);
};

}  // namespace ew
