#include "creatures/BasicPlayerController.h"

#include "flow/PlayerSettings.h"
#include "input/CrossInput.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(BasicPlayerController)

Ref<Player> BasicPlayerController::pl;

namespace {
constexpr float kAttractionPeriod = 1;  // seconds of game time
}  // namespace

void BasicPlayerController::Awake() {
    PlayerController::Awake();
    Player* character = player.get();
    if (!character) {
        log::error("BasicPlayerController on \"" + gameObject().name +
                   "\" needs a Player on its object; nobody is the human player");
        return;
    }
    character->RegisterEvents();
    pl = character;
    StartCoroutine(attrackt());
}

void BasicPlayerController::Update() {
    Player* character = player.get();
    if (!character) return;
    character->v = CrossInput::GetAxis(Axis::Vertical);
    // The player's settings act here, so keys, pad and the touch pitch pad all obey them.
    character->h = CrossInput::GetAxis(Axis::Horizontal) * PlayerSettings::lookScale();
    character->p = PlayerSettings::pitchInput(CrossInput::GetAxis(Axis::Pitch));
}

Routine BasicPlayerController::attrackt() {
    // One looping sequence rather than one per second: the same rhythm, no allocation.
    for (;;) {
        co_await WaitForSeconds{kAttractionPeriod};
        if (Player* character = player.get()) character->AttracktEnemy();
    }
}

}  // namespace ew
