#pragma once

#include "platform/core/ComponentList.h"
#include "platform/core/Subsystem.h"
#include "platform/render/ViewVolumes.h"

namespace ew {

class Animator;
class World;

/// Steps every enabled Animator of a world in phase 7 of the frame, in the
/// order they were enabled. Get it with world.service<AnimationSystem>();
/// animators join and leave it themselves.
///
/// Animators that cull (CullUpdateTransforms) leave their pose to the render
/// phase: before anything is drawn, with the cameras where the frame left them
/// (a follow camera is placed in LateUpdate, after the animators), those that
/// can be seen write it.
class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(World& world);

    void animate(float dt) override;
    /// Writes the poses of the animators that cull and can be seen.
    void render() override;

    /// What the cameras see, taken once in each phase when first asked for.
    const ViewVolumes& views();
    /// Animators that cull and were not seen this frame (after the render phase).
    std::size_t culledCount() const { return culled_; }

    /// Called by Animator::OnEnable / OnDisable.
    void add(Animator* animator);
    void remove(Animator* animator);
    /// Animators taking part (for tests and the report).
    std::size_t count() const;

private:
    World& world_;
    ComponentList<Animator> animators_;
    ViewVolumes views_;
    bool viewsTaken_ = false;
    std::size_t culled_ = 0;
};

}  // namespace ew
