#pragma once

#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"
#include "ui/GGUI.h"

namespace ew {

/// An on/off toggle: each click flips it and calls its key's action with the
/// new state as a bool (the first click sends true). With `useColors`, the
/// image on its object shows `cenabled` while on and `cdisabled` while off.
class GGUI_Switch : public GGUI, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
    EW_COMPONENT(GGUI_Switch, GGUI)
  public:
    bool useColors = false;
    Color cenabled = Color::white();
    Color cdisabled{0.5f, 0.5f, 0.5f, 1};

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("useColors", &GGUI_Switch::useColors);
        f("cenabled", &GGUI_Switch::cenabled);
        f("cdisabled", &GGUI_Switch::cdisabled);
    }

    void Start() override;
    /// Takes the press itself, so that a parent that takes downs (a tween that
    /// plays while held) cannot take this widget's clicks.
    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData& e) override;
    /// Colour the image for the current state (with `useColors` and an image).
    void SetColor();

    bool isOn() const { return v; }

  private:
    bool v = false;
    Ref<ui::Image> im;
};

}  // namespace ew
