#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Image.h"
#include "platform/math/Vec4.h"
#include "platform/ui/Sprite.h"

namespace ew::ui {

/// Every sprite of the UI by name. The built-in sprites are drawn by code the
/// first time the registry is used:
///   "panel", "panel_small"   filled rounded squares for nine-slice panels
///   "frame"                  the outline of a rounded square (nine-slice)
///   "circle", "ring"         a disc and a circle outline
///   "flame", "claw", "fangs", "grab", "wings", "camera", "pause", "heart", "arrow"
///                            the HUD icons, 128 pixels square
///   "play", "gear", "star", "power", "back", "close"
///                            the menus' icons, the same size
/// Game code may add more (a map picture, a marker). Names are exact and
/// case-sensitive; a name is registered once. Main thread only.
class SpriteRegistry {
  public:
    /// The sprite of that name, or nullptr.
    static const Sprite* find(std::string_view name);
    /// Register `pixels` under `name` (borders in pixels: left, bottom, right,
    /// top). A name already taken keeps its sprite (logged) and that one is returned.
    static const Sprite& add(std::string name, const ew::Image& pixels, Vec4 border = {});
    /// Every registered name, in registration order (for messages).
    static std::vector<std::string> names();
};

}  // namespace ew::ui
