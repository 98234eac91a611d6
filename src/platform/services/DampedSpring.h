#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/math/Vec3.h"

namespace ew {

class Subsystem;
class Transform;

/// A damped spring on three axes that drives part of a transform: its state x
/// is pulled toward a rest state by a stiffness and slowed by a damping, per
/// axis, one fixed step at a time, and kicked by added forces. The camera
/// shake of the dragon's chase camera is one.
///
/// Time scale s (Time::timeScale()) enters twice: a force added while s < 1 is
/// divided by s, and every move of the state is the velocity times s. So at
/// half speed a push is doubled and each move halved. While s is 0 forces are
/// ignored (the spring is frozen with the game).
///
/// Plain object, not a component: its owner keeps it (for example in a
/// std::unique_ptr). It must not outlive the world it was made in when it
/// updates automatically.
class DampedSpring {
public:
    enum class DriveMode {
        None,      ///< the state is only read
        Position,  ///< written to the driven transform's local position
        Rotation,  ///< written as local Euler angles in degrees
        Scale,     ///< written to the local scale
    };

    /// A spring at rest at (0, 0, 0) driving `driven` (may be nullptr). With
    /// `autoUpdate` it steps itself in every fixed step of the current world;
    /// without, its owner calls FixedUpdate.
    DampedSpring(Transform* driven, DriveMode mode, bool autoUpdate = true);
    ~DampedSpring();
    DampedSpring(const DampedSpring&) = delete;
    DampedSpring& operator=(const DampedSpring&) = delete;

    // Settings, per axis where a vector; the defaults are the utility's own.
    Vec3 stiffness{0.5f, 0.5f, 0.5f};
    Vec3 damping{0.75f, 0.75f, 0.75f};
    float maxSpeed = 10000;
    Vec3 minState{-10000, -10000, -10000};
    Vec3 maxState{10000, 10000, 10000};

    /// Below this speed a step settles the spring at its rest state.
    void setMinimumSpeed(float speed) { minSpeed_ = speed; }
    float minimumSpeed() const { return minSpeed_; }
    void setRestState(const Vec3& rest) { rest_ = rest; }
    const Vec3& restState() const { return rest_; }

    const Vec3& state() const { return state_; }
    /// Place the spring (clamped to the state limits) without moving it.
    void setState(const Vec3& state);
    const Vec3& velocity() const { return velocity_; }

    /// A kick: the velocity grows by `force` (by force / s below time scale 1),
    /// is limited to maxSpeed, and the state moves by it at once (times s).
    void AddForce(const Vec3& force);
    /// One step: pull toward rest, damp, limit, settle below the minimum speed
    /// or move (times s); then the driven transform takes the state.
    void FixedUpdate();
    /// Back to rest, standing still; the driven transform takes the rest state.
    void Reset();

private:
    void limitVelocity();
    void clampState();
    void write() const;

    Ref<GameObject> driven_;
    DriveMode mode_;
    bool autoUpdate_;
    float minSpeed_ = 0.0000001f;
    Vec3 rest_;
    Vec3 state_;
    Vec3 velocity_;
    Subsystem* stepper_ = nullptr;  // the world's spring stepper while updating automatically
};

}  // namespace ew
