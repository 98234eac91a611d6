/*
 * Turns a terrain's heights into solid ground at creation. Awake gives the collider a copy of the
 * heights with the deep parts raised to a floor, then builds a wall mesh along the edge of that
 * floor and hangs it on a child object. Both helpers work only from their arguments and take the
 * depth line as water level minus depth, so floor and wall meet at the same height. A depth of
 * zero or less turns both off.
 */
#include "creatures/TerrainGround.h"

#include <algorithm>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/render/Terrain.h"

namespace ew {

EW_REGISTER_COMPONENT(TerrainGround)

Heightmap TerrainGround::WalkableHeights(const Heightmap& map, float waterLevel, float deep) {
    Heightmap walk = map;
    if (deep <= 0) return walk;
    // With water at 10 and a depth of 3 the floor is 7: a bed at 2 is raised to 7, a bed at 8
    // stays.
    const float floor = waterLevel - deep;
    for (float& h : walk.heights) h = std::max(h, floor);
    return walk;
}

std::shared_ptr<TriangleMesh> TerrainGround::DeepWaterWall(const Heightmap& map, float waterLevel,
                                                           float deep, float height) {
    auto wall = std::make_shared<TriangleMesh>();
    const float step = map.spacing();
    if (deep <= 0 || step <= 0) return wall;
    const float line = waterLevel - deep;
    const float bottom = line - 1, top = waterLevel + height;
    auto addSegment = [&](Vec3 a, Vec3 b) {
        // Taken before the four vertices go in, so the indices below count from this quad's first
        // one.
        const auto base = static_cast<std::uint32_t>(wall->vertices.size());
        wall->vertices.push_back({a.x, bottom, a.z});
        wall->vertices.push_back({b.x, bottom, b.z});
        wall->vertices.push_back({b.x, top, b.z});
        wall->vertices.push_back({a.x, top, a.z});
        // Both faces: a walker's look ahead sees the wall from the shallows, and from the deep
        // side too if it got out there.
        for (std::uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u, 0u, 2u, 1u, 0u, 3u, 2u})
            wall->indices.push_back(base + k);
    };
    // Marching squares over the cells: where the depth line crosses a cell's edges.
    for (int iz = 0; iz + 1 < map.resolution; ++iz) {
        for (int ix = 0; ix + 1 < map.resolution; ++ix) {
            const float x0 = static_cast<float>(ix) * step, z0 = static_cast<float>(iz) * step;
            const Vec3 corner[4] = {{x0, map.sample(ix, iz), z0},
                                    {x0 + step, map.sample(ix + 1, iz), z0},
                                    {x0 + step, map.sample(ix + 1, iz + 1), z0 + step},
                                    {x0, map.sample(ix, iz + 1), z0 + step}};
            Vec3 cross[4];
            int found = 0;
            for (int e = 0; e < 4; ++e) {
                const Vec3& a = corner[e];
                const Vec3& b = corner[(e + 1) % 4];
                // Edges with both ends on one side have no crossing. Skipping them also keeps the
                // division below from dividing by zero, since the two heights must then differ.
                if ((a.y < line) == (b.y < line)) continue;
                // For a line at 7 between corners at 5 and 9, t is 0.5: the midpoint.
                const float t = (line - a.y) / (b.y - a.y);
                cross[found++] = a + (b - a) * t;
            }
            // A closed round of four corners changes side an even number of times, so there are 0,
            // 2 or 4 crossings; four are paired in edge order.
            if (found >= 2) addSegment(cross[0], cross[1]);
            if (found == 4) addSegment(cross[2], cross[3]);
        }
    }
    return wall;
}

void TerrainGround::Awake() {
    auto* terrain = GetComponent<Terrain>();
    auto* collider = GetComponent<TerrainCollider>();
    if (!terrain || !collider) {
        log::error(
            "TerrainGround on \"" + gameObject().name +
            "\" needs a Terrain and a TerrainCollider on its object; the ground is not solid");
        return;
    }
    const Heightmap& map = terrain->heightmap();
    collider->setHeightmap(
        std::make_shared<const Heightmap>(WalkableHeights(map, terrain->waterLevel, deepWater)));
    if (deepWater <= 0) return;
    // Built from the raw map: in the raised copy no height lies below the line, so no crossing
    // would be found.
    std::shared_ptr<TriangleMesh> wall =
        DeepWaterWall(map, terrain->waterLevel, deepWater, wallHeight);
    if (wall->indices.empty()) return;
    GameObject* edge = world().CreateGameObject("Deep Water Edge", &transform());
    edge->setLayer(gameObject().layer());
    edge->AddComponent<MeshCollider>()->setMesh(wall);
}

}  // namespace ew
