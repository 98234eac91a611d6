#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// A marker for the objects of ray skills; it has no fields and does nothing.
class AttackRay : public Component {
    EW_COMPONENT(AttackRay, Component)
};

}  // namespace ew
