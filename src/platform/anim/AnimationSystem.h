#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/ComponentList.h"
#include "platform/core/Subsystem.h"
#include "platform/render/ViewVolumes.h"

namespace ew {

class Animator;
class Transform;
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
    /// Called by an animator whose step or bones change outside the animators' walk:
    /// what the walk noted of the animators is no longer to be trusted.
    void animatorChanged(const Animator* animator);
    /// Animators taking part (for tests and the report).
    std::size_t count() const;

private:
    World& world_;
    ComponentList<Animator> animators_;
    ViewVolumes views_;
    bool viewsTaken_ = false;
    std::size_t culled_ = 0;
    // The animators that left their pose to the render phase, in walk order, noted
    // with their transform and bound while the walk had them at hand, so that those
    // nobody sees are passed over without reading them again. The render phase takes
    // the list only while it holds: no animator stepped or bound its bones outside
    // the walk since (`pendingHolds_`), and no component changed anywhere (the
    // count as the walk began), so the animators and their flags are as noted.
    struct Pending {
        Animator* animator;
        const Transform* transform;
        float radius;  // < 0: not taken yet
    };
    std::vector<Pending> pending_;
    std::uint64_t pendingChanges_ = 0;
    bool pendingHolds_ = false;
    const Animator* walkingAt_ = nullptr;  // the animator the walk is stepping
};

}  // namespace ew
