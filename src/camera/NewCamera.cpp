#include "camera/NewCamera.h"

#include <algorithm>
#include <cmath>

#include "dragon/DragonCont.h"
#include "combat/Hitable.h"
#include "flow/GameManager.h"
#include "flow/PlayerSettings.h"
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
/// A kick's strength: a scratch gives kLeastKick, a blow of kFullKickShare of the
/// maximum health and more the full kick.
constexpr float kLeastKick = 0.3f;
constexpr float kFullKickShare = 0.25f;
/// Half-swings of the shake within a kick.
constexpr float kKickSwings = 3;
/// The view's distance from the rig a kick is measured on, at least.
constexpr float kLeastViewDistance = 2;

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

void NewCamera::kick(float share) {
    if (PlayerSettings::reducedMotion() || !(share > 0)) return;
    const float strength =
        std::clamp(kLeastKick + (1 - kLeastKick) * share / kFullKickShare, 0.0f, 1.0f);
    float distance = kLeastViewDistance;
    if (const GameObject* view = offset.get()) {
        const Vec3 from = transform().position();
        distance = std::max(distance, Vec3::Distance(view->transform().position(), from));
    }
    const float amplitude = strength * kickShare * distance;
    // Blows that follow each other do not add up.
    const float left = kickNow().magnitude();
    kickAmplitude_ = std::max(amplitude, left);
    kickAge_ = 0;
}

Vec3 NewCamera::kickNow() const {
    if (kickAmplitude_ <= 0 || kickAge_ >= kickTime) return Vec3::zero();
    const float u = kickAge_ / kickTime;
    const float envelope = (1 - u) * (1 - u) * std::cos(u * kKickSwings * 3.14159265f);
    const GameObject* view = offset.get();
    const Transform& frame = view ? view->transform() : transform();
    // Back and down, as a blow throws a head.
    const Vec3 away = (frame.forward() * -0.8f - frame.up() * 0.6f).normalized();
    return away * (kickAmplitude_ * envelope);
}

void NewCamera::watchBlows() {
    GameObject* character = c_target.get();
    Hitable* h = character ? character->GetComponent<Hitable>() : nullptr;
    if (h != watched_.get()) {
        watched_ = h;
        if (h) watchedHP_ = h->HP;
        return;
    }
    if (!h) return;
    if (h->HP < watchedHP_ && h->maxhp > 0) {
        kick((watchedHP_ - h->HP) / static_cast<float>(h->maxhp));
    }
    watchedHP_ = h->HP;
}

void NewCamera::LateUpdate() {
    Transform& rig = transform();
    // Take last frame's kick off first, so the modes work from their own placement.
    if (kickApplied_ != Vec3::zero()) {
        rig.setPosition(rig.position() - kickApplied_);
        kickApplied_ = Vec3::zero();
    }
    watchBlows();
    if (PlayerSettings::reducedMotion()) kickAmplitude_ = 0;
    GameObject* target = followed();
    keepInView(target);
    if (!target) return;
    const Transform& T = target->transform();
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
    kickAge_ = std::min(kickAge_ + dt, kickTime);
    kickApplied_ = kickNow();
    if (kickApplied_ != Vec3::zero()) rig.setPosition(rig.position() + kickApplied_);
}

}  // namespace ew
