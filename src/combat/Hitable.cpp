#include "combat/Hitable.h"

#include <string>

#include "combat/DamageText.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/render/TextMesh.h"

namespace ew {

EW_REGISTER_COMPONENT(Hitable)

namespace {

/// How far above the health bar's anchor a damage number ends its rise.
constexpr float kNumberClearance = 1.0f;

}  // namespace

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
            const Vec3 at = transform().position() + Vec3::up();
            number->transform().setPosition(at);
            // The bar sits over the head: a tall body's number rises clear above it.
            if (GameObject* bar = hppan_.get()) {
                if (auto* rising = number->GetComponent<DamageText>()) {
                    const float top = bar->transform().position().y + kNumberClearance;
                    rising->riseAbove(top - at.y);
                }
            }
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
