/*
 * Entering the state clears the pending skill choice and raises `wskill` on the owner's skill
 * table; leaving lowers it through the handle cached on entry.
 */
#include "skills/testbehav.h"

#include "combat/Player.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/physics/Rigidbody.h"
#include "skills/PlayerSkills.h"

namespace ew {

EW_REGISTER_COMPONENT(testbehav)

void testbehav::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
    animator.SetInteger("Skill", -1);
    // `rigid_` alone guards the three lookups, so an object without a Rigidbody is searched again
    // on each entry.
    if (!rigid_) {
        GameObject& owner = animator.gameObject();
        rigid_ = owner.GetComponent<Rigidbody>();
        ko_ = owner.GetComponent<Player>();
        skills_ = owner.GetComponent<PlayerSkills>();
    }
    if (PlayerSkills* table = skills_.get()) table->wskill = true;
}

void testbehav::OnStateExit(Animator&, const AnimatorStateInfo&, int) {
    if (PlayerSkills* table = skills_.get()) table->wskill = false;
}

}  // namespace ew
