#pragma once

#include "platform/ui/PointerHandlers.h"
#include "ui/GGUI.h"

namespace ew {

/// Calls its key's action with one int, `vv`, when clicked.
class GGUI_Button : public GGUI, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
    EW_COMPONENT(GGUI_Button, GGUI)
  public:
    int vv = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("vv", &GGUI_Button::vv);
    }

    void Start() override;
    /// Takes the press itself, so that a parent that takes downs (a tween that
    /// plays while held) cannot take this widget's clicks.
    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData& e) override;
};

}  // namespace ew
