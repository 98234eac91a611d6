#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

namespace ui {
class Text;
}

/// The HUD's help line for a new player: a Text on this object or a child. It names the on-screen controls
/// (`touchText`), on a machine with a keyboard also the keys (`keysText`, a line of
/// its own), and with --debug the developers' keys (`debugText`); each is a key of the
/// language files, shown in the player's language. The line stays for the first
/// `showFor` seconds of game time it has been on screen in this scene, then fades out
/// over `fadeTime` and stays gone for the rest of the session: hiding and showing its
/// screen (landing, a closed panel, a retry) does not bring it back. The fade runs through a
/// CanvasGroup on this object, so a backing panel here fades with the text; with the text on a
/// child, this object's rectangle is fitted round it (keeping the child's inset), at most
/// `maxWidth` wide.
class HelpLine : public Component {
    EW_COMPONENT(HelpLine, Component)
  public:
    std::string touchText;
    std::string keysText;
    std::string debugText;
    float showFor = 60;
    float fadeTime = 2;
    float maxWidth = 640;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("touchText", &HelpLine::touchText);
        f("keysText", &HelpLine::keysText);
        f("debugText", &HelpLine::debugText);
        f("showFor", &HelpLine::showFor, Range{0, 86400});
        f("fadeTime", &HelpLine::fadeTime, Range{0.01f, 600});
        f("maxWidth", &HelpLine::maxWidth, Range{20, 10000});
    }

    void OnEnable() override;
    void Start() override;
    void Update() override;

    /// How much of the line shows after `seconds` of game time on screen: 1 up to
    /// `showFor`, then a smooth fade to 0 over `fadeTime`.
    float visibility(float seconds) const;
    /// Game time this line (of this scene) has been on screen in this session.
    float seenSeconds();

    /// Whether the device has a keyboard worth naming (desktops; not phones).
    static bool keyboard;
    /// Forget every help line seen (a new session; tests).
    static void ForgetSeen();

  private:
    void compose(ui::Text& text);
    void fit(ui::Text& text);
    void apply();
    float& clock();
    float* seen_ = nullptr;
    int generation_ = 0;
    std::string language_;
    bool started_ = false;
    bool composed_ = false;
    bool debug_ = false;
};

}  // namespace ew
