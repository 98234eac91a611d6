/*
 * Keeps a canvas listed with the UI system while it is enabled and fits a root canvas to the
 * screen. updateForScreen gets a scale from scaleFactorFor and drives the RectTransform with it,
 * while nested canvases read scale and text size from their outermost enabled canvas.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(Canvas)

void Canvas::Awake() {
    // updateForScreen does nothing without a RectTransform, so one is added when missing.
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    system_ = &world().service<UiSystem>();
    system_->addCanvas(*this);
    if (isRootCanvas()) updateForScreen(Screen::width(), Screen::height());
}

void Canvas::OnDisable() {
    if (system_) system_->removeCanvas(*this);
    if (auto* rt = GetComponent<RectTransform>()) rt->stopCanvasDriving();
}

bool Canvas::isRootCanvas() const {
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        // A disabled canvas above does not count, so this one can still be a root below it.
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled())
            return false;
    }
    return true;
}

const Canvas& Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) root = c;
    }
    return *root;
}

float Canvas::scaleFactorFor(Vec2 screen) const {
    // The floor keeps the scale above zero, since updateForScreen divides by it.
    if (scaleMode == CanvasScaleMode::ConstantPixelSize)
        return std::max(constantScaleFactor, 1e-4f);
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // At least one pixel is assumed, so a zero-sized window cannot send log2 to minus infinity.
    const float w = std::max(screen.x, 1.0f) / referenceResolution.x;
    const float h = std::max(screen.y, 1.0f) / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(w, h);
        case ScreenMatchMode::Shrink:
            return std::max(w, h);
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // A logarithmic blend: halfway between a screen twice as wide and one half
    // as tall as the reference is the reference scale, not 1.25.
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::pow(2.0f, std::log2(w) * (1 - t) + std::log2(h) * t);
}

float Canvas::textScale() const { return rootCanvas().textScale_; }

// textScale reads the root's value, so one set on a nested canvas has no effect while it stays
// nested.
void Canvas::setTextScale(float scale) { textScale_ = Mathf::Clamp(scale, 0.5f, 3.0f); }

float Canvas::scaleFactor() const {
    return rootCanvas().scaleFactorFor(
        {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())});
}

void Canvas::updateForScreen(int widthPixels, int heightPixels) {
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    Vec2 screen{static_cast<float>(widthPixels), static_cast<float>(heightPixels)};
    float s = scaleFactorFor(screen);
    Vec2 pivot = rt->pivot();
    // For a 2560x1440 window and a 1280x720 reference the scale is 2: the size becomes 1280x720
    // units and a centred pivot lands at pixel (1280, 720).
    rt->driveAsCanvas(screen / s, {screen.x * pivot.x, screen.y * pivot.y, 0}, s);
}

}  // namespace ew::ui
