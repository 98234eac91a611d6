/*
 * Each frame, calls the GameGUI binding of every listed key that has just gone down, in list
 * order.
 */
#include "dragon/DragonContKeys.h"

#include "platform/core/HardwareInput.h"
#include "platform/core/Register.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonContKeys)

void DragonContKeys::Update() {
    for (const DragonKey& k : keys) {
        if (HardwareInput::GetKeyDown(k.key)) GameGUI::Call(k.binding);
    }
}

}  // namespace ew
