/*
 * Keeps a text in step with one setting by polling it each frame and rewriting the string only
 * when the value, or the language of an on/off word, has changed.
 */
#include "ui/SettingValue.h"

#include "flow/PlayerSettings.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "ui/XLocalization.h"

namespace ew {

EW_REGISTER_COMPONENT(SettingValue)

void SettingValue::Awake() {
    text_ = GetComponent<ui::Text>();
    if (!PlayerSettings::find(key))
        log::error("SettingValue on \"" + gameObject().name + "\": no setting \"" + key + "\"");
    if (!text_.get()) log::error("SettingValue on \"" + gameObject().name + "\" needs a Text");
}

void SettingValue::Update() {
    const PlayerSettings::Setting* s = PlayerSettings::find(key);
    ui::Text* t = text_.get();
    if (!s || !t) return;
    const int v = PlayerSettings::value(*s);
    // The kind of display comes from the setting's range: exactly 0 to 1 is a switch, anything
    // else a percentage.
    const bool onOff = s->lo == 0 && s->hi == 1;
    // Percentages hold no translated word, so a language change alone does not rewrite them.
    if (v == shown_ && (!onOff || language_ == XLocalization::language())) return;
    shown_ = v;
    if (onOff) {
        language_ = XLocalization::language();
        t->text = XLocalization::Get(v != 0 ? "On" : "Off");
    } else {
        t->text = std::to_string(v) + " %";
    }
}

}  // namespace ew
