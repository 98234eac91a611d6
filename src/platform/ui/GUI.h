#pragma once

#include "platform/core/Image.h"
#include "platform/math/Color.h"
#include "platform/ui/Rect.h"
#include "platform/ui/Sprite.h"

namespace ew::ui {

/// The immediate-mode GUI pass: calls from components' OnGUI that draw over
/// the canvases in this frame only. Rectangles are window pixels with the
/// origin at the top left and y down. Drawing goes to the current world's UI.
class GUI {
  public:
    /// Draw `texture` stretched into `pixelRect`. The texture must live until
    /// the frame is shown (after the frame's end).
    static void DrawTexture(const Rect& pixelRect, const ew::Image& texture,
                            const Color& tint = Color::white());
    /// Draw a sprite of the sprite registry stretched into `pixelRect`.
    static void DrawTexture(const Rect& pixelRect, const Sprite& sprite,
                            const Color& tint = Color::white());
};

}  // namespace ew::ui
