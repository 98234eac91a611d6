/*
 * Registers the AttackRay component, which needs no other code here.
 */
#include "skills/AttackRay.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(AttackRay)

}  // namespace ew
