/*
 * Registers the contact log component in a single translation unit.
 */
#include "PhysicsFixture.h"

#include "platform/core/Register.h"

namespace ew::test {
EW_REGISTER_COMPONENT(ContactLog)
}  // namespace ew::test
