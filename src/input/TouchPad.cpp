/*
 * Turns one finger's touch into a knob position and up to two axis values. A press or drag start
 * claims the finger, makes sure the look is captured and stores the base's centre in downpos;
 * later drags are measured from that stored centre. Release, drag end and disabling all go through
 * touchEnd, which centres the knob and zeroes the axes. Pointer offsets are divided by the canvas
 * scale before they are compared with max.
 */
#include "input/TouchPad.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"

namespace ew {

EW_REGISTER_COMPONENT(TouchPad)

namespace {

/// The canvas the pad sits on: the nearest one on its object or a parent.
ui::Canvas* nearestCanvas(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        if (auto* c = t->gameObject().GetComponent<ui::Canvas>()) return c;
    }
    return nullptr;
}

void setTilt(ui::Image& knob, float degrees) {
    Transform& t = knob.transform();
    Vec3 e = t.localEulerAngles();
    e.z = degrees;
    t.setLocalEulerAngles(e);
}

}  // namespace

void TouchPad::Start() { takeLook(); }

void TouchPad::takeLook() {
    // A screen shown this frame gets its touches before its first frame runs:
    // the look is taken at whichever comes first, never from a touched pad.
    if (started_) return;
    c = nearestCanvas(gameObject());
    if (ui::Image* b = back.get()) {
        backenab = backdisab = b->color;
        // A base authored invisible stays invisible when idle.
        if (backdisab.a != 0) backdisab.a = 0.3f;
        b->color = backenab;
    }
    if (ui::Image* h = handle.get()) {
        handenab = handdisab = h->color;
        handdisab.a = 0.3f;
        h->color = handenab;
    }
    started_ = true;
}

// Used as a divisor, so a missing canvas or a scale of 0 or less counts as 1.
float TouchPad::scaleFactor() const {
    const ui::Canvas* canvas = c.get();
    const float s = canvas ? canvas->scaleFactor() : 1.0f;
    return s > 0 ? s : 1.0f;
}

Vec2 TouchPad::deflection(Vec2 pointer) const { return (pointer - downpos) / scaleFactor(); }

void TouchPad::touchStart(const ui::PointerEventData& e) {
    ui::Image* h = handle.get();
    ui::Image* b = back.get();
    if (h) h->color = handenab;
    if (b) b->color = backenab;
    if (b) {
        const Vec3 centre = b->transform().position();
        downpos = {centre.x, centre.y};
    }
    if (h) h->transform().setPosition({e.position.x, e.position.y, 0});
    // The first write is the raw offset: a touch beyond the rim reads past 1
    // until the finger moves.
    const Vec2 d = deflection(e.position);
    if (!upward) CrossInput::SetAxis(hor, d.x / max);
    if (!sideway) CrossInput::SetAxis(ver, d.y / max);
}

void TouchPad::touchEnd(bool resetTilt) {
    ui::Image* h = handle.get();
    // Before takeLook has run the saved colours hold nothing from the images, so a pad disabled
    // that early keeps its authored look. The axes are zeroed regardless.
    if (h && started_) {
        if (ui::RectTransform* rt = h->rectTransform()) rt->setAnchoredPosition({0, 0});
        h->color = handdisab;
    }
    if (ui::Image* b = back.get(); b && started_) b->color = backdisab;
    if (h && resetTilt) setTilt(*h, 0);
    if (!upward) CrossInput::SetAxis(hor, 0);
    if (!sideway) CrossInput::SetAxis(ver, 0);
}

void TouchPad::OnPointerDown(ui::PointerEventData& e) {
    if (!finger_.take(e.pointerId)) return;
    takeLook();
    touchStart(e);
}

// When the same finger has already pressed the pad, take succeeds again and the touch simply
// restarts from the current position.
void TouchPad::OnBeginDrag(ui::PointerEventData& e) {
    if (!finger_.take(e.pointerId)) return;
    takeLook();
    touchStart(e);
}

void TouchPad::OnDrag(ui::PointerEventData& e) {
    if (!finger_.holds(e.pointerId)) return;
    const Vec2 d = deflection(e.position);
    // The axes are limited to a square and the knob to a circle. With max 100 and scale 2, a
    // pointer 300 pixels right and 300 up gives d = (150, 150): both axes read 1, while the knob
    // stops at about (70.7, 70.7).
    const float ax = std::clamp(d.x, -max, max);
    const float ay = std::clamp(d.y, -max, max);
    Vec2 p = d;
    if (d.magnitude() > max) {
        const float theta = std::atan2(d.y, d.x);
        p = Vec2{std::cos(theta), std::sin(theta)} * max;
    }
    if (sideway) p.y = 0;
    if (upward) p.x = 0;
    if (ui::Image* h = handle.get()) {
        if (ui::RectTransform* rt = h->rectTransform()) rt->setAnchoredPosition(p);
        // With max 100, a knob fully to the right is tilted by -50 degrees.
        if (rotate) setTilt(*h, -0.5f * p.x);
    }
    if (!upward) CrossInput::SetAxis(hor, ax / max);
    if (!sideway) CrossInput::SetAxis(ver, ay / max);
}

// Pointer up and drag end can both arrive for one touch. Whichever comes first frees the finger,
// and the other then fails the holds check and does nothing.
void TouchPad::OnPointerUp(ui::PointerEventData& e) {
    if (!finger_.holds(e.pointerId)) return;
    finger_.release();
    touchEnd(true);
}

void TouchPad::OnEndDrag(ui::PointerEventData& e) {
    if (!finger_.holds(e.pointerId)) return;
    finger_.release();
    touchEnd(true);
}

// Frees the finger without asking which one holds it, so a pointer up that arrives after hiding
// has nothing left to end.
void TouchPad::OnDisable() {
    finger_.release();
    touchEnd(false);
}

}  // namespace ew
