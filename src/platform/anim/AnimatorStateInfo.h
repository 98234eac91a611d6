#pragma once

#include <string_view>

namespace ew {

/// What an animator layer is playing: a snapshot, not a live view.
struct AnimatorStateInfo {
    int nameHash = 0;  ///< StringToHash of the state's name
    int tagHash = 0;   ///< StringToHash of the state's tag (of "" when it has none)
    /// Cycles played: 0 at the start, 1 at the end of the first cycle, 2.5 half way
    /// through the third. Keeps growing past 1 for clips that do not loop.
    float normalizedTime = 0;
    float length = 0;  ///< seconds of one cycle at speed 1
    /// The state's own playback speed times its speed parameter (not the
    /// animator's speed): negative while the state plays backwards.
    float speed = 1;
    float speedMultiplier = 1;  ///< the value of the state's speed parameter (1 without one)
    bool loop = false;
    bool valid = false;  ///< false when the layer plays nothing (no controller, or no next state)

    /// True when the state's name (or tag) is `name`.
    bool IsName(std::string_view name) const;
    bool IsTag(std::string_view tag) const;
};

}  // namespace ew
