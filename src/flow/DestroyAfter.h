#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// Removes its object `seconds` of game time after the object's first frame:
/// one-off effects such as the level-up burst, which nothing else cleans up.
class DestroyAfter : public Component {
    EW_COMPONENT(DestroyAfter, Component)
  public:
    float seconds = 2;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("seconds", &DestroyAfter::seconds, Range{0, 1000000});
    }

    void Start() override;
};

}  // namespace ew
