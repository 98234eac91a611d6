#include "camera/NewCamera.h"

#include <algorithm>
#include <cmath>

#include "dragon/DragonCont.h"
#include "flow/GameManager.h"
#include "input/CrossInput.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Quat.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(NewCamera)

Ref<NewCamera> NewCamera::instance;

namespace {

/// Seconds the fly-by drifts before it jumps back to the character.
constexpr float kVelocityHold = 3;
/// The share of the character's climb or dive the follow view takes on.
constexpr float kClimbShare = 0.3f;

/// Spherical interpolation of vectors: the direction turns by angle, the length
/// changes linearly; from or to the zero vector it is a straight blend.
Vec3 slerpVector(const Vec3& a, const Vec3& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float la = a.magnitude();
    const float lb = b.magnitude();
    if (la < 1e-6f || lb < 1e-6f) return Vec3::LerpUnclamped(a, b, t);
    const Vec3 na = a / la;
    const Vec3 nb = b / lb;
    const float angle = std::acos(std::clamp(Vec3::Dot(na, nb), -1.0f, 1.0f));
    const float length = la + (lb - la) * t;
    if (angle < 1e-5f) return na * length;
    Vec3 dir;
    if (std::sin(angle) < 1e-5f) {
        // Opposite directions: turn through any perpendicular.
        Vec3 side = Vec3::Cross(na, std::fabs(na.y) < 0.9f ? Vec3::up() : Vec3::right());
        side = side.normalized();
        dir = na * std::cos(angle * t) + side * std::sin(angle * t);
    } else {
        dir = (na * std::sin((1 - t) * angle) + nb * std::sin(t * angle)) / std::sin(angle);
    }
    return dir.normalized() * length;
}

/// How much wider than its body a character's view is kept clear.
constexpr float kClearWidth = 1.3f;

/// A sphere around `o`'s body: its capsule's or sphere's width, else a unit around it.
void bodySphere(const GameObject& o, Vec3& centre, float& radius) {
    const Transform& t = o.transform();
    const Vec3 s = t.lossyScale();
    const float scale = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    if (const auto* c = o.GetComponent<CapsuleCollider>(); c && c->enabled()) {
        centre = t.TransformPoint(c->center);
        radius = c->radius * scale * kClearWidth;
    } else if (const auto* sphere = o.GetComponent<SphereCollider>(); sphere && sphere->enabled()) {
        centre = t.TransformPoint(sphere->center);
        radius = sphere->radius * scale * kClearWidth;
    } else {
        centre = t.position() + Vec3::up() * scale;
        radius = scale * kClearWidth;
    }
}

}  // namespace

void NewCamera::Awake() {
    GameGUI::RegisterP(
        "cameraswitch", [this](const std::vector<GValue>& v) { switchcam(v); }, this);
}

void NewCamera::OnEnable() {
    if (subscribed_) return;
    subscription_ = GameManager::PlayerChanged.add(this, [this](GameObject* g) { playewrchange(g); });
    subscribed_ = true;
}

void NewCamera::OnDisable() {
    if (!subscribed_) return;
    GameManager::PlayerChanged.remove(subscription_);
    subscribed_ = false;
}

void NewCamera::Start() {
    instance = this;
    Transform& rig = transform();
    if (rig.childCount() > 0) {
        offset = &rig.GetChild(0)->gameObject();
    } else {
        log::error("NewCamera: the rig \"" + gameObject().name +
                   "\" has no child to hold the view; the view stays on the rig");
    }
    view_ = gameObject().GetComponentInChildren<Camera>();
    takeCharacter();
}

void NewCamera::playewrchange(GameObject* changed) {
    (void)changed;
    takeCharacter();
}

void NewCamera::takeCharacter() {
    GameObject* player = GameManager::GetPlayer();
    c_target = player;
    targetbody = player ? player->GetComponent<Rigidbody>() : nullptr;
    settings = player ? player->GetComponent<NewCameraSettings>() : nullptr;
    NewCameraSettings* s = settings.get();
    // A list left empty means no settings: that component is on its way out.
    if (s && !s->destroying() && !s->settings.empty()) SetCam(s->GetCam());
}

