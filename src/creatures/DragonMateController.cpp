#include "creatures/DragonMateController.h"

#include <algorithm>
#include <cmath>

#include "dragon/DragonCont.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonMateController)

void DragonMateController::Start() {
    MateController::Start();
    cont = dynamic_cast<DragonCont*>(player.get());
}

DragonCont* DragonMateController::dragon() const {
    return cont.get();
}

void DragonMateController::Update() {
    if (!didmate) return;
    const DragonCont* dragon = cont.get();
    if (!dragon || !dragon->flying) {
        walk();
        return;
    }
    fly();
}

void DragonMateController::fly() {
    Player* self = player.get();
    if (!self) return;
    const float keep = static_cast<float>(mdist);
    if (Hitable* e = enemy.get()) {
        if (!liveEnemy()) return;
        const Vec3 q = transform().InverseTransformPoint(e->transform().position());
        self->h = 2 * bearing(q);
        if (q.magnitude() > keep) {
            self->v = kRunControl;
        } else {
            self->v = 0;
            requestSkill(2, 4);
        }
        return;
    }
    const Player* leader = mate.get();
    if (!leader) return;
    const Transform& lt = leader->transform();
    const Vec3 point = lt.position() + kAheadOffset * lt.forward();
    const Vec3 q = transform().InverseTransformPoint(point);
    const float d = q.magnitude();
    if (d > flydist) foll = true;
    // It holds station once it is close to a leader that stays put: the air gives a dragon
    // no grip to stop on a point, and sent on to within `mdist` it would wheel about it.
    if (d < kHoldShare * keep && leader->v < kStillControl) foll = false;
    if (foll) {
        // Slowed by the bearing: a flying dragon turns at the same rate whatever its speed, so
        // at speed it would circle a point beside it (a hovering leader's) for ever. In the air
        // it can turn where it hovers, so for a point beside or behind it it stops to turn.
        const float b = bearing(q);
        // And it eases off over the last kBraking units: the forward control is smoothed over
        // two seconds in the air, so a dragon that slowed only at the point would sail past it.
        self->v = std::min((d - keep) / kBraking, 1.0f) * std::max(std::cos(b), 0.0f);
        self->h = b;
        const Vec3 n = q.normalized();
        self->p = 2 * (n.y - transform().forward().y);
    } else {
        self->v = 0;
        self->h = 0;
        self->p = 0;
    }
}

}  // namespace ew
