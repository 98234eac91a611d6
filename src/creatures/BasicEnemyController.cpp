/*
 * Steers a character by writing only its v and h, towards a single point, togo. The wander cycle
 * in rnd and a held target both write that point, and Update turns it into controls each frame.
 * Start fixes startpos before launching the cycle, because every wander point is an offset from
 * it.
 */
#include "creatures/BasicEnemyController.h"

#include <cmath>

#include "creatures/RegionController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/math/Random.h"

namespace ew {

EW_REGISTER_COMPONENT(BasicEnemyController)

void BasicEnemyController::Start() {
    startpos = transform().position();
    started_ = true;
    StartCoroutine(rnd());
    if (Player* me = player.get()) {
        me->showdamage = true;
    } else {
        log::error("BasicEnemyController on \"" + gameObject().name +
                   "\" needs a Player on its object; the walker stands still");
    }
}

void BasicEnemyController::SetTarget(Player* pl) {
    // A null target skips the leash test and goes straight to the base class.
    if (pl && leash > 0) {
        // Before its first frame the walker stands where it appeared.
        Vec3 home = started_ ? startpos : transform().position();
        if (const Transform* up = transform().parent()) {
            if (up->gameObject().GetComponent<RegionController>()) home = up->position();
        }
        if (Vec3::Distance(pl->transform().position(), home) > leash) return;
    }
    PlayerController::SetTarget(pl);
}

Routine BasicEnemyController::rnd() {
    for (;;) {
        const Player* me = player.get();
        if (!me || me->Dead) co_return;
        MoveRandom();
        co_await WaitForSeconds{static_cast<float>(Random::global().Range(2, 15))};
    }
}

void BasicEnemyController::MoveRandom() {
    togo = startpos + getRandom();
}

Vec3 BasicEnemyController::getRandom() const {
    const float x = Random::global().Range(-range, range);
    const float z = Random::global().Range(-range, range);
    return {x, 0, z};
}

void BasicEnemyController::Update() {
    Player* me = player.get();
    if (!me) return;
    if (me->Dead) {
        // A fallen walker stays where it fell.
        me->v = 0;
        me->h = 0;
        return;
    }
    if (const Player* chased = target.get()) togo = chased->transform().position();
    const Vec3 q = transform().InverseTransformPoint(togo);
    const float d = q.magnitude();
    if (d > kStopDistance) {
        me->v = 1;
        // The bearing in radians is used directly as the turn input: a point straight to the right
        // gives about 1.57, one dead ahead 0.
        me->h = std::atan2(q.x, q.z);
        // togo keeps the position just copied, so with attackrange 5 a target 20 units off is
        // dropped at once, yet the walker heads for that spot until the next wander leg.
        if (d > attackrange) target = nullptr;
    } else {
        me->v = 0;
        me->h = 0;
    }
}

}  // namespace ew
