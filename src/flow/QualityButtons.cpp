/*
 * Wires a click handler to the buttons found at Start and keeps exactly the chosen one unclickable
 * through curr. Start marks the button whose level matches the quality setting; a click moves that
 * mark, applies the new level and saves it. Both paths get the level from levelOf.
 */
#include "flow/QualityButtons.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/render/QualitySettings.h"
#include "platform/services/Prefs.h"
#include "platform/ui/Button.h"
#include "ui/NGotoObject.h"

namespace ew {

EW_REGISTER_COMPONENT(QualityButtons)

namespace {

// Walks depth first. An inactive child is skipped with its whole subtree, so its buttons are not
// wired.
void collectButtons(GameObject& o, std::vector<ui::Button*>& out) {
    if (auto* b = o.GetComponent<ui::Button>()) out.push_back(b);
    for (Transform* child : o.transform().children()) {
        if (child->gameObject().activeSelf()) collectButtons(child->gameObject(), out);
    }
}

}  // namespace

// The index is the place under the button's own parent, not in the collected list. With qualitys
// {0, 2, 5}, the child at index 2 selects level 5.
int QualityButtons::levelOf(GameObject& g) const {
    const int index = g.transform().GetSiblingIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= qualitys.size()) {
        // A missing entry would read past the list; the button then chooses nothing.
        log::error("QualityButtons on \"" + gameObject().name + "\": no quality level for \"" +
                   g.name + "\" at position " + std::to_string(index) + " (qualitys has " +
                   std::to_string(qualitys.size()) + ")");
        return -1;
    }
    return qualitys[static_cast<std::size_t>(index)];
}

void QualityButtons::Start() {
    std::vector<ui::Button*> buttons;
    collectButtons(gameObject(), buttons);
    const int inForce = QualitySettings::GetQualityLevel();
    for (ui::Button* b : buttons) {
        GameObject& g = b->gameObject();
        if (!g.GetComponent<OnClickEvent>()) {
            g.AddComponent<OnClickEvent>()->sendit.add(
                this, [this](GameObject* clicked) { QualityButtons_sendit(clicked); });
        }
        if (levelOf(g) == inForce) {
            b->interactable = false;
            curr = b;
        }
    }
}

void QualityButtons::QualityButtons_sendit(GameObject* g) {
    if (!g) return;
    const int q = levelOf(*g);
    // Without a level nothing changes: the old button stays marked and nothing is saved.
    if (q < 0) return;
    // The old button is freed before the new one is locked, so if both are the same button it ends
    // up locked.
    if (ui::Button* old = curr.get()) old->interactable = true;
    curr = g->GetComponent<ui::Button>();
    if (ui::Button* b = curr.get()) b->interactable = false;
    QualitySettings::SetQualityLevel(q);
    Prefs::global().SetInt("quality", q);
    Prefs::global().Save();
}

}  // namespace ew
