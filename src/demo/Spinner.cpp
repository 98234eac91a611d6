/*
 * Multiplies a small rotation onto the right of the local rotation each frame, scaled by frame
 * time.
 */
#include "demo/Spinner.h"

#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace ew {

EW_REGISTER_COMPONENT(Spinner)

void Spinner::Update() {
    transform().setLocalRotation(transform().localRotation() *
                                 Quat::AngleAxis(degreesPerSecond * Time::deltaTime(), axis));
}

}  // namespace ew
