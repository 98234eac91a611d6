#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// Shows the localized entry `Key` on the text, image or raw image of its object, when
/// the object first becomes active and again whenever the language changes.
///   {"type": "XLocalize"}                    a text whose own text is the key
///   {"type": "XLocalize", "Key": "Level", "Ek": ":"}
///   {"type": "XLocalize", "Key": "flag"}     an image: sprite "FilePath" + entry
/// `Ek` is joined after the localized text, or before it in Arabic.
class XLocalize : public Component {
    EW_COMPONENT(XLocalize, Component)
  public:
    /// The entry to show; for a text, empty means the text it was authored with.
    std::string Key;
    /// A fixed text joined to the localized one.
    std::string Ek;
    /// For images: the resource folder last read from the entry "FilePath".
    std::string filePath;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("Key", &XLocalize::Key);
        f("Ek", &XLocalize::Ek);
    }

    void Awake() override;
    /// Localize the widget on this object now.
    void LoadKey();

  private:
    // The text as authored: the key when `Key` is empty, and what is shown when the
    // language has no entry. Kept, because after the first localization the widget
    // holds a translation, not the key.
    std::string authored_;
    bool haveAuthored_ = false;
    bool warnedSprite_ = false;
};

}  // namespace ew
