/*
 * Works out a skill's mana cost and damage bounds; multipler 10 and level 2 give 13 to 18.
 */
#include "skills/Skill.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace ew {

int Skill::cost() const {
    // Widened before adding, so a multipler near the int limit is clamped below instead of
    // wrapping.
    const std::int64_t c = std::int64_t{rmp} * (std::int64_t{multipler} + level);
    return static_cast<int>(std::clamp<std::int64_t>(c, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

float Skill::minDamage() const {
    return static_cast<float>(multipler) + 1.5f * static_cast<float>(level);
}

float Skill::maxDamage() const {
    return 1.5f * static_cast<float>(multipler) + 1.5f * static_cast<float>(level);
}

}  // namespace ew
