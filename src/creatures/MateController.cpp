#include "creatures/MateController.h"

#include <algorithm>
#include <cmath>

#include "creatures/BasicPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Random.h"
#include "platform/services/Prefs.h"
#include "skills/PlayerSkills.h"

namespace ew {

EW_REGISTER_COMPONENT(MateController)

namespace {
constexpr int kDefaultLayer = 0;
// The least share of the run control while turning towards a point beside or behind.
constexpr float kTurnCreep = 0.2f;
// The least share of it at the edge of the keeping distance, while following.
constexpr float kApproachCreep = 0.25f;
}  // namespace

std::string MateController::storeKey() const {
    return "mate" + gameObject().name;
}

void MateController::Start() {
    skills = gameObject().GetComponentInChildren<PlayerSkills>();
    const int stored = Prefs::global().GetInt(storeKey(), 0);
    didmate = stored == 1;
    if (didmate) mmate();
}

void MateController::mmate() {
    if (mate) return;
    Player* leader = BasicPlayerController::pl.get();
    if (!leader) {
        log::warning("MateController \"" + gameObject().name +
                     "\": there is no player's character to follow");
        return;
    }
    mate = leader;
    leader->mates.emplace_back(this);
    gameObject().setLayer(kDefaultLayer);
}

void MateController::makemate() {
    const Player* leader = BasicPlayerController::pl.get();
    const Player* self = player.get();
    if (didmate || !leader || !self || leader->level < self->level) return;
    Prefs::global().SetInt(storeKey(), 1);
    didmate = true;
    mmate();
}

PlayerSkills* MateController::skillTable() const {
    return skills.get();
}

float MateController::bearing(const Vec3& local) {
    return std::atan2(local.x, local.z);
}

float MateController::runControl(float b) {
    // A walking dragon covers about 20 units a second at this control but turns at only
    // about `h` radians a second: at full run it would circle a point beside it for ever.
    // It runs flat out at what lies ahead and slows to a creep to turn towards what does
    // not (on the spot it would barely turn against the ground's grip).
    return kRunControl * turnShare(b);
}

float MateController::turnShare(float b) {
    return std::max(std::cos(b), kTurnCreep);
}

Hitable* MateController::liveEnemy() {
    Hitable* e = enemy.get();
    if (e && e->Dead) {
        enemy = nullptr;
        return nullptr;
    }
    return e;
}

void MateController::requestSkill(int first, int last) {
    const float now = Time::time();
    if (now - lattack <= kSkillInterval) return;
    lattack = now;
    if (PlayerSkills* table = skills.get()) table->MAttack(Random::global().Range(first, last));
}

void MateController::Update() {
    if (didmate) walk();
}

void MateController::walk() {
    Player* self = player.get();
    if (!self) return;
    if (Hitable* e = enemy.get()) {
        if (!liveEnemy()) return;
        const Vec3 q = transform().InverseTransformPoint(e->transform().position());
        const float b = bearing(q);
        self->h = 2 * b;
        if (q.magnitude() <= static_cast<float>(mdist)) {
            self->v = 0;
            requestSkill(0, 3);
        } else {
            self->v = runControl(b);
        }
        return;
    }
    const Player* leader = mate.get();
    if (!leader) return;  // the character it followed is gone: it stands
    const Transform& lt = leader->transform();
    const Vec3 spot = lt.position() + kSideOffset * lt.right();
    // Measured over the ground: on a slope, or beside a character standing taller, the spot
    // can lie more than the keeping distance above or below the mate, which would then never
    // come within it and circle the spot for ever.
    Vec3 gap = spot - transform().position();
    gap.y = 0;
    const float d = gap.magnitude();
    const float keep = static_cast<float>(mdist);
    if (d > 2 * keep) foll = true;
    if (d < keep && leader->v < kStillControl) foll = false;
    if (d <= keep) {
        self->v = 0;
        self->h = 0;
    } else {
        const float b = bearing(transform().InverseTransformDirection(gap));
        self->v = runControl(b) * approachShare(d, keep);
        self->h = b;
    }
}

float MateController::approachShare(float d, float keep) {
    // Full run from twice the keeping distance out, down to a quarter at its edge: close in,
    // the mate turns nearly on the spot instead of orbiting it just out of reach.
    if (keep <= 0) return 1;
    return std::clamp((d - keep) / keep, kApproachCreep, 1.0f);
}

}  // namespace ew
