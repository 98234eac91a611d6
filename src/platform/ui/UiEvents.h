#pragma once

#include <map>
#include <vector>

#include "platform/core/PointerInput.h"
#include "platform/ui/PointerEventData.h"

namespace ew::ui {

class UiSystem;

/// Routes the devices' pointer samples to the UI's pointer handlers (see
/// PointerHandlers.h). Part of the UI service; runs in the events phase.
///
///  - Down: to the topmost raycast target under the pointer, and from there up
///    its parents to the first object that takes downs. That object (or, if
///    none takes downs, the first up the chain that takes clicks) is pressed.
///  - Up: to the pressed object, wherever the pointer is released.
///  - Click: to the pressed object, when the pointer is released over it (the
///    first click taker up from the release point is the pressed object).
///  - Drag: the first object up from the hit that takes drags receives it once
///    the pointer has moved `dragThreshold` pixels or more from where it went
///    down: begin drag, then a drag for that move and every later one, then end
///    drag on release. If the dragged object is not the pressed one, the pressed
///    one gets its up at the drag's start and no click.
///  - Enter and exit: as the pointer comes over an object or one of its
///    children and leaves them; a finger leaves everything when lifted.
/// Every pointer id has its own state: the mouse (-1) and each finger.
class UiEvents {
  public:
    explicit UiEvents(UiSystem& ui) : ui_(ui) {}

    /// How far (pixels) a pressed pointer moves before it drags: 10, about a
    /// fingertip's wobble on a phone.
    float dragThreshold = 10;

    /// Handle samples in order (window pixels, origin top left).
    void process(const std::vector<PointerSample>& samples);
    /// The state of a pointer the UI has seen and not forgotten, or nullptr.
    const PointerEventData* pointer(int id) const;
    /// Forget every pointer without sending anything (a scene is replaced).
    void reset() { pointers_.clear(); }

  private:
    struct Pointer {
        PointerEventData data;
        std::vector<Ref<GameObject>> hovered;  // innermost first
    };

    void down(Pointer& p, Vec2 at);
    void move(Pointer& p, Vec2 at);
    void up(Pointer& p, Vec2 at);
    void setPosition(Pointer& p, Vec2 screenPoint);
    void updateHover(Pointer& p, GameObject* over);
    GameObject* hitAt(Vec2 screenPoint);

    UiSystem& ui_;
    std::map<int, Pointer> pointers_;
};

}  // namespace ew::ui
