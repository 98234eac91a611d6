#pragma once

#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec2.h"

namespace ew::ui {

/// How a canvas turns the window's size into its scale factor.
enum class CanvasScaleMode : std::uint8_t {
    /// Scale from the reference resolution (see ScreenMatchMode).
    ScaleWithScreenSize,
    /// One canvas unit is `constantScaleFactor` pixels whatever the window.
    ConstantPixelSize,
};

/// With ScaleWithScreenSize, which of the window's width and height the canvas follows.
enum class ScreenMatchMode : std::uint8_t {
    /// Blend between following the width (0) and the height (1) by
    /// `matchWidthOrHeight`, on a logarithmic scale.
    MatchWidthOrHeight,
    /// The smaller of the two ratios: the canvas is never smaller than the
    /// reference in either direction.
    Expand,
    /// The larger of the two ratios: never larger than the reference.
    Shrink,
};

class UiSystem;

/// A screen-space canvas: the root of a tree of UI objects drawn over the 3D
/// scene. Its rectangle is the whole window in canvas units; `scaleFactor()`
/// pixels make one canvas unit. Canvases draw in order of `sortingOrder`
/// (then of creation); a higher one is on top and gets the pointer first.
///
/// Keep canvases at the scene root: a root canvas places its own Transform
/// (at the window's pivot point, scaled to pixels). A Canvas below another
/// canvas adds nothing of its own; its objects draw with the outer canvas.
class Canvas : public Component {
    EW_COMPONENT(Canvas, Component)
  public:
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1280, 720};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// Landscape phones are wider than 16:9, so by default the canvas follows
    /// the height: the reference layout's 720 units always fit from top to
    /// bottom and wider screens get more room at the sides.
    float matchWidthOrHeight = 1;
    float constantScaleFactor = 1;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("sortingOrder", &Canvas::sortingOrder, Range{-32768, 32767});
        f("scaleMode", &Canvas::scaleMode);
        f("referenceResolution", &Canvas::referenceResolution, Range{1, 100000});
        f("screenMatchMode", &Canvas::screenMatchMode);
        f("matchWidthOrHeight", &Canvas::matchWidthOrHeight, Range{0, 1});
        f("constantScaleFactor", &Canvas::constantScaleFactor, Range{0.01, 100});
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Pixels per canvas unit now (for a nested canvas, its root canvas's).
    float scaleFactor() const;
    /// Every text under the canvas draws at its font size times this (for a nested canvas,
    /// its root canvas's): the player's larger-text setting. 0.5 to 3; 1 by default.
    float textScale() const;
    void setTextScale(float scale);
    /// The scale factor for a window of `screen` pixels under these settings.
    float scaleFactorFor(Vec2 screen) const;
    /// True when no canvas is above this one.
    bool isRootCanvas() const;
    /// The outermost enabled canvas this one belongs to (itself for a root).
    const Canvas& rootCanvas() const;

    /// Engine internal: size and place the canvas for the window (root canvases).
    void updateForScreen(int widthPixels, int heightPixels);

  private:
    UiSystem* system_ = nullptr;
    float textScale_ = 1;
};

}  // namespace ew::ui

namespace ew {
template <>
struct EnumNames<ui::CanvasScaleMode> {
    static constexpr std::string_view names[] = {"ScaleWithScreenSize", "ConstantPixelSize"};
};
template <>
struct EnumNames<ui::ScreenMatchMode> {
    static constexpr std::string_view names[] = {"MatchWidthOrHeight", "Expand", "Shrink"};
};
}  // namespace ew
