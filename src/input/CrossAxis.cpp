/*
 * Writes one fixed axis on press and release; finger_ lets only the pointer that took the control
 * end the hold, so a second finger changes nothing.
 */
#include "input/CrossAxis.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(CrossAxis)

void CrossAxis::Start() { CrossInput::SetAxis(axis, defaulval); }

void CrossAxis::OnPointerDown(ui::PointerEventData& e) {
    if (!finger_.take(e.pointerId)) return;
    CrossInput::SetAxis(axis, val);
}

void CrossAxis::OnPointerUp(ui::PointerEventData& e) {
    if (!finger_.holds(e.pointerId)) return;
    finger_.release();
    CrossInput::SetAxis(axis, defaulval);
}

}  // namespace ew
