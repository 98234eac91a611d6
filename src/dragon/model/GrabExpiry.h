#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// On a grab effect (next to its SkillGrab): removes the effect once it has
/// carried nothing for `seconds` — a grab that found no body, or whose body its
/// spawn region took away. A grab that carries stays until "drop".
class GrabExpiry : public Component {
    EW_COMPONENT(GrabExpiry, Component)
  public:
    float seconds = 1;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("seconds", &GrabExpiry::seconds, Range{0, 3600});
    }

    void Update() override;

  private:
    float empty_ = 0;
};

}  // namespace ew
