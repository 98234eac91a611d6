#pragma once

#include <string>

#include "platform/math/Color.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"

namespace ew {

/// A button of the language setting: a click switches the game to `language` at once
/// (every localized text shows it) and stores the choice in the preference key "lang",
/// saved at once, so the next start uses it too. The image on its object shows
/// `cselected` while its language is the one in use and `cnormal` otherwise.
///   {"type": "LanguageButton", "language": "German"}
/// `language` is a name as the system gives them (English, German, French, Spanish,
/// Portuguese, Russian…); an unknown one is warned about and the button does nothing.
class LanguageButton : public Component, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
    EW_COMPONENT(LanguageButton, Component)
  public:
    std::string language = "English";
    Color cselected{1.0f, 0.78f, 0.3f, 1};
    Color cnormal = Color::white();

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("language", &LanguageButton::language);
        f("cselected", &LanguageButton::cselected);
        f("cnormal", &LanguageButton::cnormal);
    }

    void Awake() override;
    void Update() override;
    /// Takes the press itself, so a parent that takes downs cannot take its clicks.
    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData& e) override;

  private:
    Ref<ui::Image> im_;
};

}  // namespace ew
