#pragma once

#include <vector>

#include "platform/core/ComponentList.h"
#include "platform/core/Subsystem.h"

namespace ew {

class ParticleSystem;
class World;

/// Steps every enabled ParticleSystem of a world in phase 7 of the frame
/// (after the animators), by the scaled frame time or, for systems that ask
/// for it, the unscaled one. Paused systems are left alone. Systems join and
/// leave it themselves.
class ParticleService : public Subsystem {
public:
    explicit ParticleService(World& world);

    int priority() const override { return 10; }
    void animate(float dt) override;

    void add(ParticleSystem* system);
    void remove(ParticleSystem* system);

private:
    World& world_;
    ComponentList<ParticleSystem> systems_;
};

}  // namespace ew
