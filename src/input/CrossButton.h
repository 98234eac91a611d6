#pragma once

#include <string>

#include "input/PointerOwner.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// A hold button for one named virtual button: down while pressed. It
/// releases on pointer up only; hiding its screen while it is held leaves the
/// button down until the next release (or the next play scene).
class CrossButton : public Component,
                    public ui::IPointerDownHandler,
                    public ui::IPointerUpHandler {
    EW_COMPONENT(CrossButton, Component)
public:
    std::string button;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("button", &CrossButton::button);
    }

    void OnPointerDown(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;

private:
    PointerOwner finger_;
};

}  // namespace ew
