/*
 * Only registers the component, which adds no behaviour of its own.
 */
#include "flow/ForwardEvent.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(ForwardEvent)

}  // namespace ew
