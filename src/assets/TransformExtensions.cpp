#include "assets/TransformExtensions.h"

#include "platform/core/Transform.h"

namespace ew {

void TransformExtensions::ResetToParent(Transform& t, Transform* aParent) {
    // Local values first and keep them through the move, so that creation
    // steps run by the move already see the final place.
    t.setLocalPosition(Vec3::zero());
    t.setLocalRotation(Quat::identity());
    t.setLocalScale(Vec3::one());
    t.SetParent(aParent, false);
}

}  // namespace ew
