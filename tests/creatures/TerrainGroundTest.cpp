// The ground creatures walk on over a terrain with a lake: the bed under the shallows, a floor
// at the deep water's edge, and the edge itself as a wall that can be seen from either side.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../platform/physics/PhysicsFixture.h"
#include "creatures/TerrainGround.h"
#include "platform/core/Heightmap.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TriangleMesh.h"

namespace ew::test {
namespace {

/// A round basin 64 units across, 4 units a sample: the ground falls 1 in 4 from its rim at
/// 2 above the water to 6 under it in the middle.
Heightmap basin() {
    Heightmap map;
    map.resolution = 17;
    map.size = 64;
    map.heights.resize(17 * 17);
    for (int iz = 0; iz < 17; ++iz)
        for (int ix = 0; ix < 17; ++ix)
            map.heights[static_cast<std::size_t>(iz * 17 + ix)] =
                std::min(2.0f, std::hypot(ix * 4.0f - 32, iz * 4.0f - 32) * 0.25f - 6);
    return map;
}

TEST(TerrainGround, TheShallowsKeepTheirBedAndTheDeepGetsAFloorAtTheEdgesDepth) {
    const Heightmap walk = TerrainGround::WalkableHeights(basin(), 0, 0.7f);
    EXPECT_FLOAT_EQ(walk.sample(8, 8), -0.7f) << "the middle, 6 deep";
    EXPECT_FLOAT_EQ(walk.sample(8, 2), basin().sample(8, 2)) << "the shore, 0.5 deep";
    EXPECT_FLOAT_EQ(walk.sample(0, 0), 2) << "the dry rim";
    EXPECT_EQ(TerrainGround::WalkableHeights(basin(), 0, 0).heights, basin().heights)
        << "no deep water line: the ground as it is";
}

TEST_F(PhysicsTest, TheDeepWatersEdgeIsAWallSeenFromTheShallowsAndFromTheDeep) {
    // The edge is the ring 21.2 units out from the middle, where the basin is 0.7 deep.
    const std::shared_ptr<TriangleMesh> wall = TerrainGround::DeepWaterWall(basin(), 0, 0.7f, 2.5f);
    ASSERT_FALSE(wall->indices.empty());
    GameObject* edge = make("Edge", {0, 0, 0});
    edge->AddComponent<MeshCollider>()->setMesh(wall);
    run(1);
    struct Look {
        const char* from;
        Vec3 origin;
        Vec3 direction;
    } looks[] = {{"the shallows, looking out over the lake", {32, 0.5f, 32 - 26}, {0, 0, 1}},
                 {"the deep, looking back to the shore", {32, 0.5f, 32 - 10}, {0, 0, -1}},
                 {"the shallows, on the other side", {32 + 26, 0.5f, 32}, {-1, 0, 0}},
                 {"the deep, towards that side", {32 + 10, 0.5f, 32}, {1, 0, 0}}};
    for (const Look& l : looks) {
        SCOPED_TRACE(l.from);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(l.origin, l.direction, 20, kAllLayers, hit));
        const float out = std::hypot(hit.point.x - 32, hit.point.z - 32);
        EXPECT_NEAR(out, 21.2f, 1.0f);
        EXPECT_NEAR(hit.normal.y, 0, 1e-3f) << "an upright wall";
        EXPECT_LT(Vec3::Dot(hit.normal, l.direction), 0) << "facing the one looking";
    }
    // It stands from under the edge's depth to the wall height over the water, and no higher.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({32, 2.7f, 6}, {0, 0, 1}, 20, kAllLayers, hit));
    EXPECT_TRUE(Physics::Raycast({32, -1.5f, 6}, {0, 0, 1}, 20, kAllLayers, hit));
}

}  // namespace
}  // namespace ew::test
