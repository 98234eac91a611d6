#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// The pause screen's "Menu": a click leaves the scene for build index `scene`,
/// dropping the scene's bindings first, as the back key does from the HUD, and
/// lets game time and sound run again for the scene it loads. A
/// Button on the same object that is not interactable blocks the click.
class MenuButton : public Component, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
    EW_COMPONENT(MenuButton, Component)
  public:
    int scene = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("scene", &MenuButton::scene, Range{0, 1000});
    }

    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData&) override;

  private:
    bool loading_ = false;
};

}  // namespace ew
