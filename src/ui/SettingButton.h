#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// A button of one of the player's settings (see PlayerSettings): a click adds `delta` to the
/// setting stored under `key` (held to its range), or with `delta` 0 switches a 0/1 setting;
/// the change is saved and applied at once.
///   {"type": "SettingButton", "key": "sfxVolume", "delta": -10}
///   {"type": "SettingButton", "key": "invertPitch"}
/// A switch's image shows `cselected` while the setting is on and `cnormal` while off. An
/// unknown key is an error and the button does nothing.
class SettingButton : public Component, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
    EW_COMPONENT(SettingButton, Component)
  public:
    std::string key;
    int delta = 0;
    Color cselected{0.91f, 0.47f, 0.23f, 1};
    Color cnormal{1, 1, 1, 0.15f};

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key", &SettingButton::key);
        f("delta", &SettingButton::delta, Range{-1000, 1000});
        f("cselected", &SettingButton::cselected);
        f("cnormal", &SettingButton::cnormal);
    }

    void Awake() override;
    void Update() override;
    /// Takes the press itself, so a parent that takes downs cannot take its clicks.
    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData& e) override;
    /// What a click does, without the pointer.
    void press();

  private:
    Ref<ui::Image> im_;
};

}  // namespace ew
