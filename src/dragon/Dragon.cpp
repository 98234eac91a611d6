/*
 * Moves a dragon on the ground, in powered flight and in a glide, and lets it cast skills, take
 * blows and die. OnAnimatorMove smooths the forward input and notes the animator's state;
 * FixedUpdate probes the ground, may take off by itself, and turns input and root motion into body
 * velocities; Update levels the attitude. Buttons arrive through actions registered in Awake, and
 * skills share one cooldown clock, lastskill. A blow calls off an effect still waiting for its
 * delay, and death replaces the dragon with a ragdoll.
 */
#include "dragon/Dragon.h"

#include <string>
#include <string_view>

#include "assets/SoundPool.h"
#include "input/CrossInput.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew {

EW_REGISTER_COMPONENT(Dragon)
EW_ANIMATION_EVENT(Dragon, flap)

const int Dragon::landing = Animator::StringToHash("Ground");

namespace {

// Animator parameters.
constexpr std::string_view kHit = "Hit";
constexpr std::string_view kFire = "Fire";
constexpr std::string_view kAttack = "Attack";
constexpr std::string_view kTurn = "Turn";
constexpr std::string_view kFlying = "Flying";
constexpr std::string_view kGliding = "Gliding";
constexpr std::string_view kIsMoving = "isMoving";
constexpr std::string_view kHeight = "height";
constexpr std::string_view kSpeed = "Speed";
constexpr std::string_view kDir = "dir";
constexpr std::string_view kSkill = "Skill";

constexpr float kLevelRate = 2;          // roll and pitch decay, fraction per second
constexpr float kInputSmoothing = 2;     // forward input, fraction per second
constexpr float kCodeWalkThreshold = 0.2f;
constexpr float kCodeWalkSpeed = 15;
constexpr float kGroundFall = 1;         // extra fall per physics step on the ground
constexpr float kGroundTurn = 2;         // rad/s per unit of horizontal input
constexpr float kFlightTurn = 50;        // × dt, rad/s per unit of horizontal input
constexpr float kGlideRoll = -60;        // degrees per second per unit of horizontal input
constexpr float kGlidePitch = 95;        // degrees per second per unit of vertical input
constexpr float kClimb = 10;             // × the climb curve
constexpr float kDive = -10;
constexpr float kFlightThrust = 0.5f;    // × speed per unit of vertical input
constexpr float kFlightResponse = 0.5f;  // horizontal velocity, fraction per second
constexpr float kGlideResponse = 3;      // fraction per second toward forward × speed
constexpr float kTakeOffKick = 20;       // upward acceleration of an automatic take-off
constexpr float kWindSpeed = 100;        // rigid-body speed of a full wind
constexpr float kAmbienceHeight = 200;   // silent from here up
constexpr float kRevertDelay = 0.3f;
constexpr float kOneShotMinDistance = 100;

}  // namespace

void Dragon::Awake() {
    Hitable::Awake();
    GameGUI::RegisterP("Fly", [this](const std::vector<GValue>& b) { Fly(b); }, this);
    GameGUI::RegisterP("Fire", [this](const std::vector<GValue>& b) { Fire(b); }, this);
    GameGUI::RegisterP("Glide", [this](const std::vector<GValue>& b) { Glide(b); }, this);
    // Each action holds its own copy: later edits of the table do not reach it.
    for (const Skill& s : skills) {
        GameGUI::RegisterP(
            "Skill_" + s.name, [this, s](const std::vector<GValue>&) { cast(s); }, this);
    }
}

void Dragon::Start() {
    Hitable::Start();
    anim = gameObject().GetComponentInChildren<Animator>(true);
    rigid = GetComponent<Rigidbody>();
    const int own = gameObject().layer();
    // Every layer but the dragon's own, so the ground probe, which starts above its position, does
    // not hit its own body. On layer 8, bit 8 alone is cleared.
    layermask = ~(1u << static_cast<unsigned>(own));
    Physics::IgnoreLayerCollision(own, kIgnoredLayer);
    if (!rigid) {
        log::error("Dragon on \"" + gameObject().name +
                   "\" needs a Rigidbody on its own object; it cannot move");
    }
    if (Transform* hips = transform().Find(root)) {
        if (Rigidbody* body = rigid.get()) body->setCenterOfMass(hips->localPosition());
    } else {
        log::error("Dragon on \"" + gameObject().name + "\": root \"" + root +
                   "\" names no child; the centre of mass is left as it is");
    }
    // Only reports: casting such a skill still plays the attack and restarts the cooldown, but
    // spawnEffect makes nothing.
    for (const Skill& s : skills) {
        if (!s.obj || !s.pos) {
            log::error("Dragon on \"" + gameObject().name + "\": skill \"" + s.name +
                       "\" needs both an effect (obj) and a mount point (pos)");
        }
    }
}

