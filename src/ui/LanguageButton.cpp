/*
 * Ties one language name to a clickable image. Awake checks the name and loads the texts, Update
 * colours the image, and a click changes the running language before it writes the preference.
 */
#include "ui/LanguageButton.h"

#include "assets/AssetManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/services/Prefs.h"
#include "platform/services/SystemLanguage.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "ui/XLocalization.h"

namespace ew {

EW_REGISTER_COMPONENT(LanguageButton)

void LanguageButton::Awake() {
    if (!languageFromName(language))
        log::warning("LanguageButton on \"" + gameObject().name + "\": unknown language \"" + language +
                     "\"; the button does nothing. The names are " + languageNames());
    im_ = GetComponent<ui::Image>();
    // The highlight needs to know which language is shown.
    XLocalization::Load();
}

void LanguageButton::Update() {
    // Compared anew each frame, so the highlight also leaves this button when the language is
    // changed elsewhere.
    if (ui::Image* image = im_.get()) image->color = XLocalization::language() == language ? cselected : cnormal;
}

void LanguageButton::OnPointerClick(ui::PointerEventData&) {
    // The Selectable is optional: without one, the click counts.
    const auto* s = GetComponent<ui::Selectable>();
    if (!languageFromName(language) || (s && !s->IsInteractable())) return;
    AssetManager::playSound("Click", Vec3::zero(), false, 0, 1);
    XLocalization::setLanguage(language);
    Prefs& store = Prefs::global();
    store.SetString(XLocalization::kPrefKey, language);
    store.Save();
}

}  // namespace ew
