/*
 * Registers the component; its settings and their ranges are in the header.
 */
#include "platform/render/Environment.h"

#include "platform/core/Register.h"

namespace ew {
EW_REGISTER_COMPONENT(Environment)
}  // namespace ew
