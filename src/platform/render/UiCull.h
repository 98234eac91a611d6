#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/UiDrawList.h"

namespace ew {

/// A run of UI triangles to draw; `plain` ones sample nothing but opaque white texels (or no
/// image), so their vertex colour alone gives the same pixels without the texture's cost.
struct UiRun {
    UiDrawCommand command;
    bool plain = false;
};

/// Plain runs smaller than this many pixels stay with the textured triangles around them:
/// another draw call costs more than the sampling it saves.
constexpr float kPlainRunPixels = 4096;

/// The UI's triangles that would leave the screen as it is, left out before drawing: those
/// whose three corners are fully transparent, and those that can sample only fully
/// transparent texels of their image (a blend of alpha 0 keeps the pixel as it was). The
/// rest go to `indices`, under `runs`: each command's triangles in their order, split where
/// they go from plain to textured and back. Returns false if a command or a triangle points
/// past the end of the list's indices or vertices (they are left out too).
bool KeepVisibleUiTriangles(const UiDrawList& list, std::vector<std::uint32_t>& indices,
                            std::vector<UiRun>& runs);

}  // namespace ew
