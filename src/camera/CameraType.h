#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Reflection.h"

namespace ew {

/// How the follow camera keeps up with its character.
enum class CameraType : std::int32_t {
    /// The rig at the character, turning smoothly after its heading; the view at the rig's origin.
    SmoothFollow,
    /// As SmoothFollow, with the view at the container's spot and turn.
    SmoothFollow2,
    /// The rig rigidly on the character's position and rotation.
    Fixed,
    /// A fly-by: the rig drifts on with the character's horizontal velocity and
    /// jumps back to it every 3 seconds, the view looking at the character.
    Velocity,
    /// The rig at the character, turned by the look axes of the virtual input.
    Orbit,
};

template <>
struct EnumNames<CameraType> {
    static constexpr std::string_view names[] = {"SmoothFollow", "SmoothFollow2", "Fixed",
                                                 "Velocity", "Orbit"};
};

}  // namespace ew
