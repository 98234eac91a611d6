/*
 * Polls one key every frame and passes its press to the UI action; an empty key or binding turns
 * it off.
 */
#include "input/BindingKey.h"

#include "platform/core/HardwareInput.h"
#include "platform/core/Register.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(BindingKey)

void BindingKey::Update() {
    if (key.empty() || binding.empty() || !HardwareInput::GetKeyDown(key)) return;
    GameGUI::Call(binding);
}

}  // namespace ew
