#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/math/Vec2.h"

namespace ew::ui {

/// What a pointer handler is told. Positions are screen points: pixels with
/// the origin at the bottom left and y up, like the world positions of UI
/// objects on a screen canvas (window pixels of the devices are turned over).
/// One pointer is the mouse (id -1) or one finger (its id); each has its own
/// data, so two fingers on two widgets act independently.
///
/// Handlers get it by reference for the length of the call; keep copies of
/// values, not the reference.
struct PointerEventData {
    int pointerId = -1;
    /// Where the pointer is now.
    Vec2 position;
    /// The movement since the pointer's previous event.
    Vec2 delta;
    /// Where it went down.
    Vec2 pressPosition;
    /// The topmost raycast target under the pointer now (or none).
    Ref<GameObject> pointerCurrentRaycast;
    /// The raycast target it went down on.
    Ref<GameObject> rawPointerPress;
    /// The object that took the down (the first from the hit upwards with a
    /// down or, failing that, a click handler); up and click go there.
    Ref<GameObject> pointerPress;
    /// The object that receives the drag (the first from the hit upwards with a drag handler).
    Ref<GameObject> pointerDrag;
    /// The innermost object the pointer is over (enter and exit).
    Ref<GameObject> pointerEnter;
    /// True between the drag's start and its end.
    bool dragging = false;
    /// True while a release may still count as a click.
    bool eligibleForClick = false;
    /// True while the pointer is down.
    bool pressed = false;
};

}  // namespace ew::ui
