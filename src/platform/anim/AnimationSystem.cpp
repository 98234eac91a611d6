/*
 * Steps a world's animators in animate() and writes the poses they put off in render(). The walk
 * notes each postponed animator in pending_, and render() uses that short list only if nothing has
 * changed since; otherwise it asks every animator.
 */
#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace ew {

AnimationSystem::AnimationSystem(World& world) : world_(world) {}

void AnimationSystem::animate(float dt) {
    const float unscaled = world_.clock().unscaledDeltaTime;
    // An animator's events and behaviours may enable new animators (they step
    // from the next frame) or disable some (skipped from then on).
    viewsTaken_ = false;
    culled_ = 0;
    pending_.clear();
    // Taken before the walk, so a component changed by an event or behaviour during it also voids
    // the list.
    pendingChanges_ = GameObject::componentChangeCount();
    pendingHolds_ = true;
    animators_.forEach([&](Animator& a) {
        // Lets animatorChanged ignore the notice every Step sends about itself, while a change to
        // another animator still voids the list.
        walkingAt_ = &a;
        a.Step(a.unscaledTime ? unscaled : dt);
        walkingAt_ = nullptr;
        if (a.posePending_) {
            ++culled_;
            pending_.push_back({&a, &a.transform(), a.viewRadius_});
        }
    });
}

void AnimationSystem::render() {
    if (culled_ == 0) return;
    viewsTaken_ = false;
    culled_ = 0;
    const bool noted = pendingHolds_ && GameObject::componentChangeCount() == pendingChanges_;
    // The list serves one render only, as the flags it was built from are changed below.
    pendingHolds_ = false;
    if (noted) {
        // An animator nobody sees is counted as still culled without being read.
        for (const Pending& p : pending_) {
            Animator& a = *p.animator;
            // No radius was known during the walk, so the animator works it out now and keeps it
            // for later frames.
            if (p.radius < 0) {
                a.writePoseIfSeen(views());
                if (a.posePending_) ++culled_;
            } else if (Animator::sphereInView(views(), *p.transform, p.radius) && a.bound_) {
                a.writePose();
                a.posePending_ = false;
            } else {
                ++culled_;
            }
        }
        return;
    }
    animators_.forEach([&](Animator& a) {
        a.writePoseIfSeen(views());
        if (a.posePending_) ++culled_;
    });
}

const ViewVolumes& AnimationSystem::views() {
    // Gathered at most once per phase, and not at all if no postponed pose asks for it.
    if (!viewsTaken_) {
        views_.gather(world_);
        viewsTaken_ = true;
    }
    return views_;
}

void AnimationSystem::add(Animator* animator) {
    animators_.add(animator);
    pendingHolds_ = false;
}

void AnimationSystem::remove(Animator* animator) {
    animators_.remove(animator);
    pendingHolds_ = false;
}

void AnimationSystem::animatorChanged(const Animator* animator) {
    if (animator != walkingAt_) pendingHolds_ = false;
}

std::size_t AnimationSystem::count() const { return animators_.size(); }

}  // namespace ew
