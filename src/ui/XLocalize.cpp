/*
 * Puts a localized entry on the widget beside it. LoadKey runs from Awake and again from
 * XLocalization::setLanguage, which knows the object because the lookup made here registers it. A
 * Text is handled first, then an Image, then a RawImage, and only the first one found is changed.
 */
#include "ui/XLocalize.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "ui/XLocalization.h"

namespace ew {

EW_REGISTER_COMPONENT(XLocalize)

void XLocalize::Awake() { LoadKey(); }

void XLocalize::LoadKey() {
    GameObject& object = gameObject();
    if (auto* text = GetComponent<ui::Text>()) {
        // Saved on the first run only, since a later run would find a translation in the widget
        // and take it for the key.
        if (!haveAuthored_) {
            authored_ = text->text;
            haveAuthored_ = true;
        }
        const std::optional<std::string> value =
            XLocalization::Get(object, Key.empty() ? std::string_view(authored_) : std::string_view(Key));
        if (!value) {
            text->text = authored_;
            return;
        }
        // The shown language decides the order (a player may pick Arabic on any device).
        text->text = XLocalization::language() == "Arabic" ? Ek + *value : *value + Ek;
        return;
    }

    auto* image = GetComponent<ui::Image>();
    auto* raw = image ? nullptr : GetComponent<ui::RawImage>();
    if (!image && !raw) return;
    const std::optional<std::string> path = XLocalization::ResourcePath(object, Key, &filePath);
    if (!path) return;  // warned; the picture stays as it was
    // A sprite is set as part of the test, while a raw image is only looked up here and gets its
    // texture on the next line.
    const bool found = image ? image->setSprite(*path) : static_cast<bool>(XLocalization::FindTexture(*path));
    if (raw && found) raw->texture = XLocalization::FindTexture(*path);
    // Warns once per component, even if later languages lack the picture too.
    if (!found && !warnedSprite_) {
        warnedSprite_ = true;
        log::warning("[Localization] \"" + object.name + "\": no " + (image ? "sprite" : "texture") + " \"" +
                     *path + "\" for the key " + Key + "; the picture stays as it was");
    }
}

}  // namespace ew
