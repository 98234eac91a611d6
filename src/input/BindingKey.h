#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// A desktop keyboard shortcut for an on-screen button: each press of `key`
/// (an SDL key name: "C", "Space", "1" …) calls the UI action `binding`, the
/// same one the button's widget calls. Nothing happens while the binding has
/// no entry.
class BindingKey : public Component {
    EW_COMPONENT(BindingKey, Component)
public:
    std::string key;
    std::string binding;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key", &BindingKey::key);
        f("binding", &BindingKey::binding);
    }

    void Update() override;
};

}  // namespace ew
