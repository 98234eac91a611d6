#include "platform/particles/ParticleService.h"

#include <algorithm>

#include "platform/core/World.h"
#include "platform/particles/ParticleSystem.h"

namespace ew {

ParticleService::ParticleService(World& world) : world_(world) {}

void ParticleService::animate(float dt) {
    const float unscaled = world_.clock().unscaledDeltaTime;
    running_ = true;
    const std::size_t n = systems_.size();  // systems enabled during the pass step from the next frame
    for (std::size_t i = 0; i < n; ++i) {
        ParticleSystem* s = systems_[i];
        if (s && s->wantsFrameStep()) s->Step(s->useUnscaledTime ? unscaled : dt);
    }
    running_ = false;
    if (holes_) {
        std::erase(systems_, nullptr);
        holes_ = false;
    }
}

void ParticleService::add(ParticleSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void ParticleService::remove(ParticleSystem* system) {
    auto it = std::find(systems_.begin(), systems_.end(), system);
    if (it == systems_.end()) return;
    if (running_) {
        *it = nullptr;
        holes_ = true;
    } else {
        systems_.erase(it);
    }
}

}  // namespace ew
