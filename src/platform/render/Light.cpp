/*
 * Registers the component; its settings and default direction are in the header.
 */
#include "platform/render/Light.h"

#include "platform/core/Register.h"

namespace ew {
EW_REGISTER_COMPONENT(Light)
}  // namespace ew
