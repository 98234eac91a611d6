#pragma once

#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"

namespace ew {

class Terrain;

/// The lowest row of pixels (counted from the bottom, as GL's window coordinates are) from
/// which the sky can show: every pixel centre below it looks down onto `ground` as last drawn,
/// nearer than the far plane, so the ground hides the sky there whatever else is drawn. 0 when
/// nothing can be promised (the camera under the ground or too near it, the ground not drawn
/// around it, a singular view); `height` when the ground fills the whole view.
/// `viewProj` is the frame's projection times view, `forward` the camera's unit forward.
int firstSkyRow(const Terrain& ground, const Mat4& viewProj, const Vec3& camPos,
                const Vec3& forward, float nearPlane, float farPlane, int width, int height);

}  // namespace ew