void Dragon::Update() {
    const float dt = Time::deltaTime();
    tmp = transform().eulerAngles();
    // In a frame of 0.02 s this is 0.04, so 4 % of the remaining roll and pitch goes; yaw is kept.
    const float t = Mathf::Clamp01(kLevelRate * dt);
    // LerpAngle takes the short way round: at t 0.04 a roll of 350 goes to 350.4, where a plain
    // lerp would swing it back to 336.
    tmp.z = Mathf::LerpAngle(tmp.z, 0, t);
    tmp.x = Mathf::LerpAngle(tmp.x, 0, t);
    transform().setEulerAngles(tmp);

    Animator* a = anim.get();
    if (a && CrossInput::GetButtonDown("Turn")) a->SetTrigger(kTurn);
    // Full at height 0, half at 100, zero at 200.
    if (AudioSource* amb = ambience.get()) amb->setVolume((kAmbienceHeight - height) / kAmbienceHeight);
}

void Dragon::OnAnimatorMove(Animator& animator) {
    const float dt = Time::deltaTime();
    // With game time stopped, the smoothed input and the noted state keep their values.
    if (dt == 0) return;
    const float v = CrossInput::vertical();
    const float h = CrossInput::horizontal();
    // Kept for FixedUpdate, which takes off by itself only from a state tagged "Ground".
    curranimhash = animator.GetCurrentAnimatorStateInfo(0).tagHash;
    smoothv = Mathf::Lerp(smoothv, v, Mathf::Clamp01(kInputSmoothing * dt));
    if (!flying) {
        // The smoothed input fades only gradually after release, so the code-driven walk needs a
        // threshold to stop; the animated walk goes by the raw input.
        isMoving = nomecan ? Mathf::Abs(smoothv) > kCodeWalkThreshold : v != 0;
        animator.SetBool(kIsMoving, isMoving);
        animator.SetFloat(kSpeed, smoothv);
    } else if (gliding) {
        animator.SetFloat(kDir, -smoothv);
        // Sideways input rolls only while the vertical input is not positive; pitch follows in
        // either case. At full input and 0.02 s these are -1.2 and 1.9 degrees, against which
        // Update keeps levelling.
        if (v <= 0) transform().Rotate(Vec3(0, 0, h * kGlideRoll * dt));
        transform().Rotate(Vec3(v * kGlidePitch * dt, 0, 0));
    } else {
        animator.SetFloat(kSpeed, smoothv);
    }
}

void Dragon::probeGround() {
    // Starting above the position lets the ray find ground that lies level with it or slightly
    // above. The measured height therefore includes this lift.
    const Vec3 origin = transform().position() + Vec3::up() * kProbeLift;
    if (Physics::Raycast(origin, Vec3::down(), kNoGround, layermask, hit)) {
        const GameObject* ground = hit.gameObject();
        // Water reads like empty air: it gives the same height as a ray that hits nothing.
        height = ground && ground->layer() == kWaterLayer ? kNoGround : hit.distance;
        log::info("hitt");
    } else {
        height = kNoGround;
    }
}

Vec3 Dragon::turnVelocity(const Vec3& rootAngular, float h, float dt) const {
    // The input part scales with the step: at 0.02 s, full input adds 50 × 0.02 = 1 rad/s about
    // the dragon's own up axis.
    return rootAngular + transform().up() * (h * kFlightTurn * dt);
}

