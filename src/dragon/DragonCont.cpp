#include "dragon/DragonCont.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "creatures/BasicPlayerController.h"
#include "creatures/PlayerController.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/math/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteField.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonCont)

Ref<DragonCont> DragonCont::tmp;

namespace {

// The platform's mass-independent acceleration of lift near the ground, per second squared.
constexpr float kLift = 100;
constexpr float kLiftHeight = 5;
// Angular authority: 0.7 rad/s per unit of pitch or turn command.
constexpr float kTurnAuthority = 7 * 0.1f;
// A target further off the nose than this (|fwd − d|, about 29 degrees) is let go.
constexpr float kLockOnRelease = 0.5f;
const Vec3 kLockOnHalfExtents{3, 3, 10};
constexpr float kLockOnReach = 100;
constexpr float kBankDegrees = 30;

float smooth(float current, float target, float& velocity, float smoothTime) {
    return Mathf::SmoothDamp(current, target, velocity, smoothTime, Time::deltaTime());
}

}  // namespace

DragonCont::DragonCont() = default;

void DragonCont::Awake() { Player::Awake(); }

void DragonCont::RegisterEvents() {
    tmp = this;
    BasicPlayerController::pl = this;
    Player::RegisterEvents();
    GameGUI::RegisterP(
        "Fly", [this](const std::vector<GValue>& b) { Fly(b); }, this);
}

void DragonCont::Start() {
    GameObject& self = gameObject();
    anim_ = self.GetComponentInChildren<Animator>();
    rigid_ = self.GetComponent<Rigidbody>();
    if (!anim_) {
        log::warning("DragonCont \"" + self.name +
                     "\" has no Animator on its object or below; it moves unanimated");
    }
    if (!rigid_) log::error("DragonCont \"" + self.name + "\" needs a Rigidbody on its object");
    if (GameObject* h = hips.get()) {
        rot_ = h->transform().localRotation();
    } else {
        log::error("DragonCont \"" + self.name + "\" has no hips to bank");
    }
    layermask_ = ~(1u << static_cast<unsigned>(self.layer()));
    hitmask_ = kLockOnMask;
    if (level >= kFlightLevel) showBody();
    wind_ = self.GetComponent<AudioSource>();
    // Looked up once: the border band is checked every physics step.
    terrain_ = Terrain::activeTerrain();
}

void DragonCont::Update() {
    if (Dead) return;
    const float dt = Time::deltaTime();
    if (MP < static_cast<float>(maxmp)) MP += MPRegenerate * dt;

    SkinnedMeshRenderer* body = rend.get();
    if (body && body->gameObject().activeSelf()) {
        const float c = std::clamp(flyspeed * 0.3f, 10.0f, 20.0f);
        const float t = Time::time();
        for (int i = 0; i < kNeckCount; ++i) {
            GameObject* joint = necks_[static_cast<std::size_t>(i)].get();
            if (!joint) continue;
            const float bend = neckanim.Evaluate(static_cast<float>(i) * 0.2f + c * t * 0.15f);
            joint->transform().setLocalEulerAngles(Vec3(bend * c * 0.35f, 0, 0));
        }
    }

    const Transform& tr = transform();
    const Vec3 up = tr.up();
    const Vec3 fwd = tr.forward();
    Animator* a = anim_.get();
    if (a) a->SetFloat("v", fwd.y);
    if (flying) effect_ = p;
    hor_ = h;
    if (up.y < 0.5f) {
        // Tipped over by more than 60 degrees: right it harder than the controls could.
        effect_ = 1.5f;
    } else if (effect_ < 0 && fwd.y < 0.3f && up.y < 0.7f) {
        effect_ = 0;
    }
    currrot_ = smooth(currrot_, hor_, rotspeed_, 0.3f);
    curreffect_ = smooth(curreffect_, effect_, effspeed_, 0.7f);
    if (v < -0.3f) v = -0.3f;
    vert_ = smooth(vert_, v, vertspeed_, flying ? 2.0f : 0.3f);
    if (AudioSource* w = wind_.get()) w->setVolume(flyspeed * 0.03f);
    if (HP < static_cast<float>(maxhp)) HP += 2 * dt;
}

