/*
 * Registers GSkill and defines the renaming action that scene events call.
 */
#include "skills/GSkill.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(GSkill)

void GSkill::Drop(GameObject* g) {
    if (g) g->name = "giv";
}

}  // namespace ew
