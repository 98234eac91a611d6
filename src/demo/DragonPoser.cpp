/*
 * Poses a dragon for viewing and steps a camera through fixed views. Start does the one-time
 * setup, and Update rewrites the animator's parameters each frame and counts down to the next
 * skill. The camera part moves only at the start and on a key press.
 */
#include "demo/DragonPoser.h"

#include <algorithm>

#include "combat/Player.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"
#include "skills/PlayerSkills.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonPoser)
EW_REGISTER_COMPONENT(ViewStepper)

void DragonPoser::Start() {
    GameObject* d = dragon.get();
    if (!d) return;
    if (auto* body = d->GetComponent<Rigidbody>()) body->isKinematic = true;
    if (grown) {
        for (Transform* c : d->transform().children()) {
            if (c->gameObject().name == "rend") c->gameObject().SetActive(true);
        }
    }
    nextSkill_ = 1;
    if (die) {
        if (auto* anim = d->GetComponentInChildren<Animator>()) anim->SetTrigger("Die");
    }
}

void DragonPoser::Update() {
    GameObject* d = dragon.get();
    Animator* anim = d ? d->GetComponentInChildren<Animator>() : nullptr;
    if (!anim) return;
    anim->SetBool("Flying", flying);
    anim->SetBool("isMoving", speed > 0.05f);
    anim->SetFloat("Speed", speed);
    anim->SetFloat("height", flying ? 20.0f : 0.0f);
    anim->SetFloat("v", d->transform().forward().y);
    if (skill > 0) {
        // The first cast comes one second after the start, later ones skillEvery apart. The
        // countdown is set anew, not added to, so the overshoot of a long frame is dropped.
        nextSkill_ -= Time::deltaTime();
        if (nextSkill_ <= 0) {
            nextSkill_ = skillEvery;
            // Through the skill table, as a mate casts, so the hit makes its effect; the
            // poser keeps the mana up, a viewing scene has nothing to regenerate it.
            if (auto* table = d->GetComponentInChildren<PlayerSkills>()) {
                if (Player* p = table->player.get()) p->MP = std::max(p->MP, 100.0f);
                // The skill field counts from 1 and keeps 0 for none, while the table's index is
                // one lower: skill 1 casts entry 0.
                table->MAttack(skill - 1);
            }
        }
    }
}

void ViewStepper::Start() {
    show();
}

void ViewStepper::Update() {
    if (views.empty() || !HardwareInput::GetKeyDown(key)) return;
    // Wraps round: with three views the index runs 0, 1, 2, 0.
    at_ = (at_ + 1) % views.size();
    show();
}

void ViewStepper::show() {
    if (views.empty()) return;
    transform().SetPositionAndRotation(views[at_].position, views[at_].rotation);
}

}  // namespace ew
