#pragma once

#include <vector>

#include "flow/GItem.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

/// The character catalogue of a play scene: entry i is the template of
/// character number i, and the store int "player" holds the chosen number.
class GPref : public Component {
    EW_COMPONENT(GPref, Component)
  public:
    std::vector<Ref<GItem>> players;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("players", &GPref::players);
    }
};

}  // namespace ew
