#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

class ParticleSystem;

/// Keeps a particle effect on a screen playing at normal speed while the game
/// is paused: it steps the system by unscaled time itself.
class UnscaledTimeParticle : public Component {
    EW_COMPONENT(UnscaledTimeParticle, Component)
public:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    /// Stop emitting; particles alive live out.
    void DisableEmit();

private:
    Ref<ParticleSystem> particleSystem_;
};

}  // namespace ew
