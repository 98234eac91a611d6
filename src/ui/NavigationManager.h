#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class NavigationObject;

/// The screens of the scene by key, and the screen the user is on. The table
/// is rebuilt when a scene's manager is created (it must be created before
/// anything looks a screen up: give it an early execution order).
class NavigationManager : public Component {
    EW_COMPONENT(NavigationManager, Component)
public:
    /// The screen a back action leaves.
    static Ref<NavigationObject> current;

    void Awake() override;

    /// Register `obj` under `key` (an existing entry is replaced; an empty key is ignored).
    static void Set(std::string_view key, NavigationObject* obj);
    /// The screen registered under `key`, or nullptr (also when it was destroyed).
    static NavigationObject* Get(std::string_view key);
    /// Show (activate, then Animate) or hide (deactivate, then Fade) the screen `key`.
    static void SetActive(std::string_view key, bool val);
    static void SetActive(NavigationObject* obj, bool val);
    /// Return from the current screen to its previous one; the caller makes sure both exist.
    static void Back();

    /// Every registered key (tests and the report).
    static const std::map<std::string, Ref<NavigationObject>, std::less<>>& screens() { return vals_; }

private:
    static std::map<std::string, Ref<NavigationObject>, std::less<>> vals_;
};

}  // namespace ew
