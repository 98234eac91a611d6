#pragma once

#include "platform/ui/PointerEventData.h"

// The pointer events a component can take. A component derives from the
// interfaces it wants (next to Component); the UI finds them with
// dynamic_cast. Each event goes to one object and there to every enabled
// component on it that handles it, in component order.

namespace ew::ui {

/// A pointer went down over this object (or a child that does not take downs).
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};

/// The pointer that went down on this object was released (anywhere).
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};

/// The pointer went down and was released over this object.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};

/// The pointer moved past the drag threshold after going down on this object.
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};

/// The dragging pointer moved (also once right after the drag began).
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};

/// The dragging pointer was released.
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

/// The pointer came over this object or one of its children.
class IPointerEnterHandler {
  public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};

/// The pointer left this object and its children (or, for a finger, was lifted).
class IPointerExitHandler {
  public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};

}  // namespace ew::ui
