#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Heightmap.h"
#include "platform/core/Reflection.h"

namespace ew {

struct TriangleMesh;

/// Makes a terrain solid: at creation it gives the TerrainCollider on its object
/// the very heights the Terrain on its object is drawn from, so creatures walk
/// on the ground the player sees and spawn probes land on it.
///
/// Water is waded, not walked on: under shallow water the ground is the bed, so
/// legs go under the surface. Where the water is deeper than `deepWater` (0: no
/// limit) an invisible wall stands along that depth line, from under the bed to
/// `wallHeight` above the surface, so nothing walks out into the deep; anything
/// that gets there all the same (a dragon that lands, a monster thrown) stands on
/// a floor at that depth instead of sinking to the bottom.
class TerrainGround : public Component {
    EW_COMPONENT(TerrainGround, Component)
  public:
    float deepWater = 0;
    float wallHeight = 2.5f;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("deepWater", &TerrainGround::deepWater, Range{0, 10000});
        f("wallHeight", &TerrainGround::wallHeight, Range{0, 10000});
    }

    void Awake() override;

    /// The heights creatures walk on: the terrain's, held at `waterLevel − deep`
    /// where the water is deeper (deep 0: unchanged).
    static Heightmap WalkableHeights(const Heightmap& map, float waterLevel, float deep);
    /// The walls along the line where the water is `deep` deep (none for deep 0), in
    /// the terrain's frame, reaching from 1 below that depth to `height` above the water,
    /// every square faced both ways so that rays find it from either side.
    static std::shared_ptr<TriangleMesh> DeepWaterWall(const Heightmap& map, float waterLevel,
                                                       float deep, float height);
};

}  // namespace ew
