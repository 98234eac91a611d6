#pragma once

#include <string_view>

#include "platform/core/Callback.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace ew::ui {

/// A bar with a value between `minValue` and `maxValue`: its fill rectangle
/// stretches from the start to the value (through its anchors, or through the
/// fill amount when the fill is a Filled image), and an optional handle sits at
/// the value. While interactable, pressing or dragging on it sets the value.
class Slider : public Selectable, public IDragHandler {
    EW_COMPONENT(Slider, Selectable)
  public:
    enum class Direction : std::uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("fillRect", &Slider::fillRect);
        f("handleRect", &Slider::handleRect);
        f("direction", &Slider::direction);
        f("minValue", &Slider::minValue_);
        f("maxValue", &Slider::maxValue_);
        f("wholeNumbers", &Slider::wholeNumbers_);
        f("value", &Slider::value_);
    }

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    float value() const { return value_; }
    /// The value, clamped to the range (and rounded with wholeNumbers); raises
    /// onValueChanged when it changes.
    void setValue(float v);
    /// Changing the range keeps the value inside it.
    void setMinValue(float v);
    void setMaxValue(float v);
    void setWholeNumbers(bool on);
    /// The value as a fraction of the range (0 for an empty range).
    float normalizedValue() const;
    void setNormalizedValue(float t);

    /// Raised with the new value whenever it changes.
    Event<float> onValueChanged;

    void Awake() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void updateBeforeDraw() override;

  private:
    float clampValue(float v) const;
    void updateVisuals();
    void setFromPointer(const PointerEventData& e);

    float minValue_ = 0;
    float maxValue_ = 1;
    bool wholeNumbers_ = false;
    float value_ = 0;
};

}  // namespace ew::ui

namespace ew {
template <>
struct EnumNames<ui::Slider::Direction> {
    static constexpr std::string_view names[] = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                 "TopToBottom"};
};
}  // namespace ew
