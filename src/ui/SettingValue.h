#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Text.h"

namespace ew {

/// Shows one of the player's settings (see PlayerSettings) on the text of its object: a
/// percentage ("80 %") for a range, the localized "On" or "Off" for a 0/1 setting. It follows
/// changes and the language.
///   {"type": "SettingValue", "key": "musicVolume"}
class SettingValue : public Component {
    EW_COMPONENT(SettingValue, Component)
  public:
    std::string key;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key", &SettingValue::key);
    }

    void Awake() override;
    void Update() override;

  private:
    Ref<ui::Text> text_;
    int shown_ = -1;
    std::string language_;
};

}  // namespace ew
