#pragma once

#include <string_view>

#include "platform/core/Reflection.h"

namespace ew {

/// The humanoid bones an animator can be asked for by identifier (a skill's
/// `bone`, for instance). Content names them as written here ("Head",
/// "LeftHand").
enum class HumanBodyBones {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    Jaw,
    LeftEye,
    RightEye,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    LastBone,  // not a bone: the count
};

template <>
struct EnumNames<HumanBodyBones> {
    static constexpr std::string_view names[] = {
        "Hips",          "Spine",         "Chest",         "UpperChest",    "Neck",
        "Head",          "Jaw",           "LeftEye",       "RightEye",      "LeftShoulder",
        "LeftUpperArm",  "LeftLowerArm",  "LeftHand",      "RightShoulder", "RightUpperArm",
        "RightLowerArm", "RightHand",     "LeftUpperLeg",  "LeftLowerLeg",  "LeftFoot",
        "LeftToes",      "RightUpperLeg", "RightLowerLeg", "RightFoot",     "RightToes",
    };
};

}  // namespace ew
