/*
 * Keeps the enabled particle systems in a list and steps each one by scaled or unscaled time.
 */
#include "platform/particles/ParticleService.h"

#include "platform/core/World.h"
#include "platform/particles/ParticleSystem.h"

namespace ew {

ParticleService::ParticleService(World& world) : world_(world) {}

void ParticleService::animate(float dt) {
    const float unscaled = world_.clock().unscaledDeltaTime;
    // Systems enabled during the pass step from the next frame.
    systems_.forEach([&](ParticleSystem& s) {
        // A stopped system is still stepped while it holds particles, so they can age out.
        if (s.wantsFrameStep()) s.Step(s.useUnscaledTime ? unscaled : dt);
    });
}

void ParticleService::add(ParticleSystem* system) { systems_.add(system); }

void ParticleService::remove(ParticleSystem* system) { systems_.remove(system); }

}  // namespace ew
