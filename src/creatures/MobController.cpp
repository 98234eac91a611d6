/*
 * Steers a monster through shared state: `target` decides between wandering and chasing, `speed`
 * and `dir` say how it moves. The `rnd` routine picks timed wander legs and rests, and keeps its
 * rhythm during a chase while `MoveRandom` does nothing. `Update` eases the transform towards
 * `dir`, and `FixedUpdate` pushes the body along the transform's actual forward axis, so a change
 * of heading gives a curved path. `FixedUpdate` also decides when to chase, strike or let go.
 * `Start` has to fill the handles and `startpos` before any of this works.
 */
#include "creatures/MobController.h"

#include <cmath>
#include <string>
#include <string_view>

#include "assets/AssetManager.h"
#include "combat/Hitable.h"
#include "creatures/RegionController.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"

namespace ew {

EW_REGISTER_COMPONENT(MobController)

namespace {

// The animator parameters, set in every physics step of every monster.
constexpr std::string_view kIsMoving = "isMoving";
constexpr std::string_view kSpeed = "Speed";
constexpr std::string_view kAttack = "Attack";

constexpr int kChaseBonus = 10;   // chase speed: rating + 10
constexpr int kWalkBonusMin = 5;  // walking speed: rating + 5 … rating + 9
constexpr int kWalkBonusEnd = 10;
constexpr float kChaseTurnFactor = 3;
constexpr float kRestChance = 0.6f;  // a rest follows when a draw lands above this

}  // namespace

void MobController::Start() {
    anim = GetComponent<Animator>();
    rigid = GetComponent<Rigidbody>();
    if (!anim || !rigid || !player) {
        log::error("MobController on \"" + gameObject().name + "\" needs " +
                   (!player ? "a Player"
                    : !anim ? "an Animator"
                            : "a Rigidbody") +
                   " on its own object; the monster stays where it is");
    }
    // Set before the wander routine starts, because each leg picks its destination around this
    // point.
    startpos = transform().position();
    started_ = true;
    StartCoroutine(rnd());
    if (Player* me = player.get()) {
        me->addDeadTrigger(this, [this](Hitable* d) { Player_deadtrigger(d); });
    }
}

void MobController::OnEnable() {
    // `anim` is empty until `Start` has run, so being enabled before then changes nothing here.
    if (Animator* a = anim.get()) a->SetBool(kIsMoving, true);
}

void MobController::SetTarget(Player* dragon) {
    // A null dragon skips the leash test, which needs a character to measure, and leaves the
    // target as it was.
    if (dragon && beyondLeash(*dragon)) return;
    PlayerController::SetTarget(dragon);
}

Vec3 MobController::homeGround() const {
    if (const Transform* up = transform().parent()) {
        if (up->gameObject().GetComponent<RegionController>()) return up->position();
    }
    // Before its first frame the monster stands where it appeared.
    return started_ ? startpos : transform().position();
}

bool MobController::beyondLeash(const Player& p) const {
    return leash > 0 && Vec3::Distance(p.transform().position(), homeGround()) > leash;
}

void MobController::goHome(Animator& a) {
    target = nullptr;
    const int s = player ? player->speed : 0;
    speed = static_cast<float>(s + kWalkBonusMin);
    // The way back leads to the wander centre, even when the leash is measured from a region's
    // centre. Height is dropped to keep the heading level, and a zero vector, which has no
    // direction, leaves `dir` alone.
    Vec3 home = startpos - transform().position();
    home.y = 0;
    if (home.sqrMagnitude() > 0) dir = Quat::LookRotation(home);
    a.SetBool(kIsMoving, true);
    a.SetFloat(kSpeed, 0);
}

Routine MobController::rnd() {
    // One sequence that loops, rather than one per leg: the same legs and rests,
    // and nothing to allocate as the monster wanders.
    for (;;) {
        Player* me = player.get();
        if (!me || me->Dead) co_return;
        MoveRandom();
        co_await WaitForSeconds{static_cast<float>(Random::global().Range(2, 15))};
        // A held target rules out the rest, which would otherwise zero the speed in mid-chase.
        if (Random::global().value() > kRestChance && !target) {
            speed = 0;
            if (Animator* a = anim.get()) a->SetBool(kIsMoving, false);
            co_await WaitForSeconds{static_cast<float>(Random::global().Range(5, 10))};
        }
    }
}

void MobController::MoveRandom() {
    if (target) return;
    if (Animator* a = anim.get()) {
        a->SetBool(kIsMoving, true);
        a->SetFloat(kSpeed, 0);
    }
    const int s = player ? player->speed : 0;
    speed = static_cast<float>(Random::global().Range(s + kWalkBonusMin, s + kWalkBonusEnd));
    turnspeed = Random::global().Range(0.7f, 1.3f);
    // `togo` only supplies a heading. The leg ends by time and not on arrival, so a monster at
    // speed 11 can walk well past a point 10 units away.
    togo = startpos + getRandom();
    // The vertical part stays: a monster above or below its centre pitches towards it.
    const Vec3 to = togo - transform().position();
    if (to.sqrMagnitude() > 0) dir = Quat::LookRotation(to);
}

Vec3 MobController::getRandom() const {
    const float x = Random::global().Range(-range, range);
    const float z = Random::global().Range(-range, range);
    return {x, 0, z};
}

void MobController::Player_deadtrigger(Hitable* d) {
    (void)d;
    if (deadsfx) AssetManager::PlayClip(deadsfx, transform().position(), 1);
}

void MobController::Update() {
    const Player* me = player.get();
    if (!me || me->Dead) return;
    Transform& t = transform();
    // A share of the remaining turn, not a fixed angle: at 0.02 seconds a frame and a `turnspeed`
    // of 1 it is 2 %, or 6 % while chasing, so the turn slows as it nears `dir`.
    float factor = Time::deltaTime() * turnspeed;
    if (const Player* chased = target.get()) {
        Vec3 to = chased->transform().position() - t.position();
        to.y = 0;
        if (to.sqrMagnitude() > 0) dir = Quat::LookRotation(to);
        factor *= kChaseTurnFactor;
    }
    t.setRotation(Quat::Lerp(t.rotation(), dir, factor));
}

Vec3 MobController::movingVelocity(const Rigidbody& body) const {
    // The forward axis is not levelled or rescaled, so a monster pitched by 60 degrees covers
    // ground at half its speed.
    const Vec3 f = transform().forward();
    return {f.x * speed, body.velocity().y - kExtraFall, f.z * speed};
}

void MobController::FixedUpdate() {
    Player* me = player.get();
    Rigidbody* body = rigid.get();
    Animator* a = anim.get();
    if (!me || me->Dead || !body || !a) return;

    Player* chased = target.get();
    if (!chased) {
        body->setVelocity(movingVelocity(*body));
        return;
    }
    if (chased->Dead) {
        target = nullptr;
        return;
    }
    // Tested before the range, so a target beyond the leash is dropped even when it is close
    // enough to strike.
    if (beyondLeash(*chased)) {
        goHome(*a);
        body->setVelocity(movingVelocity(*body));
        return;
    }
    const Vec3 here = transform().position();
    const Vec3 there = chased->transform().position();
    const float d = Vec3::Distance(there, here);
    if (d >= range) {
        speed = static_cast<float>(me->speed + kChaseBonus);
        body->setVelocity(movingVelocity(*body));
        a->SetBool(kIsMoving, true);
        a->SetFloat(kSpeed, 1);
        if (d > kGiveUpDistance) target = nullptr;
        return;
    }
    // The height gap cannot exceed `d`, which is below `range` here, so it matters only for a
    // range above 10: at 20, a target 12 units higher is let go.
    if (d > kInRangeGiveUpDistance || std::fabs(there.y - here.y) > kGiveUpHeight) {
        target = nullptr;
        return;
    }
    body->setVelocity({0, body->velocity().y - kExtraFall, 0});
    a->SetBool(kIsMoving, false);
    const float now = Time::time();
    // With `timelattack` starting at -1, the first strike has to wait until the game clock passes
    // 1.
    if (now - timelattack <= kStrikeInterval) return;

    a->SetTrigger(kAttack);
    if (attacksound) AssetManager::PlayClip(attacksound, here, 1);
    timelattack = now;
    chased->Hit(static_cast<float>(me->attack), &gameObject());
    // Read again because the strike may have ended the target. A speed of 0 then keeps the monster
    // standing until a new leg or chase sets another.
    const Player* after = target.get();
    if (!after || after->HP <= 0) speed = 0;
}

}  // namespace ew
