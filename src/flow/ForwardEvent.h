#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// A marker some scenes carry; it has no behaviour.
class ForwardEvent : public Component {
    EW_COMPONENT(ForwardEvent, Component)
};

}  // namespace ew
