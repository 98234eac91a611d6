#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// Makes a terrain solid: at creation it gives the TerrainCollider on its object
/// the very heights the Terrain on its object is drawn from, so creatures walk
/// on the ground the player sees and spawn probes land on it.
class TerrainGround : public Component {
    EW_COMPONENT(TerrainGround, Component)
  public:
    void Awake() override;
};

}  // namespace ew
