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
/// Animators that cull (CullUpdateTransforms) ask views() whether they can be
/// seen; in the render phase, before anything is drawn, those that left their
/// pose unwritten look again with the cameras where they are now (a camera
/// placed after the animators, in LateUpdate) and write it if they come into view.
class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(World& world);

    void animate(float dt) override;
    /// Writes the pose of culled animators that the cameras now see.
    void render() override;

    /// What the cameras see, taken once in each phase when first asked for.
    const ViewVolumes& views();
    /// Animators whose last step left their bones unwritten.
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
