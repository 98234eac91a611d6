#pragma once

#include "platform/core/Callback.h"
#include "platform/ui/Selectable.h"

namespace ew::ui {

/// A pressable widget: raises `onClick` when a pointer goes down and comes up
/// over it while it is interactable.
class Button : public Selectable, public IPointerClickHandler {
    EW_COMPONENT(Button, Selectable)
  public:
    /// Raised on each click. Add callbacks with an owner so they stop with it.
    Event<> onClick;

    void OnPointerClick(PointerEventData& e) override;
};

}  // namespace ew::ui
