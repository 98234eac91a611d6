#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// A developer's key: each press deals `damage` to the living combatant
/// nearest to this object (or to the main camera when `fromCamera`), never to
/// the combatant it sits on; the key's object is the attacker, so on a
/// character the kills pay it experience. It does nothing unless the game runs
/// with --debug.
class DebugHitKey : public Component {
    EW_COMPONENT(DebugHitKey, Component)
public:
    std::string key = "K";
    float damage = 10;
    bool fromCamera = true;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("key", &DebugHitKey::key);
        f("damage", &DebugHitKey::damage, Range{0, 1000000});
        f("fromCamera", &DebugHitKey::fromCamera);
    }

    void Update() override;

    /// Whether debug keys work in this run (the command line's --debug).
    static bool enabled;
};

}  // namespace ew
