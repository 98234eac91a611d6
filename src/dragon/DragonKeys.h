#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// The keyboard of Free Flight: keys held as the dragon's virtual buttons
/// ("FlyUp", "FlyDown", "Turn") and keys that call its actions ("Fly", "Glide",
/// "Fire", "Skill_…"), so a desktop player flies without the touch buttons.
/// Key names are SDL's (see the input scripts).
class DragonKeys : public Component {
    EW_COMPONENT(DragonKeys, Component)
  public:
    /// While `key` is held, the virtual button `button` is held.
    struct KeyButton {
        EW_STRUCT()
        std::string key;
        std::string button;
        template <class F>
        static void Describe(F& f) {
            f("key", &KeyButton::key);
            f("button", &KeyButton::button);
        }
    };
    /// A press of `key` calls the binding `action`, as the touch button for it
    /// would: only while the screen `from` is shown (empty: always), and then
    /// it hides `from` and shows `to` (empty: none), the way that button's
    /// navigation does.
    struct KeyAction {
        EW_STRUCT()
        std::string key;
        std::string action;
        std::string from;
        std::string to;
        template <class F>
        static void Describe(F& f) {
            f("key", &KeyAction::key);
            f("action", &KeyAction::action);
            f("from", &KeyAction::from);
            f("to", &KeyAction::to);
        }
    };

    std::vector<KeyButton> buttons;
    std::vector<KeyAction> actions;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("buttons", &DragonKeys::buttons);
        f("actions", &DragonKeys::actions);
    }

    void Update() override;
    /// Lets go of every button its keys hold.
    void OnDisable() override;

  private:
    std::vector<const KeyAction*> pressed_;
};

}  // namespace ew
