/*
 * Hands the whole wait to the world's delayed Destroy, with negative times raised to 0.
 */
#include "flow/DestroyAfter.h"

#include <algorithm>

#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew {

EW_REGISTER_COMPONENT(DestroyAfter)

void DestroyAfter::Start() {
    world().Destroy(&gameObject(), std::max(seconds, 0.0f));
}

}  // namespace ew