void NewCamera::switchcam(const std::vector<GValue>& v) {
    (void)v;
    NewCameraSettings* s = settings.get();
    if (!s || s->destroying() || s->settings.empty()) return;
    SetCam(s->NextCam());
}

void NewCamera::SetCam(const NewCameraSettings::CameraSetting& c) {
    type = c.type;
    GameObject* character = c_target.get();
    if (type == CameraType::Velocity && character) repos(character->transform());
    GameObject* view = offset.get();
    if (!view) return;
    Transform& o = view->transform();
    if (type == CameraType::SmoothFollow) {
        o.setLocalPosition(Vec3::zero());
        o.setLocalRotation(Quat::identity());
        return;
    }
    const GameObject* container = c.container.get();
    if (!container || !character) {
        log::warning("NewCamera: the " + std::string(EnumNames<CameraType>::names[static_cast<int>(type)]) +
                     " setup has no container; the view keeps its place");
        return;
    }
    const Transform& ct = character->transform();
    // In world units along the character's own axes, so a grown character keeps
    // its camera as far behind as its body is bigger.
    const Vec3 p = Vec3::Scale(ct.InverseTransformPoint(container->transform().position()),
                               ct.localScale());
    o.setLocalPosition(p);
    o.setLocalRotation(container->transform().localRotation());
}

void NewCamera::repos(const Transform& Target) {
    velocitypos = Target.position();
    const Rigidbody* body = targetbody.get();
    const Vec3 v = body ? body->velocity() : Vec3::zero();
    velocity = {v.x, 0, v.z};
    time = 0;
}

GameObject* NewCamera::followed() const {
    if (GameObject* t = t_target.get()) return t;
    return c_target.get();
}

void NewCamera::keepInView(GameObject* target) {
    Camera* view = view_.get();
    if (!view) return;
    if (!target) {
        view->keepInView(0, nullptr, {}, 0);
        view->keepInView(1, nullptr, {}, 0);
        return;
    }
    Vec3 centre;
    float radius = 0;
    bodySphere(*target, centre, radius);
    view->keepInView(0, target, centre, radius);
    // The monster the dragon is locked on to stays in view too (the lock-on hits its
    // target collider; the monster is the body that carries it).
    GameObject* locked = nullptr;
    if (const DragonCont* dragon = target->GetComponent<DragonCont>()) {
        if (GameObject* hit = dragon->target.get()) {
            const Rigidbody* body = hit->GetComponentInParent<Rigidbody>();
            locked = body ? &body->gameObject() : hit;
        }
    }
    if (locked) bodySphere(*locked, centre, radius);
    view->keepInView(1, locked, centre, radius);
}

void NewCamera::LateUpdate() {
    GameObject* target = followed();
    keepInView(target);
    if (!target) return;
    const Transform& T = target->transform();
    Transform& rig = transform();
    const float dt = Time::deltaTime();
    switch (type) {
        case CameraType::SmoothFollow:
        case CameraType::SmoothFollow2: {
            rig.setPosition(T.position());
            m_RollUp = slerpVector(m_RollUp, T.up(), dt * 5);
            const Vec3 f = T.forward();
            const Quat look = Quat::LookRotation({f.x, kClimbShare * f.y, f.z}, m_RollUp);
            rig.setRotation(Quat::Lerp(rig.rotation(), look, dt * m_TurnSpeed));
            break;
        }
        case CameraType::Fixed:
            rig.SetPositionAndRotation(T.position(), T.rotation());
            break;
        case CameraType::Velocity: {
            time += dt;
            if (time > kVelocityHold) repos(T);
            velocitypos += velocity * dt;
            rig.setPosition(velocitypos);
            if (GameObject* view = offset.get()) view->transform().LookAt(T.position());
            break;
        }
        case CameraType::Orbit:
            rig.setPosition(T.position());
            x += dt * CrossInput::GetAxis(Axis::MouseX) * xSpeed;
            y -= dt * CrossInput::GetAxis(Axis::MouseY) * ySpeed;
            rig.setRotation(Quat::Euler(y, x, 0));
            break;
    }
}

}  // namespace ew
