#pragma once

#include "platform/anim/AnimatorStateInfo.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

class Animator;

/// Game code attached to animator states in a controller file:
///   "behaviours": [{"type": "testbehav", "someField": 2}]
/// Each animator gets its own instance of every behaviour of its controller,
/// made by class name and filled from the file's fields like a component.
/// A behaviour is not placed on any object: gameObject(), transform(), world()
/// and coroutines are not available to it. Reach the object through the
/// `animator` argument instead.
///
/// The animator calls these in phase 7 of the frame: OnStateEnter when a
/// transition into the state starts (or the layer first enters its default
/// state), OnStateUpdate every frame the state plays (also while blending),
/// OnStateExit when a transition out of it has finished.
class StateMachineBehaviour : public Component {
    EW_COMPONENT(StateMachineBehaviour, Component)
public:
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layerIndex);
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layerIndex);
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layerIndex);
};

}  // namespace ew
