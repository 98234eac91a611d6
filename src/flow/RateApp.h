#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

class GameObject;

/// A button that opens the game's page in the app store. With a `key`, the
/// press is remembered in the preference store, and `todisable` (an invitation
/// to rate) is hidden from the next time the button starts.
class RateApp : public Component, public ui::IPointerClickHandler {
    EW_COMPONENT(RateApp, Component)
  public:
    std::string key;
    Ref<GameObject> todisable;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key", &RateApp::key);
        f("todisable", &RateApp::todisable);
    }

    void Start() override;
    void OnPointerClick(ui::PointerEventData&) override { Click(); }
    /// What a click does.
    void Click();
};

}  // namespace ew
