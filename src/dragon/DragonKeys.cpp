#include "dragon/DragonKeys.h"

#include "input/CrossInput.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Register.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonKeys)

namespace {

bool shown(const std::string& key) {
    const NavigationObject* screen = NavigationManager::Get(key);
    return screen && screen->gameObject().activeInHierarchy();
}

}  // namespace

void DragonKeys::Update() {
    for (const KeyButton& b : buttons) {
        if (HardwareInput::GetKeyDown(b.key)) CrossInput::SetButtonDown(b.button);
        if (HardwareInput::GetKeyUp(b.key)) CrossInput::SetButtonUp(b.button);
    }
    // Decide every press before acting on any: "Space" takes off from the
    // ground screen and lands from the flight screen, and the first must not
    // make the second one's screen current in the same frame.
    pressed_.clear();
    for (const KeyAction& a : actions) {
        if (HardwareInput::GetKeyDown(a.key) && (a.from.empty() || shown(a.from))) {
            pressed_.push_back(&a);
        }
    }
    for (const KeyAction* a : pressed_) {
        if (!a->to.empty()) {
            NavigationManager::SetActive(a->from, false);
            NavigationManager::SetActive(a->to, true);
        }
        GameGUI::Call(a->action);
    }
}

void DragonKeys::OnDisable() {
    for (const KeyButton& b : buttons) {
        if (CrossInput::GetButton(b.button)) CrossInput::SetButtonUp(b.button);
    }
}

}  // namespace ew
