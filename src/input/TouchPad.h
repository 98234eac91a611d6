#pragma once

#include "input/CrossInput.h"
#include "input/PointerOwner.h"
#include "platform/core/Handle.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// The virtual joystick: a base image and a knob. A touch makes the knob jump
/// under the finger; dragging moves it within a circle of `max` canvas units
/// around the base and writes the deflection into two fixed axes, each limited
/// to [-1, 1] separately (a diagonal drag gives 1 on both). Letting go, or
/// hiding the pad, puts the knob back and both axes to 0.
///
/// Put it on an object whose graphic catches the touch (usually the base);
/// `back` and `handle` must both be set. The pad follows the finger that
/// touched it first; other fingers pass over it without effect.
class TouchPad : public Component,
                 public ui::IPointerDownHandler,
                 public ui::IPointerUpHandler,
                 public ui::IBeginDragHandler,
                 public ui::IDragHandler,
                 public ui::IEndDragHandler {
    EW_COMPONENT(TouchPad, Component)
public:
    /// The base; its position is the pad's centre.
    Ref<ui::Image> back;
    /// The knob, anchored at the base's centre.
    Ref<ui::Image> handle;
    /// Knob travel radius and full-deflection distance, canvas units.
    float max = 100;
    /// Horizontal only: the vertical axis is never written, the knob stays on the horizontal line.
    bool sideway = false;
    /// Vertical only: the horizontal axis is never written, the knob stays on the vertical line.
    bool upward = false;
    /// Tilt the knob with its horizontal deflection.
    bool rotate = false;
    Axis hor = Axis::Horizontal;
    Axis ver = Axis::Vertical;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("back", &TouchPad::back);
        f("handle", &TouchPad::handle);
        f("max", &TouchPad::max, Range{1, 10000});
        f("sideway", &TouchPad::sideway);
        f("upward", &TouchPad::upward);
        f("rotate", &TouchPad::rotate);
        f("hor", &TouchPad::hor);
        f("ver", &TouchPad::ver);
    }

    /// Finds the canvas and takes the idle and touched colours from the images as authored.
    void Start() override;
    /// Releases the axes (the knob keeps its tilt).
    void OnDisable() override;

    void OnPointerDown(ui::PointerEventData& e) override;
    void OnPointerUp(ui::PointerEventData& e) override;
    void OnBeginDrag(ui::PointerEventData& e) override;
    void OnDrag(ui::PointerEventData& e) override;
    void OnEndDrag(ui::PointerEventData& e) override;

private:
    /// The canvas and the idle and touched colours, once.
    void takeLook();
    void touchStart(const ui::PointerEventData& e);
    void touchEnd(bool resetTilt);
    /// Pointer offset from the centre at the start of the touch, in canvas units.
    Vec2 deflection(Vec2 pointer) const;
    float scaleFactor() const;

    Ref<ui::Canvas> c;
    Color backenab, backdisab, handenab, handdisab;
    Vec2 downpos;
    PointerOwner finger_;
    bool started_ = false;
};

}  // namespace ew
