#pragma once

#include <string>

#include "platform/core/Image.h"
#include "platform/math/Vec4.h"
#include "platform/ui/Rect.h"

namespace ew::ui {

/// A named picture in the UI atlas, made by the sprite registry. Sprites live
/// for the whole run, so components may keep plain pointers to them.
struct Sprite {
    std::string name;
    /// Size of the picture in pixels; its natural size in canvas units.
    int width = 0;
    int height = 0;
    /// Borders for nine-slice drawing, in pixels: left, bottom, right, top
    /// (x, y, z, w). Zero: the sprite only stretches.
    Vec4 border;
    /// The atlas picture this sprite was pinned as.
    int atlasPin = -1;

    /// The texture to draw with (the atlas).
    const ew::Image* texture() const;
    /// Where the sprite lies in the texture, in uv (y down, like the image rows).
    Rect uvRect() const;
    bool hasBorder() const { return border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0; }
};

}  // namespace ew::ui
