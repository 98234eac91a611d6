#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Image.h"
#include "platform/math/Color32.h"
#include "platform/math/Vec2.h"

namespace ew {

/// One corner of a UI triangle, in window pixels with the origin at the top left.
/// uv (0, 0) is the texture image's first pixel (its top left).
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Color32 color;
};

/// A run of triangles drawn with one texture (nullptr: plain white) inside an
/// optional clip rectangle (pixels; width 0 = no clipping).
struct UiDrawCommand {
    const Image* texture = nullptr;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    float clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

/// Everything the UI draws in one frame, in drawing order: the canvases first,
/// then the immediate-mode GUI pass. Filled by the UI each frame, drawn by the
/// renderer over the 3D scene. The images must live until the frame is drawn.
struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

}  // namespace ew
