#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// The "+" of a stat row: a click spends one point on the stat `key` through
/// the StatPanel above it. A Button on the same object that is not
/// interactable blocks the click.
class StatButton : public Component, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
    EW_COMPONENT(StatButton, Component)
  public:
    std::string key;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key", &StatButton::key);
    }

    /// Takes the press itself, so that a row that takes downs cannot take its clicks.
    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData&) override;
};

}  // namespace ew
