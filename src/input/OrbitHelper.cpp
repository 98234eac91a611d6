/*
 * Adds up drag steps in valx and valy between frames; LateUpdate writes the sums to the axes and
 * then shrinks them.
 */
#include "input/OrbitHelper.h"

#include <algorithm>

#include "flow/PlayerSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/render/Screen.h"

namespace ew {

EW_REGISTER_COMPONENT(OrbitHelper)

void OrbitHelper::Start() {
    const int width = Screen::width();
    // A pixel counts 0.03 on a screen 1280 wide and 0.015 on one 2560 wide; a width of 0 or less
    // is taken as 1280.
    scale = (1280.0f / static_cast<float>(width > 0 ? width : 1280)) * 0.03f;
}

void OrbitHelper::LateUpdate() {
    CrossInput::SetAxis(xaxis, valx);
    CrossInput::SetAxis(yaxis, valy);
    // At 60 frames per second about 0.82 is kept each frame. The min stops a frame longer than
    // 1/11 s from reversing the sign.
    const float keep = 1 - std::min(1.0f, 11 * Time::deltaTime());
    valx *= keep;
    valy *= keep;
}

void OrbitHelper::OnBeginDrag(ui::PointerEventData& e) {
    if (!finger_.take(e.pointerId)) return;
    down = e.position;
}

void OrbitHelper::OnDrag(ui::PointerEventData& e) {
    if (!finger_.holds(e.pointerId)) return;
    const float k = scale * PlayerSettings::lookScale();
    valx += (e.position.x - down.x) * k;
    valy += (e.position.y - down.y) * k;
    down = e.position;
}

void OrbitHelper::OnEndDrag(ui::PointerEventData& e) {
    // The values are left to decay.
    if (finger_.holds(e.pointerId)) finger_.release();
}

}  // namespace ew
