/*
 * Start resolves the key to a shared entry that derived widgets then read or call, and the helpers
 * turn a missing entry or action into a single logged line instead of a failure.
 */
#include "ui/GGUI.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/ui/Selectable.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(GGUI)

void GGUI::Start() {
    val = GameGUI::GetVal(key);
}

void GGUI::warnOnce(std::string_view entryKey, std::string_view problem) {
    std::string line = classInfo().name + " on \"" + gameObject().name + "\": the binding key \"" +
                       std::string(entryKey) + "\" " + std::string(problem);
    // The whole message is the set's key, so two different problems of one widget are both logged,
    // while a problem met every frame is logged once.
    if (warned_.insert(line).second) log::warning(line);
}

void GGUI::callAction(const std::shared_ptr<GUIVal>& entry, std::string_view entryKey,
                      const GValue& arg) {
    if (!entry) {
        warnOnce(entryKey, "has no entry; the click does nothing");
        return;
    }
    if (!entry->HasAction()) {
        warnOnce(entryKey, "has no action; the click does nothing");
        return;
    }
    // Hold the entry: the action may empty the registry (a scene load).
    std::shared_ptr<GUIVal> keep = entry;
    keep->Invoke({arg});
}

bool GGUI::clickable() const {
    const auto* s = GetComponent<ui::Selectable>();
    // An object without a Selectable counts as clickable.
    return !s || s->IsInteractable();
}

}  // namespace ew
