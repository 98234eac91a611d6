/*
 * Registers the abstract mesh effect; concrete effects supply ModifyMesh themselves.
 */
#include "platform/ui/BaseMeshEffect.h"

#include "platform/core/Register.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(BaseMeshEffect)

}  // namespace ew::ui
