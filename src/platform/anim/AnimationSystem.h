#pragma once

#include "platform/core/ComponentList.h"
#include "platform/core/Subsystem.h"

namespace ew {

class Animator;
class World;

/// Steps every enabled Animator of a world in phase 7 of the frame, in the
/// order they were enabled. Get it with world.service<AnimationSystem>();
/// animators join and leave it themselves.
class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(World& world);

    void animate(float dt) override;

    /// Called by Animator::OnEnable / OnDisable.
    void add(Animator* animator);
    void remove(Animator* animator);
    /// Animators taking part (for tests and the report).
    std::size_t count() const;

private:
    World& world_;
    ComponentList<Animator> animators_;
};

}  // namespace ew
