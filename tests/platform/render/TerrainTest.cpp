/*
 * Checks terrain from its height field up to the triangles drawn. Heights must repeat for a seed,
 * TerrainLod must turn them into chunks of mixed detail, and plants must stand on dry ground. The
 * detail tests share one hill map: select() or a hand-made list gives each chunk a level, where 0
 * is the finest and -1 leaves it out, and build() makes the mesh from that list. Lists run row by
 * row, at index z * 8 + x.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "platform/core/World.h"
#include "platform/render/Terrain.h"
#include "platform/render/TerrainLod.h"

namespace ew {
namespace {

/// A terrain made in code, not created until the test has set its fields.
Terrain* makeTerrain(World& world, TerrainShape shape, int seed, int resolution = 129) {
    GameObject* o = world.CreateGameObject("Ground");
    // Has to come before AddComponent, or the component would start with its default fields.
    o->SetActive(false);
    Terrain* t = o->AddComponent<Terrain>();
    t->shape = shape;
    t->seed = seed;
    t->resolution = resolution;
    t->size = 512;
    // With 129 points a side the spacing is 512 / 128 = 4, so a chunk of 16 quads is 64 wide.
    t->chunkQuads = 16;
    return t;
}

TEST(Terrain, HeightsFollowTheSeedAndTheShape) {
    World world;
    const Heightmap a = makeTerrain(world, TerrainShape::Lake, 4)->generateHeightmap();
    const Heightmap b = makeTerrain(world, TerrainShape::Lake, 4)->generateHeightmap();
    const Heightmap c = makeTerrain(world, TerrainShape::Lake, 5)->generateHeightmap();
    ASSERT_EQ(a.resolution, 129);
    EXPECT_EQ(a.heights, b.heights);
    EXPECT_NE(a.heights, c.heights);
    // The lake's middle lies below the water (0) and the shore around it.
    EXPECT_LT(a.heightAt(256, 256), 0);
    EXPECT_GT(a.heightAt(256, 20), a.heightAt(256, 256) + 5);
    // 2^6 + 1 = 65 is too few for 100, so the next size is 2^7 + 1 = 129.
    Terrain* odd = makeTerrain(world, TerrainShape::Hills, 1, 100);
    EXPECT_EQ(odd->generateHeightmap().resolution, 129) << "resolution rounds up to 2^k + 1";
}

struct LodFixture : ::testing::Test {
    World world;
    Heightmap map;
    void SetUp() override { map = makeTerrain(world, TerrainShape::Hills, 9)->generateHeightmap(); }
};

TEST_F(LodFixture, MorePixelErrorDrawsFewerTriangles) {
    TerrainLod lod(map, 16);
    // 128 quads at 16 a chunk make 8 chunks a side. Halving 16 down to 1 gives the five levels:
    // 16, 8, 4, 2 and 1 quads.
    ASSERT_EQ(lod.chunksPerSide(), 8);
    ASSERT_EQ(lod.levelCount(), 5);
    const Vec3 camera(256, 80, -40);
    // More than full detail can reach, 128 * 128 * 2 = 32768 triangles, so the first round has
    // something to beat.
    int previous = 1 << 30;
    for (float pixelError : {0.5f, 2.0f, 8.0f, 40.0f}) {
        Mesh m;
        lod.build(lod.select(camera, pixelError, 600, 10000), {}, m);
        EXPECT_LT(m.triangleCount(), previous) << "pixel error " << pixelError;
        previous = m.triangleCount();
    }
    // The farthest chunks go first when the draw distance shrinks.
    const auto near = lod.select(camera, 2, 600, 200);
    // Column 3 of the first row starts 40 units in front of the camera along z. The last row
    // starts at z 448, 488 away and past the shortened distance of 200.
    EXPECT_EQ(near[0 * 8 + 3], lod.select(camera, 2, 600, 10000)[3]);
    EXPECT_EQ(near[7 * 8 + 3], -1);
    for (int l = 1; l < lod.levelCount(); ++l)
        EXPECT_GE(lod.error(2, 2, l), lod.error(2, 2, l - 1));
    EXPECT_EQ(lod.error(2, 2, 0), 0);
}

TEST_F(LodFixture, NeighboursOfDifferentDetailMeetWithoutCracks) {
    TerrainLod lod(map, 16);
    // A checkerboard of the finest and a coarse level: every inner edge joins two levels.
    std::vector<int> levels(64);
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x)
            levels[static_cast<std::size_t>(z * 8 + x)] = (x + z) % 2 ? 3 : (z % 3);
    Mesh m;
    lod.build(levels, {}, m);
    // Along every grid line, the heights each chunk puts there, by position.
    const float step = map.spacing();
    std::map<std::pair<long, long>, std::vector<float>> seen;
    for (const Vec3& p : m.positions) {
        // Keys are quarter grid steps rounded to whole numbers, so float noise cannot split one
        // point into two.
        seen[{std::lround(p.x / step * 4), std::lround(p.z / step * 4)}].push_back(p.y);
    }
    int shared = 0;
    for (const auto& [where, heights] : seen) {
        for (float h : heights)
            EXPECT_FLOAT_EQ(h, heights.front()) << where.first / 4 << "," << where.second / 4;
        shared += heights.size() > 1;
    }
    // Without enough shared points the comparison above would prove nothing.
    EXPECT_GT(shared, 100);
    // A finer chunk's extra edge vertex lies on its coarser neighbour's edge line.
    const int s = 8;  // level 3
    for (std::size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3& p = m.positions[i];
        const long gx = std::lround(p.x / step), gz = std::lround(p.z / step);
        // Looks at inner chunk borders of constant x, in rows where level 3 has no vertex. Row 128
        // is a multiple of 8 and drops out, so `cz` stays within 0 to 7.
        if (gx % 16 == 0 && gx > 0 && gx < 128 && gz % s != 0) {
            const int cxLeft = static_cast<int>(gx / 16) - 1, cz = static_cast<int>(gz / 16);
            if (levels[static_cast<std::size_t>(cz * 8 + cxLeft)] == 3 ||
                levels[static_cast<std::size_t>(cz * 8 + cxLeft + 1)] == 3) {
                // Row 19 lies between the coarse vertices at 16 and 24: t = 3 / 8, so the height
                // must be 0.625 of the first plus 0.375 of the second.
                const long z0 = gz / s * s;
                const float t = static_cast<float>(gz - z0) / s;
                const float line =
                    map.sample(static_cast<int>(gx), static_cast<int>(z0)) * (1 - t) +
                    map.sample(static_cast<int>(gx), static_cast<int>(z0 + s)) * t;
                EXPECT_NEAR(p.y, line, 1e-4f);
            }
        }
    }
}

TEST_F(LodFixture, EachDrawnChunkKnowsItsTrianglesAndBounds) {
    TerrainLod lod(map, 16);
    const float side = map.spacing() * 16;
    // Every other chunk left out, of mixed levels: the ranges must skip them and follow on.
    std::vector<int> levels(64);
    // Indices 1, 4, 7 and so on up to 61 are left out, 21 of 64, which leaves the 43 chunks
    // expected below.
    for (int i = 0; i < 64; ++i) levels[static_cast<std::size_t>(i)] = i % 3 == 1 ? -1 : i % 5;
    Mesh m;
    std::vector<TerrainLod::Chunk> chunks;
    lod.build(levels, {}, m, &chunks);
    ASSERT_EQ(chunks.size(), 43u);
    std::uint32_t next = 0;
    std::size_t c = 0;
    for (int i = 0; i < 64; ++i) {
        if (levels[static_cast<std::size_t>(i)] < 0) continue;
        // `chunks` holds drawn chunks only, in index order, so it needs a counter of its own.
        const TerrainLod::Chunk& chunk = chunks[c++];
        EXPECT_EQ(chunk.firstIndex, next) << "chunk " << i;
        // Level 2 has 16 >> 2 = 4 quads a side, so 4 * 4 * 6 = 96 indices. Joining edges to a
        // coarser neighbour must not change that count.
        const std::uint32_t quads = 16u >> levels[static_cast<std::size_t>(i)];
        EXPECT_EQ(chunk.indexCount, quads * quads * 6) << "chunk " << i;
        next = chunk.firstIndex + chunk.indexCount;
        // Its square on the ground, and every vertex of its triangles inside its bounds.
        EXPECT_FLOAT_EQ(chunk.min.x, static_cast<float>(i % 8) * side);
        EXPECT_FLOAT_EQ(chunk.max.z, static_cast<float>(i / 8 + 1) * side);
        for (std::uint32_t k = chunk.firstIndex; k < next; ++k) {
            const Vec3& p = m.positions[m.indices[k]];
            EXPECT_TRUE(p.x >= chunk.min.x && p.y >= chunk.min.y && p.z >= chunk.min.z &&
                        p.x <= chunk.max.x && p.y <= chunk.max.y && p.z <= chunk.max.z)
                << "chunk " << i;
        }
    }
    // No indices may be left over after the last chunk.
    EXPECT_EQ(next, m.indices.size());
}

TEST(Terrain, ScattersPlantsOnDryGroundOnly) {
    World world;
    Terrain* t = makeTerrain(world, TerrainShape::Lake, 4);
    t->treeCount = 200;
    t->grassCount = 300;
    const Heightmap& map = t->heightmap();
    int trees = 0;
    for (auto kind : {Terrain::PineTrees, Terrain::RoundTrees, Terrain::Grass}) {
        for (const TerrainInstance& p : t->instances(kind)) {
            // Measured on the map rather than from the plant's own y, so a plant floating above
            // the lake cannot pass.
            EXPECT_GT(map.heightAt(p.position.x, p.position.z), t->waterLevel + 1);
            EXPECT_NEAR(p.position.y, map.heightAt(p.position.x, p.position.z), 0.2f);
            trees += kind != Terrain::Grass;
        }
    }
    // Both kinds of tree share treeCount, and the full number must be placed even though the lake
    // takes up part of the ground.
    EXPECT_EQ(trees, 200);
    EXPECT_EQ(t->instances(Terrain::Grass).size(), 300u);
}

}  // namespace
}  // namespace ew