void DragonCont::FixedUpdate() {
    if (Dead) return;
    Rigidbody* body = rigid_.get();
    if (!body) return;
    Transform& tr = transform();
    const Vec3 pos = tr.position();
    // The dragon's own body is passed through: the mask leaves out the layer it started on, but a
    // mate that joins the player moves to another layer, and would otherwise find itself half a
    // unit below and take lift for ever (climbing while it means to hover).
    Vec3 from = pos + Vec3::up() * 2;
    float below = 0;
    for (int tries = 0; tries < kProbeSkips; ++tries) {
        if (!Physics::Raycast(from, Vec3::down(), kProbeReach - below, layermask_, hit_)) break;
        const GameObject* ground = hit_.gameObject();
        if (ground && ground->transform().IsChildOf(&tr)) {
            const float skip = hit_.distance + kProbeSkipGap;
            from.y -= skip;
            below += skip;
            if (below >= kProbeReach) break;
            continue;
        }
        height_ = ground && ground->layer() == kWaterLayer ? kProbeReach : below + hit_.distance;
        break;
    }
    Animator* a = anim_.get();
    if (a) a->SetFloat("height", height_);

    const Vec3 fwd = tr.forward();
    const Vec3 right = tr.right();
    const Vec3 up = tr.up();
    Vec3 spin;
    if (flying) {
        body->setVelocity(fwd * ((flyspeed + static_cast<float>(speed)) * vert_));
        if (height_ < kLiftHeight) body->AddForce(Vec3::up() * kLift, ForceMode::Acceleration);
        spin = right * (-curreffect_ * kTurnAuthority * rota.Evaluate(up.y)) +
               Vec3::up() * (currrot_ * kTurnAuthority);
        body->setAngularVelocity(spin);
        if (GameObject* t = target.get()) {
            const Vec3 d = (t->transform().position() - pos).normalized();
            if ((fwd - d).magnitude() > kLockOnRelease) target = nullptr;
        } else if (Physics::BoxCast(pos, kLockOnHalfExtents, Quat::identity(), fwd, kLockOnReach,
                                    hitmask_, hit_)) {
            if (Transform* found = hit_.transform()) target = &found->gameObject();
        }
    } else {
        const Vec3 f = fwd * (vert_ * static_cast<float>(speed + 15));
        Vec3 walk(f.x, body->velocity().y - 1, f.z);
        const float pace = Vec3(f.x, 0, f.z).magnitude();
        const Vec3 w = body->angularVelocity();
        const float rate = w.magnitude();
        // Where the up axis would be after 0.6 s of the present spin, pulled back to upright.
        const Vec3 predicted =
            rate > 0 ? Quat::AngleAxis(rate * Mathf::Rad2Deg * 0.6f, w) * up : up;
        spin = Vec3::Cross(predicted, Vec3::up()) * 0.8f + Vec3::up() * currrot_;
        // A wall ahead (the deep water's edge, a cliff) stops the walk and turns it aside. The
        // look goes level, and along the body where it lies on a slope, so that neither the
        // ground falling away ahead nor the ground rising hides it.
        if (pace > 0 && bounds.wallReach > 0) {
            const Vec3 level = Vec3(f.x, 0, f.z) / pace;
            const Vec3 along = vert_ > 0 ? fwd : -fwd;
            const float reach = bounds.wallReach + pace * Time::deltaTime();
            const Vec3 middle = body->worldCenterOfMass();
            for (const Vec3& look : {level, along}) {
                if (!Physics::Raycast(middle, look, reach, kWallMask, hit_,
                                      QueryTriggerInteraction::Ignore) ||
                    hit_.rigidbody())
                    continue;
                const DragonContBounds::Push stop = bounds.wall(walk, fwd, right, hit_.normal);
                if (!stop.active) continue;
                walk = stop.velocity;
                spin = spin + stop.spin;
                break;
            }
        }
        body->setVelocity(walk);
        body->setAngularVelocity(spin);
        if (a) a->SetBool("isMoving", std::fabs(v) > 0.05f || std::fabs(h) > 0.1f);
    }

    const DragonContBounds::Push push =
        bounds.hold(terrain_.get(), pos, fwd, right, body->velocity(), flying);
    if (push.active) {
        body->setVelocity(push.velocity);
        body->setAngularVelocity(spin + push.spin);
    }
    if (a) a->SetFloat("Speed", vert_);
}

void DragonCont::LateUpdate() {
    GameObject* h = hips.get();
    if (!h) return;
    if (flying) {
        h->transform().setLocalRotation(rot_ *
                                        Quat::AngleAxis(-currrot_ * kBankDegrees, Vec3::forward()));
    } else {
        h->transform().setLocalRotation(rot_);
    }
}

