/*
 * Registers the canvas group component and makes sure its object has a RectTransform when it
 * wakes.
 */
#include "platform/ui/CanvasGroup.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/RectTransform.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(CanvasGroup)

void CanvasGroup::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

}  // namespace ew::ui
