#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// A toggle for one named virtual button: each click flips it between down
/// and up, so each switch-on is reported once by GetButtonDown in the next frame.
class CrossSwitch : public Component,
                    public ui::IPointerDownHandler,
                    public ui::IPointerClickHandler {
    EW_COMPONENT(CrossSwitch, Component)
public:
    std::string button;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("button", &CrossSwitch::button);
    }

    /// Takes the press itself, so that a parent that takes downs cannot take
    /// this switch's clicks.
    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData& e) override;
};

}  // namespace ew
