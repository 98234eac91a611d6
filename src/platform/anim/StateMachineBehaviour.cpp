/*
 * Gives the three state callbacks empty bodies, so a derived behaviour overrides just those it
 * needs, and registers the class.
 */
#include "platform/anim/StateMachineBehaviour.h"

#include "platform/core/Register.h"

namespace ew {

void StateMachineBehaviour::OnStateEnter(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateUpdate(Animator&, const AnimatorStateInfo&, int) {}
void StateMachineBehaviour::OnStateExit(Animator&, const AnimatorStateInfo&, int) {}

EW_REGISTER_COMPONENT(StateMachineBehaviour)

}  // namespace ew
