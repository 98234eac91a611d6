#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew::ui {

/// Clips the graphics of this object's children (and their children) to this
/// object's rectangle, for drawing and for the pointer: a map that slides under
/// a frame. The clip is the rectangle's axis-aligned box on the screen; nested
/// masks clip to their common part.
class RectMask2D : public Component {
    EW_COMPONENT(RectMask2D, Component)
  public:
    void Awake() override;
};

}  // namespace ew::ui