void Dragon::FixedUpdate() {
    const float dt = Time::fixedDeltaTime();
    // Comes first, since the take-off test and the animator below both need this step's height.
    probeGround();
    // An ordered landing clears flying while the dragon is still high up; waiting for a "Ground"
    // state keeps it from taking off again before the animator has got there.
    if (!flying && height > kTakeOffHeight && curranimhash == landing) fly();
    Animator* a = anim.get();
    if (a) a->SetFloat(kHeight, height);
    Rigidbody* body = rigid.get();
    if (!body) return;
    if (AudioSource* w = wind.get()) w->setVolume(Mathf::Clamp01(body->velocity().magnitude() / kWindSpeed));

    const float h = CrossInput::horizontal();
    const float v = CrossInput::vertical();
    const Vec3 rootVelocity = a ? a->velocity() : Vec3::zero();
    const Vec3 rootAngular = a ? a->angularVelocity() : Vec3::zero();
    const Vec3 forward = transform().forward();
    Vec3 w;
    if (!flying) {
        Vec3 planar = rootVelocity;
        if (nomecan) planar = isMoving ? forward * (smoothv * kCodeWalkSpeed) : Vec3::zero();
        // The fall builds on the body's present vertical speed, one unit more each step: -3
        // becomes -4. Only the horizontal part comes from the walk.
        rvel = Vec3(planar.x, body->velocity().y - kGroundFall, planar.z);
        w = rootAngular + transform().up() * (h * kGroundTurn);
    } else if (!gliding) {
        float climb = 0;
        // The curve is read at the running game time, not at the time since the press. With both
        // buttons held, climbing wins.
        if (CrossInput::GetButton("FlyUp")) climb = flyup.Evaluate(Time::time()) * kClimb;
        else if (CrossInput::GetButton("FlyDown")) climb = kDive;
        // With a speed of 40, full input adds 20 along the forward direction.
        const Vec3 target = rootVelocity + forward * (v * speed * kFlightThrust);
        // At 0.02 s this is 0.01, so horizontal velocity builds up slowly, while the vertical one
        // is set outright each step.
        const float t = Mathf::Clamp01(dt * kFlightResponse);
        rvel.x = Mathf::Lerp(rvel.x, target.x, t);
        rvel.z = Mathf::Lerp(rvel.z, target.z, t);
        rvel.y = target.y + climb;
        w = turnVelocity(rootAngular, h, dt);
    } else {
        // Starts from the velocity last commanded, kept in rvel, and turns it toward where the
        // nose points. Root motion has no part here, so pitch and heading steer the glide.
        rvel = Vec3::Lerp(rvel, forward * speed, dt * kGlideResponse);
        w = turnVelocity(rootAngular, h, dt);
    }
    body->setAngularVelocity(w);
    body->setVelocity(rvel);
}

void Dragon::Fly(const std::vector<GValue>&) {
    // Only landing has a ceiling; a take-off order is accepted at any height.
    if (flying && height >= kLandingCeiling) {
        // Too high to land: the control screens the button switched go back.
        if (UI) StartCoroutine(disablelater());
        return;
    }
    flying = !flying;
    if (Animator* a = anim.get()) a->SetBool(kFlying, flying);
    // Restarts the shared cooldown: after an ordered take-off, a skill with a time of 2 must wait
    // 2 seconds.
    if (flying) lastskill = Time::time();
}

Routine Dragon::disablelater() {
    co_await WaitForSeconds{kRevertDelay};
    switchScreen("Grounded", false);
    switchScreen("Flying", true);
    log::info("opps2");
}

void Dragon::fly() {
    flying = true;
    if (Animator* a = anim.get()) a->SetBool(kFlying, true);
    if (allmecanim) {
        if (Rigidbody* body = rigid.get()) body->AddForce(Vec3::up() * kTakeOffKick, ForceMode::Acceleration);
    }
    if (UI) {
        switchScreen("Grounded", false);
        switchScreen("Flying", true);
    }
}

void Dragon::Glide(const std::vector<GValue>&) {
    // Flips on the ground too, but movement there ignores it until the dragon flies.
    gliding = !gliding;
    if (Animator* a = anim.get()) a->SetBool(kGliding, gliding);
    log::info("glide");
    lastskill = Time::time();
}

void Dragon::Fire(const std::vector<GValue>&) {
    if (Animator* a = anim.get()) a->SetTrigger(kFire);
}

void Dragon::cast(const Skill& s) {
    const float now = Time::time();
    // Each skill holds its own time against the one shared clock. Two seconds after any cast, a
    // skill with a time of 3 is refused and one with a time of 1 goes through.
    if (now - lastskill < s.time) return;
    if (Animator* a = anim.get()) {
        a->SetTrigger(kAttack);
        a->SetInteger(kSkill, s.Attack);
    }
    // Forgets earlier blows, so that only one landing after this cast can call off the delayed
    // effect.
    gethit = false;
    lastskill = now;
    if (s.delay == 0) {
        spawnEffect(s);
    } else {
        StartCoroutine(delayedcopy(s));
    }
}

