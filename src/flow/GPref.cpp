/*
 * Only registers the component; GameManager reads its list when spawning.
 */
#include "flow/GPref.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(GPref)

}  // namespace ew
