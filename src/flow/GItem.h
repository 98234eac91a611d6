#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// Marks a character template as an entry of the character catalogue (GPref):
/// its scene object is what the game manager spawns. The texts and the speed
/// describe the character for a selection screen; no game rule reads them.
class GItem : public Component {
    EW_COMPONENT(GItem, Component)
  public:
    std::string ia;
    std::string desc;
    std::string special;
    float speed = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("ia", &GItem::ia);
        f("desc", &GItem::desc);
        f("special", &GItem::special);
        f("speed", &GItem::speed);
    }
};

}  // namespace ew
