#include "creatures/TerrainGround.h"

#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/render/Terrain.h"

namespace ew {

EW_REGISTER_COMPONENT(TerrainGround)

void TerrainGround::Awake() {
    auto* terrain = GetComponent<Terrain>();
    auto* collider = GetComponent<TerrainCollider>();
    if (!terrain || !collider) {
        log::error(
            "TerrainGround on \"" + gameObject().name +
            "\" needs a Terrain and a TerrainCollider on its object; the ground is not solid");
        return;
    }
    collider->setHeightmap(std::make_shared<const Heightmap>(terrain->heightmap()));
}

}  // namespace ew
