/*
 * Only registers the component; its fields are plain data for others.
 */
#include "flow/GItem.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(GItem)

}  // namespace ew
