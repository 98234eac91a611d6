/*
 * Drives the ParticleSystem found in Awake by hand, one unscaled time step per Update, and does
 * nothing when the object has none.
 */
#include "ui/UnscaledTimeParticle.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/particles/ParticleSystem.h"

namespace ew {

EW_REGISTER_COMPONENT(UnscaledTimeParticle)

void UnscaledTimeParticle::Awake() { particleSystem_ = gameObject().GetComponent<ParticleSystem>(); }

void UnscaledTimeParticle::OnEnable() {
    if (ParticleSystem* ps = particleSystem_.get()) {
        ps->Play();
        // DisableEmit leaves this flag off, so it is set again for an object that is shown another
        // time.
        ps->emissionEnabled = true;
    }
}

void UnscaledTimeParticle::Update() {
    if (ParticleSystem* ps = particleSystem_.get()) ps->Simulate(Time::unscaledDeltaTime(), true, false);
}

void UnscaledTimeParticle::DisableEmit() {
    if (ParticleSystem* ps = particleSystem_.get()) ps->emissionEnabled = false;
}

}  // namespace ew
