#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// A touch button held as a virtual button: pressing the widget holds `button`
/// ("FlyUp", "FlyDown", "Turn") until the finger lifts, wherever it lifts.
class DragonButton : public Component, public ui::IPointerDownHandler, public ui::IPointerUpHandler {
    EW_COMPONENT(DragonButton, Component)
  public:
    std::string button;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("button", &DragonButton::button);
    }

    void OnPointerDown(ui::PointerEventData&) override;
    void OnPointerUp(ui::PointerEventData&) override;
    /// A button hidden while held (its screen switched) lets go.
    void OnDisable() override;

  private:
    bool held_ = false;
};

}  // namespace ew