// Takes the skill by value: the coroutine outlives the call that started it, and a reference might
// not last through the wait.
Routine Dragon::delayedcopy(Skill s) {
    co_await WaitForSeconds{s.delay};
    // The cooldown is not given back for an effect called off.
    if (gethit) co_return;
    GameObject* effect = spawnEffect(s);
    if (!effect || !s.rigid) co_return;
    // Let go from the mount, so the thrown effect no longer follows the dragon's movements.
    effect->transform().SetParent(nullptr, true);
    Rigidbody* thrown = effect->GetComponentInChildren<Rigidbody>(true);
    Rigidbody* body = rigid.get();
    // Begins with the dragon's own velocity; starting at rest, it would fall behind a dragon in
    // flight.
    if (thrown && body) thrown->setVelocity(body->velocity());
}

GameObject* Dragon::spawnEffect(const Skill& s) {
    const GameObject* templ = s.obj.get();
    GameObject* mount = s.pos.get();
    if (!templ || !mount) return nullptr;
    GameObject* effect = world().Instantiate(*templ, &mount->transform());
    Transform& t = effect->transform();
    // The effect sits exactly on the mount and takes its rotation and scale; the template's own
    // placement is dropped.
    t.setLocalPosition(Vec3::zero());
    t.setLocalRotation(Quat::identity());
    t.setLocalScale(Vec3::one());
    return effect;
}

void Dragon::Hit(float val, GameObject* attacker) {
    (void)attacker;
    Hitable::Hit(val, nullptr);
    if (Animator* a = anim.get()) a->SetTrigger(kHit);
    playclip(sfxhit, transform().position(), Random::global().Range(0.8f, 1.1f));
    gethit = true;
}

void Dragon::OnDead(GameObject* attacker) {
    (void)attacker;
    Die();
}

void Dragon::Die() {
    // Without a ragdoll nothing happens here: the dragon stays and the screens are left alone.
    const GameObject* templ = Ragdoll.get();
    // Once replaced, the dragon is only waiting for the frame's end: a second
    // fatal blow in that frame must not leave a second body.
    if (!templ || died) return;
    died = true;
    GameObject* body = world().Instantiate(*templ);
    // The ragdoll carries on with the dragon's velocity instead of dropping from a standstill.
    if (Rigidbody* falling = body->GetComponentInChildren<Rigidbody>(true)) {
        if (Rigidbody* own = rigid.get()) falling->setVelocity(own->velocity());
    }
    CopyTransformsRecurse(transform(), body->transform());
    world().Destroy(&gameObject());
    switchScreen("ingame", false);
    switchScreen("gameover", true);
    switchScreen("GameOver", true);
    switchScreen("Game", false);
}

// Walks the ragdoll's tree and looks up each part by name in the dragon's. A part without a match
// keeps its pose, and its children are not visited. Parents go before children, because moving a
// parent carries its children along.
void Dragon::CopyTransformsRecurse(const Transform& src, Transform& dst) {
    dst.SetPositionAndRotation(src.position(), src.rotation());
    dst.setLocalScale(src.localScale());
    for (Transform* part : dst.children()) {
        if (const Transform* same = src.Find(part->gameObject().name)) {
            CopyTransformsRecurse(*same, *part);
        }
    }
}

void Dragon::OnCollisionEnter(const Collision& c) {
    // A crash kills only in a glide, and only the first contact decides whether it was the head.
    if (!Ragdoll || !flying || !gliding || died || c.contacts.empty()) return;
    const Collider* part = c.contacts.front().thisCollider;
    if (part && part->gameObject().name == "head") Die();
}

void Dragon::flap() {
    playclip(sfx_flap, transform().position(), Random::global().Range(0.5f, 1.5f));
}

GameObject* Dragon::playclip(const AudioClipPtr& clip, const Vec3& position, float pitch) {
    // A sound left unset is skipped, so callers need not check for it.
    if (!clip) return nullptr;
    // A pooled sound object, the caller's for the clip's length.
    AudioSource* source = SoundPool::current().take(clip, position, clip->length());
    source->setPitch(pitch);
    source->setMinDistance(kOneShotMinDistance);
    source->Play();
    return &source->gameObject();
}

void Dragon::switchScreen(const char* key, bool show) const {
    // A missing screen only brings a warning, so the remaining switches in Die still take place.
    if (NavigationObject* screen = NavigationManager::Get(key)) {
        screen->gameObject().SetActive(show);
    } else {
        log::warning(std::string("Dragon on \"") + gameObject().name + "\": no screen \"" + key +
                     "\" in the scene");
    }
}

}  // namespace ew
