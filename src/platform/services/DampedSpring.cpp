/*
 * Integrates a three-axis spring in fixed steps: each step changes the velocity first, then moves
 * the state by the new velocity, clamps it and writes it to the driven transform. Springs that
 * update themselves put a raw pointer in a per-world stepper, which calls FixedUpdate on them; the
 * destructor takes that pointer out again, so the stepper must still exist then.
 */
#include "platform/services/DampedSpring.h"

#include <algorithm>
#include <vector>

#include "platform/core/Subsystem.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace ew {

namespace {

// Steps the springs that update themselves, once per fixed step of its world.
class SpringStepper : public Subsystem {
public:
    explicit SpringStepper(World&) {}
    void fixedStep(float) override {
        // By index: a spring stepped here may make or drop other springs.
        for (std::size_t i = 0; i < springs.size(); ++i) {
            if (springs[i]) springs[i]->FixedUpdate();
        }
        std::erase(springs, nullptr);
    }
    std::vector<DampedSpring*> springs;
};

// With no current world the scale is 1, so a spring stepped by its owner still moves.
float timeScale() { return World::currentOrNull() ? Time::timeScale() : 1.0f; }

}  // namespace

DampedSpring::DampedSpring(Transform* driven, DriveMode mode, bool autoUpdate)
    : driven_(driven ? &driven->gameObject() : nullptr), mode_(mode), autoUpdate_(autoUpdate) {
    if (!autoUpdate_) return;
    World* world = driven ? &driven->gameObject().world() : World::currentOrNull();
    if (!world) return;
    auto& stepper = world->service<SpringStepper>();
    stepper.springs.push_back(this);
    stepper_ = &stepper;
}

DampedSpring::~DampedSpring() {
    if (!stepper_) return;
    auto& list = static_cast<SpringStepper*>(stepper_)->springs;
    // Blanks the slot instead of erasing it: this may run inside the stepper's loop, where erasing
    // would shift later springs down and skip one.
    std::replace(list.begin(), list.end(), this, static_cast<DampedSpring*>(nullptr));
}

void DampedSpring::setState(const Vec3& state) {
    state_ = state;
    clampState();
}

void DampedSpring::limitVelocity() {
    if (velocity_.sqrMagnitude() > maxSpeed * maxSpeed) velocity_ = velocity_.normalized() * maxSpeed;
}

void DampedSpring::clampState() {
    // Each minimum must not exceed its maximum, as std::clamp requires. The velocity is left alone
    // at a limit.
    state_ = Vec3(std::clamp(state_.x, minState.x, maxState.x), std::clamp(state_.y, minState.y, maxState.y),
                  std::clamp(state_.z, minState.z, maxState.z));
}

void DampedSpring::AddForce(const Vec3& force) {
    const float s = timeScale();
    if (s <= 0) return;  // dividing by 0 would fling the spring away on unpause
    // At s = 0.5 a force of 2 adds 4 to the velocity, and the move below is 4 * 0.5 = 2, as at
    // full speed.
    velocity_ += s < 1 ? force / s : force;
    limitVelocity();
    state_ += velocity_ * s;
    clampState();
}

void DampedSpring::FixedUpdate() {
    const float s = timeScale();
    // With the defaults, state 1, rest 0 and s = 1, a still spring gets velocity -0.5, damped to
    // -0.375, and moves to 0.625.
    if (state_ != rest_) velocity_ += Vec3::Scale(rest_ - state_, stiffness);
    velocity_ = Vec3::Scale(velocity_, damping);
    limitVelocity();
    // Tested after the pull, so a still spring displaced from rest has normally gained speed by
    // now and is not snapped back.
    if (velocity_.sqrMagnitude() <= minSpeed_ * minSpeed_) {
        velocity_ = Vec3::zero();
        state_ = rest_;
    } else {
        state_ += velocity_ * s;
        clampState();
    }
    write();
}

void DampedSpring::Reset() {
    velocity_ = Vec3::zero();
    state_ = rest_;
    write();
}

void DampedSpring::write() const {
    GameObject* o = driven_.get();
    if (!o) return;
    Transform& t = o->transform();
    switch (mode_) {
        case DriveMode::None: break;
        case DriveMode::Position: t.setLocalPosition(state_); break;
        case DriveMode::Rotation: t.setLocalEulerAngles(state_); break;
        case DriveMode::Scale: t.setLocalScale(state_); break;
    }
}

}  // namespace ew
