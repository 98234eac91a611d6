#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// One keyboard key and the binding its press calls.
struct DragonKey {
    EW_STRUCT()
    /// An SDL key name: "1", "Space".
    std::string key;
    /// The binding key called on the press: "Skill_Bite", "Fly", "drop".
    std::string binding;

    template <class F>
    static void Describe(F& f) {
        f("key", &DragonKey::key);
        f("binding", &DragonKey::binding);
    }
};

/// The desktop keys of the dragon's on-screen buttons: each press of a listed key calls
/// its binding with no values, exactly as the button would. A binding nobody registered
/// does nothing, like a button without an entry.
class DragonContKeys : public Component {
    EW_COMPONENT(DragonContKeys, Component)
  public:
    std::vector<DragonKey> keys;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("keys", &DragonContKeys::keys);
    }

    void Update() override;
};

}  // namespace ew