float DragonCont::markerScale(float d) {
    if (d > 1000) return 0.1f;
    return (1000 - d) / 2000 * 0.9f + 0.1f;
}

ui::Rect DragonCont::markerRect(Vec2 s, float screenHeight, float d, float tw, float th) {
    const float scale = markerScale(d);
    return {s.x - scale * tw * 0.5f, (screenHeight - s.y) - scale * th * 0.5f, scale * tw,
            scale * th};
}

void DragonCont::OnGUI() {
    if (!ui || !lockedTexture) return;
    GameObject* t = target.get();
    if (!t) return;
    const Vec3 here = transform().position();
    const Vec3 there = t->transform().position();
    const Vec3 d = there - here;
    if (Vec3::Dot(transform().forward(), d) <= 0) {
        target = nullptr;
        return;
    }
    Camera* cam = Camera::main();
    if (!cam) return;
    const Vec3 s = cam->WorldToScreenPoint(there);
    const float W = static_cast<float>(Screen::width());
    const float H = static_cast<float>(Screen::height());
    if (!(s.x >= 0 && s.x < W && s.y >= 0 && s.y < H)) {
        target = nullptr;
        return;
    }
    const ui::Rect r = markerRect(Vec2(s.x, s.y), H, d.magnitude(),
                                  static_cast<float>(lockedTexture->width),
                                  static_cast<float>(lockedTexture->height));
    ui::GUI::DrawTexture(r, *lockedTexture);
}

void DragonCont::Fly(const std::vector<GValue>& b) {
    (void)b;
    if (level < kFlightLevel) {
        // Only the human player is told, and only its controls are put back: a mate that
        // cannot fly yet simply stays on the ground, whatever its leader does.
        if (!ui) return;
        NavigationManager::SetActive("flylvl", true);
        StartCoroutine(disablefly());
        return;
    }
    flying = !flying;
    if (Animator* a = anim_.get()) a->SetBool("Flying", flying);
    StartCoroutine(flymate());
}

Routine DragonCont::disablefly() {
    co_await WaitForSeconds{0.1f};
    NavigationManager::SetActive("Fly", false);
    NavigationManager::SetActive("Ground", true);
}

Routine DragonCont::flymate() {
    // The list as it was when the leader took off: if it changes meanwhile, the rest of the
    // mates are left as they are.
    const std::vector<Ref<Component>> order = mates;
    co_await WaitForSeconds{Random::global().Range(0.5f, 2.0f)};
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (mates != order) co_return;
        Component* entry = order[i].get();
        if (!entry) continue;  // a mate that is gone is passed over, as everywhere else
        auto* controller = dynamic_cast<PlayerController*>(entry);
        auto* mate = controller ? dynamic_cast<DragonCont*>(controller->player.get()) : nullptr;
        if (!mate) co_return;
        mate->Fly();
        co_await WaitForSeconds{Random::global().Range(0.2f, 1.0f)};
    }
}

void DragonCont::levelup() {
    Player::levelup();
    SkinnedMeshRenderer* body = rend.get();
    if (level + 1 < kFlightLevel || (body && body->gameObject().activeSelf())) return;
    showBody();
}

void DragonCont::showBody() {
    SkinnedMeshRenderer* body = rend.get();
    if (!body) {
        log::error("DragonCont \"" + gameObject().name + "\" has no body rend to show");
        return;
    }
    body->gameObject().SetActive(true);
    std::vector<Transform*> bones = body->bones();
    std::size_t n = 0;
    for (Transform*& bone : bones) {
        if (!bone || bone->gameObject().name.find("Neck") == std::string::npos) continue;
        if (n == necks_.size()) {
            log::error("DragonCont \"" + gameObject().name + "\": the body has more than " +
                       std::to_string(kNeckCount) + " \"Neck\" bones; the rest are not waved");
            break;
        }
        GameObject* joint = world().CreateGameObject("bn", bone);
        Transform& jt = joint->transform();
        jt.setLocalPosition(Vec3::zero());
        jt.setRotation(Quat::identity());
        jt.setLocalScale(bone->localScale());
        necks_[n++] = joint;
        bone = &jt;
    }
    if (n < necks_.size()) {
        log::error("DragonCont \"" + gameObject().name + "\": the body has " + std::to_string(n) +
                   " \"Neck\" bones, not " + std::to_string(kNeckCount));
    }
    body->setBones(bones);
}

void DragonCont::OnDead(GameObject* attacker) { Player::OnDead(attacker); }

}  // namespace ew
