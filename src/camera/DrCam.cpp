/*
 * Moves a camera rig with its target and shakes the camera when the target flies fast. Start finds
 * the camera and the component with a flyspeed and builds the spring. FixedUpdate pushes and steps
 * that spring, and LateUpdate places the rig and copies the spring's state to the camera.
 */
#include "camera/DrCam.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/services/DampedSpring.h"

namespace ew {

EW_REGISTER_COMPONENT(DrCam)

namespace {

constexpr float kMinimumSpeed = 0.00001f;
constexpr std::string_view kFlySpeed = "flyspeed";

// The player's dragon is the component with a `flyspeed`; the rig reads that
// one value through the designer-field table and needs nothing else of it.
Component* findDragon(const GameObject& target) {
    // The first live component whose class has the field wins, whatever its type.
    for (const auto& c : target.components()) {
        if (c && !c->destroying() && c->classInfo().field(kFlySpeed)) return c.get();
    }
    return nullptr;
}

}  // namespace

// Both are defined here, where DampedSpring is a complete type, as the owning pointer needs to
// delete it.
DrCam::DrCam() = default;
DrCam::~DrCam() = default;

void DrCam::Start() {
    cam = gameObject().GetComponentInChildren<Camera>(true);
    Camera* c = cam.get();
    if (!c) {
        log::error("DrCam on \"" + gameObject().name +
                   "\" has no camera on its object or below it; the rig follows without one");
    }
    // The spring is built even without a camera, and before the target check, so a missing target
    // does not leave it unset.
    m_PositionSpring = std::make_unique<DampedSpring>(c ? &c->transform() : nullptr,
                                                      DampedSpring::DriveMode::Position, false);
    m_PositionSpring->setMinimumSpeed(kMinimumSpeed);
    m_PositionSpring->setRestState(Vec3::zero());
    GameObject* t = target.get();
    if (!t) {
        log::error("DrCam on \"" + gameObject().name + "\" has no target to follow");
        return;
    }
    cont = findDragon(*t);
}

Camera* DrCam::camera() const { return cam.get(); }

float DrCam::targetFlySpeed() const {
    const Component* dragon = cont.get();
    if (!dragon) return 0;
    const FieldInfo* field = dragon->classInfo().field(kFlySpeed);
    if (!field) return 0;
    const nlohmann::json value = field->save(dragon->classInfo().upcastConst(dragon));
    // A dragon that is gone, a missing field and a value that is not a number all read as 0.
    return value.is_number() ? value.get<float>() : 0;
}

void DrCam::LateUpdate() {
    if (GameObject* t = target.get()) {
        Transform& rig = transform();
        rig.setPosition(t->transform().position());
        // The position snaps but the turn covers only a share of the remaining angle per frame: a
        // share of 0.1 would take a gap of 90 degrees to 81, then 72.9.
        rig.setRotation(Quat::Slerp(rig.rotation(), t->transform().rotation(), kTurnFraction));
    }
    if (Camera* c = cam.get(); c && m_PositionSpring) {
        c->transform().setLocalPosition(m_PositionSpring->state());
    }
}

void DrCam::FixedUpdate() {
    if (!m_PositionSpring || !cont) return;
    const float flyspeed = targetFlySpeed();
    // Negating the comparison also turns away a speed that is not a number, which would otherwise
    // spoil the spring's state.
    if (!(flyspeed > kShakeSpeed)) return;
    // The random vector is at most 1 long, so the push is bounded by kShakeForce times the speed:
    // twice the speed, twice the bound.
    m_PositionSpring->AddForce(Random::global().insideUnitSphere() * (kShakeForce * flyspeed));
    m_PositionSpring->FixedUpdate();
}

}  // namespace ew
