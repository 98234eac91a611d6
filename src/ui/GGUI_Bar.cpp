/*
 * Start binds the slider and the entry; Update pulls the getter's value into the slider, leaving
 * it unchanged when no number comes.
 */
#include "ui/GGUI_Bar.h"

#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew {

EW_REGISTER_COMPONENT(GGUI_Bar)

void GGUI_Bar::Start() {
    GGUI::Start();
    slider = GetComponent<ui::Slider>();
    if (!val) {
        world().Destroy(this);
        return;
    }
    if (!slider)
        log::error("GGUI_Bar on \"" + gameObject().name + "\" needs a Slider on its object");
}

void GGUI_Bar::Update() {
    ui::Slider* s = slider.get();
    // Destroy takes effect later, so an Update can still follow it in the same frame.
    if (!val || !s || destroying()) return;
    if (!val->obj.callable()) {
        warnOnce(key, "has no getter; the bar stays as it is");
        return;
    }
    const GValue v = val->GetValue();
    // Checked before asFloat, which would turn a text or nothing into 0 and empty the bar.
    if (!v.is<float>() && !v.is<int>()) {
        warnOnce(key, "gives no number; the bar stays as it is");
        return;
    }
    s->setValue(v.asFloat());
}

}  // namespace ew
