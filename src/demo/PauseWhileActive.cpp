/*
 * Sets the global time scale to 0 or 1 as a component is enabled or disabled, and requests
 * quitting on a click.
 */
#include "demo/PauseWhileActive.h"

#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace ew {

EW_REGISTER_COMPONENT(PauseWhileActive)
EW_REGISTER_COMPONENT(QuitOnClick)

void PauseWhileActive::OnEnable() { Time::setTimeScale(0); }

void PauseWhileActive::OnDisable() { Time::setTimeScale(1); }

void QuitOnClick::OnPointerClick(ui::PointerEventData&) { world().requestQuit(); }

}  // namespace ew
