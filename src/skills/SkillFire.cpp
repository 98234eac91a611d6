#include "skills/SkillFire.h"

#include <cstdint>

#include "combat/Hitable.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace ew {

EW_REGISTER_COMPONENT(SkillFire)

void SkillFire::Start() {
    // The world's own clock, in double: a breath late in a long session ticks as evenly.
    stime_ = atime_ = world().clock().time;
}

void SkillFire::Update() {
    const double now = world().clock().time;
    if (now - stime_ > time) return;
    if (!(now - atime_ > damagetime)) return;
    atime_ = now;
    ++ticks_;
    const Transform& t = transform();
    Physics::OverlapBox(t.position(), range, t.rotation(), static_cast<std::uint32_t>(layermask),
                        found_);
    GameObject* attacker = sender.get();
    // By index: a death handler may make or destroy objects, never query into this list.
    for (std::size_t i = 0; i < found_.size(); ++i) {
        auto* target = found_[i]->gameObject().GetComponent<Hitable>();
        if (!target) continue;
        const float r = Random::global().value();
        target->Hit(static_cast<float>(multipler) * (1 + 0.5f * r), attacker);
    }
    found_.clear();
}

}  // namespace ew
