/*
 * Start fills a pool from the template, or disables the component if there is none. Each Update
 * first returns expired copies, then hands out at most one new copy at a random angle on the ring.
 */
#include "demo/PoolShowcase.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/math/Random.h"

namespace ew {

EW_REGISTER_COMPONENT(PoolShowcase)

void PoolShowcase::Start() {
    if (!prefab) {
        log::warning("PoolShowcase on \"" + gameObject().name + "\" has no prefab; it does nothing");
        setEnabled(false);
        return;
    }
    pool_.Initialize(*prefab, amount);
    nextAt_ = Time::time();
}

void PoolShowcase::Update() {
    const float now = Time::time();
    // Give back what has served its time; the pool may also have taken some back itself.
    for (Out& o : out_) {
        if (o.copy && now >= o.returnAt) pool_.ReturnObject(o.copy.get());
    }
    // Uses the same time as the loop above, so every copy just returned also leaves the list.
    std::erase_if(out_, [&](const Out& o) { return !o.copy || now >= o.returnAt || !o.copy->activeSelf(); });
    if (now < nextAt_) return;
    // Counted from now, so a long frame brings one copy and not a burst.
    nextAt_ = now + interval;
    GameObject* copy = pool_.GetObject();
    if (!copy) return;
    const float angle = Random::global().Range(0.0f, 360.0f);
    copy->transform().setPosition(transform().position() + Quat::Euler(0, angle, 0) * Vec3(0, 0, radius));
    out_.push_back({copy, now + lifetime});
    ++handedOut_;
}

void PoolShowcase::OnDestroy() { pool_.Destroy(); }

}  // namespace ew
