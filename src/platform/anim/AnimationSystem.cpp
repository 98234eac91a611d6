#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/World.h"

namespace ew {

AnimationSystem::AnimationSystem(World& world) : world_(world) {}

void AnimationSystem::animate(float dt) {
    const float unscaled = world_.clock().unscaledDeltaTime;
    // An animator's events and behaviours may enable new animators (they step
    // from the next frame) or disable some (skipped from then on).
    viewsTaken_ = false;
    culled_ = 0;
    animators_.forEach([&](Animator& a) {
        a.Step(a.unscaledTime ? unscaled : dt);
        if (a.posePending_) ++culled_;
    });
}

void AnimationSystem::render() {
    if (culled_ == 0) return;
    viewsTaken_ = false;
    culled_ = 0;
    animators_.forEach([&](Animator& a) {
        a.writePoseIfSeen(views());
        if (a.posePending_) ++culled_;
    });
}

const ViewVolumes& AnimationSystem::views() {
    if (!viewsTaken_) {
        views_.gather(world_);
        viewsTaken_ = true;
    }
    return views_;
}

void AnimationSystem::add(Animator* animator) { animators_.add(animator); }

void AnimationSystem::remove(Animator* animator) { animators_.remove(animator); }

std::size_t AnimationSystem::count() const { return animators_.size(); }

}  // namespace ew
