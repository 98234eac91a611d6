/*
 * Registers the mask component and gives its object a RectTransform when it has none.
 */
#include "platform/ui/RectMask2D.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/RectTransform.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(RectMask2D)

void RectMask2D::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

}  // namespace ew::ui
