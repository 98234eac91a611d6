#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/ui/CanvasElement.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandlers.h"

namespace ew::ui {

/// The base of widgets the player presses: an `interactable` flag and a tint
/// of the target graphic for each state (normal, highlighted while a pointer
/// is over it, pressed while a pointer is down on it and over it, disabled
/// when not interactable). The tint multiplies the graphic's own colour, so
/// colour tweens and tints combine.
class Selectable : public Component,
                   public ICanvasElement,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
    EW_COMPONENT(Selectable, Component)
  public:
    enum class State : std::uint8_t { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    /// The graphic tinted; the first graphic on this object when not set.
    Ref<Graphic> targetGraphic;
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("interactable", &Selectable::interactable);
        f("targetGraphic", &Selectable::targetGraphic);
        f("normalColor", &Selectable::normalColor);
        f("highlightedColor", &Selectable::highlightedColor);
        f("pressedColor", &Selectable::pressedColor);
        f("disabledColor", &Selectable::disabledColor);
    }

    void Awake() override;
    void OnDisable() override;

    /// Interactable and enabled on an active object.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    State currentState() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void updateBeforeDraw() override;

  private:
    int pressedCount_ = 0;
    int insideCount_ = 0;
};

}  // namespace ew::ui
