/*
 * Shows stat points and moves unspent ones into stats. The rows read their numbers from the
 * character, while the count of unspent points is read from the Prefs store each time it is
 * needed. A click reaches upgrade, which changes the character, then the store, and then has
 * UpdatePanel redraw from both. The character comes from BasicPlayerController::pl, taken when the
 * panel is enabled and again in upgrade if the reference is empty.
 */
#include "ui/StatPanel.h"

#include "assets/AssetManager.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/services/Prefs.h"
#include "ui/GValue.h"

namespace ew {

EW_REGISTER_COMPONENT(StatPanel)

Player* StatPanel::player() const {
    return player_.get();
}

namespace {

int unspent() {
    return Prefs::global().GetIntInRange("stats", 0, 0, Player::kMaxPoints);
}

}  // namespace

void StatPanel::OnEnable() {
    player_ = BasicPlayerController::pl.get();
    UpdatePanel();
}

void StatPanel::UpdatePanel() {
    Player* p = player_.get();
    for (Transform* row : transform().children()) {
        const int* points = p ? p->stat(row->gameObject().name) : nullptr;
        if (p && !points) {
            log::warning("StatPanel \"" + gameObject().name + "\": the row \"" +
                         row->gameObject().name + "\" is not named after a stat; it shows nothing");
            continue;
        }
        ui::Text* label = row->childCount() > 0
                              ? row->GetChild(0)->gameObject().GetComponent<ui::Text>()
                              : nullptr;
        if (!label) continue;
        // Cleared even without a character, so that numbers from an earlier one do not stay on
        // show.
        label->text.clear();
        if (points) appendInt(label->text, *points);
    }
    if (ui::Text* t = remainingstats.get()) {
        t->text.clear();
        appendInt(t->text, unspent());
    }
}

void StatPanel::upgrade(std::string_view s) {
    Prefs& store = Prefs::global();
    const int left = unspent();
    if (left <= 0) return;
    if (!player_) player_ = BasicPlayerController::pl.get();
    Player* p = player_.get();
    if (!p) return;
    int* points = p->stat(s);
    if (!points) {
        log::warning("StatPanel \"" + gameObject().name + "\": \"" + std::string(s) +
                     "\" is not a stat; no point is spent");
        return;
    }
    // A point beyond what the store reads back would be lost at the next load.
    if (*points >= Player::kMaxPoints) return;
    *points += 1;
    // Both values must be stored before UpdatePanel runs, because it reads the unspent count back
    // from the store. With 3 points left and the stat at 4, the store receives 2 and 5.
    store.SetInt("stats", left - 1);
    store.SetInt(std::string(s), *points);
    UpdatePanel();
    AssetManager::playSound("upgrade", Vec3::zero(), false, 0, 1);
    p->UpdateStats();
}

}  // namespace ew
