/*
 * Drives a camera's field of view between two stored angles. SetValue decides once whether a
 * camera exists, and the other methods return early on that flag.
 */
#include "ui/tween/XTweenFOV.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenFOV)

void XTweenFOV::SetValue() {
    const Camera* camera = GetComponent<Camera>();
    // A camera added later is ignored until SetValue runs again.
    hasCamera = camera != nullptr;
    if (!hasCamera) {
        log::error(gameObject().name +
                   " is missing a Camera, Tween requires Camera component to do it's job.");
        return;
    }
    value = camera->fieldOfView;
    startFOV = from;
    endFOV = to;
}

void XTweenFOV::ChangeValue(float factor) {
    if (!hasCamera) return;
    // With endpoints 50 and 30, a factor of 0.5 gives 40 degrees.
    value = Mathf::Lerp(startFOV, endFOV, factor);
    ObjectType();
}

void XTweenFOV::ObjectType() {
    if (!hasCamera) return;
    // The camera may have been removed since the start.
    if (Camera* camera = GetComponent<Camera>()) camera->fieldOfView = value;
}

void XTweenFOV::SetStartValue() {
    if (!hasCamera) return;
    // `value` is where the camera stands now, so factor 0 continues without a jump.
    startFOV = value;
    endFOV = to;
}

void XTweenFOV::SetEndValue() {
    if (!hasCamera) return;
    startFOV = from;
    endFOV = value;
}

}  // namespace ew
