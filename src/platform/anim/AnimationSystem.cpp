#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/World.h"

namespace ew {

AnimationSystem::AnimationSystem(World& world) : world_(world) {}

void AnimationSystem::animate(float dt) {
    const float unscaled = world_.clock().unscaledDeltaTime;
    running_ = true;
    // By index: an animator's events and behaviours may enable new animators
    // (appended, they step from the next frame) or disable some (left as holes).
    const std::size_t n = animators_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (a) a->Step(a->unscaledTime ? unscaled : dt);
    }
    running_ = false;
    if (holes_) {
        std::erase(animators_, nullptr);
        holes_ = false;
    }
}

void AnimationSystem::add(Animator* animator) {
    if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) {
        animators_.push_back(animator);
    }
}

void AnimationSystem::remove(Animator* animator) {
    auto it = std::find(animators_.begin(), animators_.end(), animator);
    if (it == animators_.end()) return;
    if (running_) {
        *it = nullptr;
        holes_ = true;
    } else {
        animators_.erase(it);
    }
}

std::size_t AnimationSystem::count() const {
    return static_cast<std::size_t>(std::count_if(animators_.begin(), animators_.end(),
                                                  [](const Animator* a) { return a != nullptr; }));
}

}  // namespace ew
