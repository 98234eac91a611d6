/*
 * Turns a click into a change of one stored setting. Clicks pass the Selectable check before
 * reaching press, which reads the stored value, works out the next and hands it to PlayerSettings;
 * Update reads the setting afresh, so a switch's colour also follows changes made elsewhere.
 */
#include "ui/SettingButton.h"

#include "assets/AssetManager.h"
#include "flow/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/ui/Selectable.h"

namespace ew {

EW_REGISTER_COMPONENT(SettingButton)

void SettingButton::Awake() {
    if (!PlayerSettings::find(key))
        log::error("SettingButton on \"" + gameObject().name + "\": no setting \"" + key + "\"");
    // Stepping buttons leave im_ empty, which is how Update knows not to recolour them.
    if (delta == 0) im_ = GetComponent<ui::Image>();
}

void SettingButton::Update() {
    const PlayerSettings::Setting* s = PlayerSettings::find(key);
    ui::Image* image = im_.get();
    if (!s || !image) return;
    image->color = PlayerSettings::value(*s) != 0 ? cselected : cnormal;
}

void SettingButton::OnPointerClick(ui::PointerEventData&) {
    const auto* s = GetComponent<ui::Selectable>();
    if (s && !s->IsInteractable()) return;
    press();
}

void SettingButton::press() {
    const PlayerSettings::Setting* s = PlayerSettings::find(key);
    if (!s) return;
    const int now = PlayerSettings::value(*s);
    // With delta -10, 80 becomes 70; with delta 0, any nonzero value becomes 0 and 0 becomes 1.
    const int next = delta == 0 ? (now != 0 ? 0 : 1) : now + delta;
    AssetManager::playSound("Click", Vec3::zero(), false, 0, 1);
    PlayerSettings::set(*s, next);
}

}  // namespace ew
