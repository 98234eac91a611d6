/*
 * Fills the handles that derived controllers work from: the character at creation, the target only
 * while none is held.
 */
#include "creatures/PlayerController.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(PlayerController)

void PlayerController::Awake() {
    player = GetComponent<Player>();
}

void PlayerController::SetTarget(Player* pl) {
    if (!target) target = pl;
}

}  // namespace ew
