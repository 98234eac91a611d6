/*
 * Registers three text getters that look up the player's character anew on each call, so they
 * follow a change of character without being registered again. They capture nothing from this
 * component and share only that global handle.
 */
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
    // Written into the texts' own strings: the health text changes with every blow.
    GameGUI::RegisterText(
        "hudLevel",
        [](std::string& out) {
            // Cleared before the character is looked up, so that without one the text is empty
            // instead of keeping the last level.
            out.clear();
            const Player* p = BasicPlayerController::pl.get();
            if (!p) return;
            out += "Level ";
            appendInt(out, p->level);
        },
        this);
    GameGUI::RegisterText(
        "hudHealth",
        [](std::string& out) {
            out.clear();
            const Player* p = BasicPlayerController::pl.get();
            if (!p) return;
            // Health below 0 after the killing blow reads 0.
            const int hp = std::max(0, Mathf::ToIntSaturated(std::ceil(p->HP)));
            // Rounding up makes 0.4 health read 1, so a character with health left never shows 0.
            out += "Health ";
            appendInt(out, hp);
            out += " / ";
            appendInt(out, p->maxhp);
        },
        this);
    GameGUI::RegisterText(
        "hudExperience",
        [](std::string& out) {
            out.clear();
            const Player* p = BasicPlayerController::pl.get();
            if (!p) return;
            out += "Experience ";
            appendInt(out, p->experience);
            out += " / ";
            appendInt(out, p->levelThreshold());
        },
        this);
}

}  // namespace ew
