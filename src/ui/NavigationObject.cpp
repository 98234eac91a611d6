/*
 * Shows and hides a screen by playing the tweeners beneath it forwards or backwards. Fade leaves
 * the object active while the reverse plays and starts a timed deactivation; Animate sets
 * canceldisable_, which that timer checks when it wakes, so a screen shown again in time stays up.
 */
#include "ui/NavigationObject.h"

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "ui/UnscaledTimeParticle.h"
#include "ui/tween/XTweener.h"

namespace ew {

EW_REGISTER_COMPONENT(NavigationObject)

void NavigationObject::Awake() { collectTweeners(); }

void NavigationObject::collectTweeners() {
    std::vector<XTweener*> found;
    gameObject().GetComponentsInChildren<XTweener>(found);
    // Collected once and kept: tweeners added later are not played, and destroyed ones are skipped
    // through their empty refs.
    tweeners_.assign(found.begin(), found.end());
    haveTweeners_ = true;
}

void NavigationObject::Animate() {
    // An instant screen is not activated here; a caller that wants it visible must activate the
    // object itself.
    if (time == 0) return;
    canceldisable_ = true;
    // Animate may be called before Awake has run.
    if (!haveTweeners_) collectTweeners();
    gameObject().SetActive(true);
    for (const Ref<XTweener>& ref : tweeners_) {
        XTweener* t = ref.get();
        if (!t) continue;
        t->PlayForward();
        t->SetActive(true);
        t->Start();
        t->Update();
        log::info("updatring " + t->gameObject().name);
    }
}

void NavigationObject::Fade() {
    if (time == 0) {
        gameObject().SetActive(false);
        return;
    }
    for (const Ref<XTweener>& ref : tweeners_) {
        if (XTweener* t = ref.get()) {
            t->PlayReverse();
            t->SetActive(true);
        }
    }
    std::vector<UnscaledTimeParticle*> particles;
    gameObject().GetComponentsInChildren<UnscaledTimeParticle>(particles);
    for (UnscaledTimeParticle* p : particles) p->DisableEmit();
    canceldisable_ = false;
    StartCoroutine(disable());
}

Routine NavigationObject::disable() {
    co_await WaitForSeconds{time};
    if (!canceldisable_) gameObject().SetActive(false);
}

}  // namespace ew
