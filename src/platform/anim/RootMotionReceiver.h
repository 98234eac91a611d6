#pragma once

namespace ew {

class Animator;

/// A component that moves its object itself from the animator's root motion.
/// Derive a component from it as well as from its base:
///
///   class Dragon : public Hitable, public RootMotionReceiver { … };
///
/// When an enabled component on the animator's own object is one of these,
/// the animator no longer moves the object: every animator step (phase 7, also
/// when dt is 0) it computes the root motion and calls OnAnimatorMove, which
/// reads animator.velocity(), angularVelocity(), deltaPosition()… and applies
/// what it wants.
class RootMotionReceiver {
public:
    virtual ~RootMotionReceiver() = default;
    virtual void OnAnimatorMove(Animator& animator) = 0;
};

}  // namespace ew
