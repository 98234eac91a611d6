#pragma once

#include <memory>
#include <string>

#include "platform/ui/PointerHandlers.h"
#include "ui/GGUI.h"

namespace ew {

/// A two-state button that alternates between two keys: the first click calls
/// the action of `key`, the second that of `key2`, the third `key` again; each
/// with one int, `vv`. When `key2` has no entry in the first frame, the button
/// registers an empty action under it, so that an action registered there later
/// (such as "drop", registered only once something is grabbed) reaches it.
class GGUI_DButton : public GGUI, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
    EW_COMPONENT(GGUI_DButton, GGUI)
  public:
    std::string key2;
    int vv = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key2", &GGUI_DButton::key2);
        f("vv", &GGUI_DButton::vv);
    }

    void Start() override;
    /// Takes the press itself, so that a parent that takes downs (a tween that
    /// plays while held) cannot take this widget's clicks.
    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData& e) override;

    /// True when the next click uses `key`.
    bool nextUsesFirstKey() const { return b; }

  protected:
    std::shared_ptr<GUIVal> val2;

  private:
    bool b = true;
};

}  // namespace ew
