#include "creatures/PlayerHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "creatures/BasicPlayerController.h"
#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(PlayerHud)

void PlayerHud::Awake() {
    GameGUI::Register(
        "hudLevel",
        [] {
            const Player* p = BasicPlayerController::pl.get();
            return p ? GValue("Level " + std::to_string(p->level)) : GValue();
        },
        this);
    GameGUI::Register(
        "hudHealth",
        [] {
            const Player* p = BasicPlayerController::pl.get();
            if (!p) return GValue();
            // Health below 0 after the killing blow reads 0.
            const int hp = std::max(0, Mathf::ToIntSaturated(std::ceil(p->HP)));
            return GValue("Health " + std::to_string(hp) + " / " + std::to_string(p->maxhp));
        },
        this);
    GameGUI::Register(
        "hudExperience",
        [] {
            const Player* p = BasicPlayerController::pl.get();
            if (!p) return GValue();
            return GValue("Experience " + std::to_string(p->experience) + " / " +
                          std::to_string(p->levelThreshold()));
        },
        this);
}

}  // namespace ew
