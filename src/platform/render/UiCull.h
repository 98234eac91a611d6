#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/UiDrawList.h"

namespace ew {

/// The UI's triangles that would leave the screen as it is, left out before drawing: those
/// whose three corners are fully transparent, and those that can sample only fully
/// transparent texels of their image (a blend of alpha 0 keeps the pixel as it was). The
/// rest go to `indices`, under `commands` (the same runs, in the same order, empty ones
/// dropped). Returns false if a command or a triangle points past the end of the list's
/// indices or vertices (they are left out too).
bool KeepVisibleUiTriangles(const UiDrawList& list, std::vector<std::uint32_t>& indices,
                            std::vector<UiDrawCommand>& commands);

}  // namespace ew
