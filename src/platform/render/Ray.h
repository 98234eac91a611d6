#pragma once

#include "platform/math/Vec3.h"

namespace ew {

/// A half line: where it starts and the unit direction it goes.
struct Ray {
    Vec3 origin;
    Vec3 direction = Vec3::forward();

    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace ew
