#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Image.h"

namespace ew::ui {

/// The UI's pictures, drawn by code: white shapes with soft (anti-aliased)
/// edges in the alpha channel, to be tinted by the UI. Used by the sprite
/// registry for its built-in sprites; callable for custom sizes.
class SpriteArt {
  public:
    /// A filled rounded square `size` pixels wide with corners of `radius` pixels.
    static ew::Image roundedPanel(int size, float radius);
    /// The outline of a rounded square, `thickness` pixels wide.
    static ew::Image roundedFrame(int size, float radius, float thickness);
    /// A filled disc touching the picture's edges.
    static ew::Image circle(int size);
    /// A circle outline `thickness` pixels wide.
    static ew::Image ring(int size, float thickness);
    /// One of the HUD icons (see iconNames()), `size` pixels square; an empty
    /// image for an unknown name.
    static ew::Image icon(std::string_view name, int size);
    /// "flame", "claw", "fangs", "grab", "wings", "camera", "pause", "heart", "arrow", and
    /// for the menus "play", "gear", "star", "power", "back", "close".
    static const std::vector<std::string>& iconNames();
};

}  // namespace ew::ui
