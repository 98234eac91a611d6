#include "combat/Hitable.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/render/TextMesh.h"

namespace ew {

EW_REGISTER_COMPONENT(Hitable)

void Hitable::Start() {
    Transform* bar = transform().Find("HP");
    if (!bar) return;
    hppan_ = &bar->gameObject();
    hpscale_ = bar->localScale();
    if (maxhp == 0) maxhp = Mathf::ToIntSaturated(HP);
    updateBar();
}

void Hitable::updateBar() {
    GameObject* bar = hppan_.get();
    if (!bar) return;
    // A maximum of 0 (health below 1 when the bar was set up) shows an empty bar
    // rather than an infinite one.
    hpscale_.x = Dead || maxhp == 0 ? 0.0f : HP / static_cast<float>(maxhp) * 10;
    bar->transform().setLocalScale(hpscale_);
}

void Hitable::Hit(float val, GameObject* attacker) {
    if (Dead) return;
    if (showdamage) {
        GameObject* templ = Resources::LoadTemplate("HitText");
        if (!templ || !templ->GetComponentInChildren<TextMesh>(true)) {
            static bool reported = false;
            if (!reported) {
                reported = true;
                log::error("the template \"HitText\" with a TextMesh is missing; damage numbers are not shown");
            }
        } else {
            GameObject* number = world().Instantiate(*templ);
            number->GetComponentInChildren<TextMesh>(true)->text = std::to_string(Mathf::ToIntSaturated(val * 10.0f));
            number->transform().setPosition(transform().position() + Vec3::up());
        }
    }
    HP -= val;
    if (HP <= 0) {
        Dead = true;
        OnDead(attacker);
        deadtrigger_(this);
        hpscale_.x = 0;
        if (GameObject* bar = hppan_.get()) bar->transform().setLocalScale(hpscale_);
    } else {
        updateBar();
    }
}

}  // namespace ew
