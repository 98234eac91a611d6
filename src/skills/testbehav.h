#pragma once

#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class Player;
class PlayerSkills;
class Rigidbody;

/// On the animator states of skills: entering one resets the animator integer
/// "Skill" (so the selection does not fire again) and raises the skill table's
/// `wskill`; leaving it clears the flag. The table, the body and the character
/// are looked up on the animator's own object until a body has been found.
class testbehav : public StateMachineBehaviour {
    EW_COMPONENT(testbehav, StateMachineBehaviour)
  public:
    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layerIndex) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layerIndex) override;

  private:
    Ref<Rigidbody> rigid_;
    Ref<Player> ko_;
    Ref<PlayerSkills> skills_;
};

}  // namespace ew
