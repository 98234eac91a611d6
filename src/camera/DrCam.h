#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class Camera;
class DampedSpring;
class GameObject;

/// The dragon's chase rig. The component sits on the rig's root; the camera is
/// somewhere below it, placed by the designer behind and above the root. Every
/// frame, after everything has moved, the root jumps to the target and turns 10 %
/// of the remaining way toward the target's orientation (per frame, not per
/// second), so the camera trails turns smoothly and never lags in position.
///
/// When the target's player dragon (`DragonCont`) flies faster than 25 (`flyspeed`), every
/// physics step kicks the camera at random on a damped spring whose state is
/// the camera's local offset from its rest place: the faster, the harder it
/// trembles. A target without a player dragon (the standalone dragon, say) is
/// followed and never shaken.
class DrCam : public Component {
    EW_COMPONENT(DrCam, Component)
  public:
    /// Above this `flyspeed` the camera shakes.
    static constexpr float kShakeSpeed = 25;
    /// Per unit of `flyspeed`, the largest kick a physics step can give.
    static constexpr float kShakeForce = 0.0005f;
    /// The fraction of the remaining turn the rig closes each frame.
    static constexpr float kTurnFraction = 0.1f;

    /// The dragon to follow; must be set before the first frame.
    Ref<GameObject> target;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("target", &DrCam::target);
    }

    DrCam();
    ~DrCam() override;

    /// Finds the camera and the target's player dragon and makes the spring.
    void Start() override;
    /// Follows the target and puts the camera at the spring's offset.
    void LateUpdate() override;
    /// Kicks and steps the spring while the target flies fast.
    void FixedUpdate() override;

    // --- for tests and tools ---
    Camera* camera() const;
    const DampedSpring* spring() const { return m_PositionSpring.get(); }
    /// The target's `flyspeed`, or 0 when it has no player dragon.
    float targetFlySpeed() const;

  private:
    Ref<Camera> cam;
    // The target's player dragon: its component with a `flyspeed` field.
    Ref<Component> cont;
    std::unique_ptr<DampedSpring> m_PositionSpring;
};

}  // namespace ew
