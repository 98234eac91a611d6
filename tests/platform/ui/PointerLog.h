#pragma once

#include <string>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew::test {

/// Takes every pointer event and notes "object:event" (with the pointer id for
/// fingers) in one list shared by all of them. Enter and exit are noted only
/// when `noteHover` is set.
class PointerLog : public Component,
                   public ui::IPointerDownHandler,
                   public ui::IPointerUpHandler,
                   public ui::IPointerClickHandler,
                   public ui::IBeginDragHandler,
                   public ui::IDragHandler,
                   public ui::IEndDragHandler,
                   public ui::IPointerEnterHandler,
                   public ui::IPointerExitHandler {
    EW_COMPONENT(PointerLog, Component)
  public:
    static std::vector<std::string>& lines();
    bool noteHover = false;

    void OnPointerDown(ui::PointerEventData& e) override { note("down", e); }
    void OnPointerUp(ui::PointerEventData& e) override { note("up", e); }
    void OnPointerClick(ui::PointerEventData& e) override { note("click", e); }
    void OnBeginDrag(ui::PointerEventData& e) override { note("begin", e); }
    void OnDrag(ui::PointerEventData& e) override { note("drag", e); }
    void OnEndDrag(ui::PointerEventData& e) override { note("end", e); }
    void OnPointerEnter(ui::PointerEventData& e) override {
        if (noteHover) note("enter", e);
    }
    void OnPointerExit(ui::PointerEventData& e) override {
        if (noteHover) note("exit", e);
    }

  private:
    void note(const char* what, const ui::PointerEventData& e);
};

/// Takes only clicks.
class ClickLog : public Component, public ui::IPointerClickHandler {
    EW_COMPONENT(ClickLog, Component)
  public:
    void OnPointerClick(ui::PointerEventData& e) override;
};

}  // namespace ew::test
