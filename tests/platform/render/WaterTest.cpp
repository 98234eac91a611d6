#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "LakeGround.h"
#include "platform/core/World.h"
#include "platform/render/Terrain.h"
#include "platform/render/Water.h"

namespace ew {
namespace {

/// A lake in hills (512 across, the water at 0 in its middle) with a sheet of water over
/// it that reaches well under the shore, as a scene's lake does.
struct LakeFixture : ::testing::Test {
    World world;
    Terrain* ground = nullptr;
    Water* water = nullptr;
    const Vec3 camera{256, 40, 60};

    void SetUp() override {
        ground = test::makeLakeGround(world);
        GameObject* w = world.CreateGameObject("Lake");
        w->transform().setPosition({256, 0, 256});
        water = w->AddComponent<Water>();
        water->size = {400, 400};
        water->segments = 40;
        water->waveHeight = 0.25f;
    }
    void drawGround(float pixelError, float drawDistance) {
        ground->heightmapPixelError = pixelError;
        ground->meshFor(camera, 600, drawDistance);
    }
    const Mesh& drawn() { return *water->drawnMesh(ground, water->transform().localToWorldMatrix()); }
};

/// Height of the drawn ground mesh at (x, z), or NaN where it has no triangle.
float drawnHeight(const Mesh& m, float x, float z) {
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                   c = m.positions[m.indices[i + 2]];
        const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
        if (d == 0) continue;
        const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
        const float v = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
        if (u < -1e-5f || v < -1e-5f || u + v > 1 + 1e-5f) continue;
        return u * a.y + v * b.y + (1 - u - v) * c.y;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

TEST_F(LakeFixture, TheGroundAsDrawnNeverDipsBelowItsLowestBound) {
    constexpr float kNone = -std::numeric_limits<float>::infinity();
    EXPECT_EQ(ground->lowestDrawnGround(10, 10, 20, 20), kNone) << "before it is drawn";
    // Full detail, then coarse levels (which leave samples out) and their stitched edges.
    for (float pixelError : {0.01f, 5.0f, 60.0f}) {
        drawGround(pixelError, 100000);
        const Mesh& m = *ground->meshFor(camera, 600, 100000);
        for (float x0 = 3; x0 < 500; x0 += 61) {
            for (float z0 = 7; z0 < 500; z0 += 53) {
                const float bound = ground->lowestDrawnGround(x0, z0, x0 + 9, z0 + 9);
                ASSERT_GT(bound, kNone);
                for (float x = x0; x <= x0 + 9; x += 1.5f) {
                    for (float z = z0; z <= z0 + 9; z += 1.5f) {
                        EXPECT_GE(drawnHeight(m, x, z), bound - 1e-4f)
                            << "pixel error " << pixelError << " at " << x << ", " << z;
                    }
                }
            }
        }
    }
    drawGround(0.01f, 100000);
    EXPECT_FLOAT_EQ(ground->lowestDrawnGround(100, 100, 100, 100),
                    ground->heightmap().sample(25, 25))
        << "at full detail, on a sample, the bound is the sample";
    EXPECT_EQ(ground->lowestDrawnGround(-5, 100, 3, 110), kNone) << "partly off the terrain";
    EXPECT_EQ(ground->lowestDrawnGround(100, 505, 110, 515), kNone) << "partly off the terrain";
    drawGround(5, 150);
    EXPECT_EQ(ground->lowestDrawnGround(250, 480, 260, 490), kNone) << "a chunk not drawn";
}

TEST_F(LakeFixture, WaterUnderTheGroundIsLeftOutAndShowsAgainWhenItCould) {
    const int whole = water->mesh()->triangleCount();
    EXPECT_EQ(water->drawnMesh(nullptr, Mat4::Translate({256, 0, 256})).get(),
              water->mesh().get())
        << "without a ground, all of it";
    drawGround(5, 100000);
    const int kept = drawn().triangleCount();
    EXPECT_LT(kept, whole * 3 / 4) << "the sheet reaches far under the shore";
    EXPECT_GT(kept, whole / 10);
    // Whatever was left out lies under the ground even at the crests; what lies over the
    // lake's middle is always there.
    auto drawnHas = [&](float x, float z) {
        const Mesh& m = drawn();
        const Mat4 toWorld = water->transform().localToWorldMatrix();
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            Vec3 lo = toWorld.MultiplyPoint3x4(m.positions[m.indices[i]]), hi = lo;
            for (std::size_t k = 1; k < 3; ++k) {
                const Vec3 p = toWorld.MultiplyPoint3x4(m.positions[m.indices[i + k]]);
                lo = Vec3::Min(lo, p);
                hi = Vec3::Max(hi, p);
            }
            if (x >= lo.x && x <= hi.x && z >= lo.z && z <= hi.z) return true;
        }
        return false;
    };
    EXPECT_TRUE(drawnHas(256, 256));
    for (float x = 60; x <= 452; x += 28) {
        for (float z = 60; z <= 452; z += 28) {
            if (!drawnHas(x, z)) {
                EXPECT_GT(ground->heightmap().heightAt(x, z), water->waveHeight) << x << ", " << z;
            }
        }
    }
    // The same result while nothing changes; worked out again when something does.
    const std::uint64_t version = drawn().version;
    EXPECT_EQ(drawn().version, version);
    water->waveHeight = 100;  // crests over every hill
    EXPECT_EQ(drawn().triangleCount(), whole);
    water->waveHeight = 0.25f;
    EXPECT_EQ(drawn().triangleCount(), kept);
    drawGround(5, 120);  // the far ground is not drawn: the water there must be
    EXPECT_GT(drawn().triangleCount(), kept);
    drawGround(5, 100000);
    water->transform().setPosition({256, -30, 256});  // sunk: nearly all of it under ground
    EXPECT_LT(drawn().triangleCount(), kept);
}

}  // namespace
}  // namespace ew
