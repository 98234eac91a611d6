/*
 * Keeps a value within its range, shows it through the fill and handle, and turns pointer
 * positions back into values. Pointer input passes through setNormalizedValue() to setValue(),
 * which clamps, updates the visuals and raises onValueChanged. The per-frame update clamps and
 * redraws without raising the event.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(Slider)

void Slider::Awake() {
    Selectable::Awake();
    value_ = clampValue(value_);
    updateVisuals();
}

float Slider::clampValue(float v) const {
    // Ordering the bounds first allows a minimum above the maximum, which std::clamp does not
    // accept.
    float lo = std::min(minValue_, maxValue_), hi = std::max(minValue_, maxValue_);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers_) v = std::round(v);
    return v;
}

void Slider::setValue(float v) {
    v = clampValue(v);
    // The early return also ends the recursion when a listener sets the same value again, since
    // value_ is stored before the event is raised.
    if (v == value_) return;
    value_ = v;
    updateVisuals();
    onValueChanged(value_);
}

void Slider::setMinValue(float v) {
    minValue_ = v;
    setValue(value_);
    // Needed even when the value stays: with value 5 and maximum 10, lowering the minimum from 0
    // to -10 moves the fraction from 0.5 to 0.75, but setValue() returns early.
    updateVisuals();
}

void Slider::setMaxValue(float v) {
    maxValue_ = v;
    setValue(value_);
    updateVisuals();
}

void Slider::setWholeNumbers(bool on) {
    wholeNumbers_ = on;
    setValue(value_);
}

float Slider::normalizedValue() const {
    if (maxValue_ == minValue_) return 0;
    return std::clamp((value_ - minValue_) / (maxValue_ - minValue_), 0.0f, 1.0f);
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue_ + (maxValue_ - minValue_) * t);
}

void Slider::updateBeforeDraw() {
    Selectable::updateBeforeDraw();
    // Content sets the value without the setter's clamping, and the fill may
    // have been moved by hand: keep both right every frame.
    value_ = clampValue(value_);
    updateVisuals();
}

void Slider::updateVisuals() {
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed =
        direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        Vec2 lo{0, 0}, hi{1, 1};
        auto* image = fill->GetComponent<Image>();
        if (image && image->imageType == ImageType::Filled) {
            image->fillAmount = t;
        } else if (reversed) {
            // At t 0.3 a reversed fill spans 0.7 to 1 and a forward one 0 to 0.3. A Filled image
            // keeps the full span and shows t by its fill amount.
            lo[axis] = 1 - t;
        } else {
            hi[axis] = t;
        }
        // The anchor setters run a layout at once, so unchanged anchors are skipped.
        if (fill->anchorMin() != lo) fill->setAnchorMin(lo);
        if (fill->anchorMax() != hi) fill->setAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        Vec2 lo{0, 0}, hi{1, 1};
        lo[axis] = hi[axis] = reversed ? 1 - t : t;
        if (handle->anchorMin() != lo) handle->setAnchorMin(lo);
        if (handle->anchorMax() != hi) handle->setAnchorMax(hi);
    }
}

void Slider::setFromPointer(const PointerEventData& e) {
    // The area the fill (or handle) moves in: the fill's parent, else the slider itself.
    RectTransform* area = nullptr;
    if (RectTransform* fill = fillRect.get()) area = fill->parentRect();
    if (!area) {
        if (RectTransform* handle = handleRect.get()) area = handle->parentRect();
    }
    if (!area) area = GetComponent<RectTransform>();
    Vec2 local;
    if (!area || !area->ScreenPointToLocalPoint(e.position, local)) return;
    const Rect r = area->rect();
    const bool vertical =
        direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reversed =
        direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const float extent = vertical ? r.height : r.width;
    if (extent <= 0) return;
    // In an area 200 wide starting at -100, a local x of 50 gives 0.75, or 0.25 when reversed.
    float t = vertical ? (local.y - r.yMin()) / extent : (local.x - r.xMin()) / extent;
    t = std::clamp(t, 0.0f, 1.0f);
    setNormalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) setFromPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (IsInteractable()) setFromPointer(e);
}

}  // namespace ew::ui
