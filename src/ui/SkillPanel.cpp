/*
 * Lists skill levels on the panel's child rows and spends points on them. OnEnable fetches the
 * player's skill table, Start wires the row buttons to upgrade, and UpdatePanel redraws everything
 * from the table and the stored point count. An upgrade changes the table first, then the store,
 * then redraws, so the labels show the new state.
 */
#include "ui/SkillPanel.h"

#include <string>

#include "assets/AssetManager.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/services/Prefs.h"
#include "skills/PlayerSkills.h"
#include "ui/GValue.h"

namespace ew {

EW_REGISTER_COMPONENT(SkillPanel)

PlayerSkills* SkillPanel::player() const {
    return player_.get();
}

namespace {

// The display and the spending check both read the count through here, so they work from the same
// bounded value.
int unspent() {
    return Prefs::global().GetIntInRange("skill", 0, 0, Player::kMaxPoints);
}

}  // namespace

void SkillPanel::OnEnable() {
    Player* p = BasicPlayerController::pl.get();
    // Fetched again on each showing, since the character may have changed while the panel was
    // hidden.
    player_ = p ? p->gameObject().GetComponentInChildren<PlayerSkills>(true) : nullptr;
    UpdatePanel();
}

void SkillPanel::Start() {
    for (Transform* row : transform().children()) {
        auto* button = row->gameObject().GetComponent<ui::Button>();
        if (!button) continue;
        // The lambda holds a Ref, not a raw pointer, so a destroyed button arrives in upgrade as
        // null and is turned away there. Rows added after Start get no listener.
        button->onClick.add(this, [this, b = Ref<ui::Button>(button)] { upgrade(b.get()); });
    }
}

Player* SkillPanel::owner() const {
    const PlayerSkills* table = player_.get();
    return table ? table->player.get() : nullptr;
}

void SkillPanel::UpdatePanel() {
    PlayerSkills* table = player_.get();
    const Player* character = owner();
    for (Transform* row : transform().children()) {
        const Skill* s = table ? table->find(row->gameObject().name) : nullptr;
        // A missing table is not reported: the rows then just show blank levels and disabled
        // buttons.
        if (table && !s) {
            log::warning("SkillPanel \"" + gameObject().name + "\": the row \"" +
                         row->gameObject().name +
                         "\" names no skill of the player's skill table; it shows nothing");
        }
        if (row->childCount() > 1) {
            if (auto* label = row->GetChild(1)->gameObject().GetComponent<ui::Text>()) {
                label->text.clear();
                if (s) appendInt(label->text, s->level);
            }
        }
        if (auto* button = row->gameObject().GetComponent<ui::Button>()) {
            // Unspent points play no part here, so a row can be clickable with none left; upgrade
            // then does nothing.
            button->interactable = s && character && s->level < character->level;
        }
    }
    if (ui::Text* t = remainingstats.get()) {
        t->text.clear();
        appendInt(t->text, unspent());
    }
}

void SkillPanel::upgrade(ui::Button* b) {
    const int left = unspent();
    if (left <= 0 || !b) return;
    PlayerSkills* table = player_.get();
    const Player* character = owner();
    if (!table || !character) return;
    Skill* s = table->find(b->gameObject().name);
    if (!s) {
        log::warning("SkillPanel \"" + gameObject().name + "\": the row \"" + b->gameObject().name +
                     "\" names no skill of the player's skill table; no point is spent");
        return;
    }
    // Checked again here because upgrade is public and can be called without going through the
    // button's interactable state.
    if (s->level >= character->level) return;
    s->level += 1;
    Prefs& store = Prefs::global();
    // With 3 points and a skill at level 2, the store ends up with 2 points and level 3. This must
    // precede UpdatePanel, which reads the points back from the store.
    store.SetInt("skill", left - 1);
    store.SetInt("sl" + s->name, s->level);
    UpdatePanel();
    AssetManager::playSound("skill", Vec3::zero(), false, 0, 1);
}

}  // namespace ew
