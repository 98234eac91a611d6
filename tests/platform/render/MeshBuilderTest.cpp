/*
 * Builds meshes with MeshBuilder and checks their geometry without drawing them. A table of solid
 * shapes is tested for triangle count, extent, matching array lengths and outward faces; plants
 * are tested more loosely, and the last test covers appending under a mirroring transform. Facing
 * is judged by the sign of dot products between face normals and directions away from a point
 * inside.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/render/MeshBuilder.h"

namespace ew {
namespace {

// A negative size.x turns off the extent check, as for the rock. centre must lie strictly inside a
// convex shape, or the outward test fails for correct faces.
struct ShapeCase {
    std::string name;
    std::function<Mesh()> make;
    int triangles;  // -1: not checked
    Vec3 size;      // expected extent of the bounds
    bool convex;    // every face faces away from `centre`
    Vec3 centre = Vec3();
};

TEST(MeshBuilder, ShapesHaveTheirCountsSizesAndOutwardFaces) {
    const Vec3 s(2, 3, 4);
    // The counts follow from the faces: a plane of 3 has 3 * 3 * 2 = 18, a cylinder of 8 has 16 on
    // the side and 8 on each cap, and a sphere of 8 loses one triangle per slice at each pole, 64
    // - 16 = 48. The wedge needs its own centre because the middle of its box lies on the slope,
    // where the dot product would be 0; its centroid is a sixth of the height and depth away.
    const ShapeCase cases[] = {
        {"Box", [&] { return MeshBuilder::Box(s); }, 12, s, true},
        {"Plane 3", [&] { return MeshBuilder::Plane(Vec3(2, 0, 4), 3); }, 18, Vec3(2, 0, 4), false},
        {"Cylinder 8", [&] { return MeshBuilder::Cylinder(s, 8); }, 32, s, true},
        {"Cone 8", [&] { return MeshBuilder::Cone(s, 8); }, 16, s, true},
        {"Sphere 8", [&] { return MeshBuilder::Sphere(s, 8); }, 8 * 4 * 2 - 16, s, true},
        {"Pyramid", [&] { return MeshBuilder::Pyramid(s); }, 6, s, true},
        {"Wedge", [&] { return MeshBuilder::Wedge(s); }, 8, s, true, Vec3(0, -s.y / 6, -s.z / 6)},
        {"Rock", [&] { return MeshBuilder::Rock(s, 7); }, 80, Vec3(-1, -1, -1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh m = c.make();
        if (c.triangles >= 0) {
            EXPECT_EQ(m.triangleCount(), c.triangles);
        }
        // These must hold before going on, because the loop below uses one index for positions and
        // normals and reads indices in threes.
        ASSERT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.colors.size(), m.positions.size());
        ASSERT_EQ(m.indices.size() % 3, 0u);
        if (c.size.x >= 0) {
            const Vec3 extent = m.boundsMax() - m.boundsMin();
            EXPECT_NEAR(extent.x, c.size.x, 1e-4f);
            EXPECT_NEAR(extent.y, c.size.y, 1e-4f);
            EXPECT_NEAR(extent.z, c.size.z, 1e-4f);
        }
        const Vec3 centre = c.centre;
        for (std::size_t t = 0; t < m.indices.size(); t += 3) {
            const Vec3& a = m.positions[m.indices[t]];
            const Vec3& b = m.positions[m.indices[t + 1]];
            const Vec3& d = m.positions[m.indices[t + 2]];
            const Vec3 n = m.normals[m.indices[t]];
            EXPECT_NEAR(n.magnitude(), 1, 1e-4f);
            // Clockwise seen from the front: the winding agrees with the normal.
            EXPECT_GT(Vec3::Dot(Vec3::Cross(b - a, d - a), n), 0) << "triangle " << t / 3;
            if (c.convex) {
                EXPECT_GT(Vec3::Dot(n, (a + b + d) / 3.0f - centre), 0) << "triangle " << t / 3;
            }
        }
    }
}

TEST(MeshBuilder, PlantsStandOnTheOriginAndBringTheirColours) {
    const Mesh trees[] = {MeshBuilder::PineTree({4, 10, 4}), MeshBuilder::RoundTree({5, 8, 5}),
                          MeshBuilder::Bush({2, 1.5f, 2}), MeshBuilder::GrassTuft({1, 1, 1})};
    for (const Mesh& m : trees) {
        EXPECT_NEAR(m.boundsMin().y, 0, 0.05f);
        EXPECT_GT(m.boundsMax().y, 0.5f);
        EXPECT_GT(m.triangleCount(), 10);
    }
    // A trunk is not the colour of the leaves.
    const Mesh pine = MeshBuilder::PineTree({4, 10, 4});
    // The comparison takes the first and last vertex, so it relies on trunk and leaves sitting at
    // opposite ends of the mesh.
    EXPECT_NE(pine.colors.front(), pine.colors.back());
}

TEST(MeshBuilder, AppendingMovesAndKeepsFacesOutwardEvenWhenMirrored) {
    Mesh m;
    m.append(MeshBuilder::Box(Vec3::one()),
             Mat4::TRS(Vec3(5, 0, 0), Quat::identity(), Vec3(-1, 1, 1)));
    EXPECT_NEAR(m.boundsMin().x, 4.5f, 1e-5f);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const Vec3& a = m.positions[m.indices[t]];
        const Vec3& b = m.positions[m.indices[t + 1]];
        const Vec3& c = m.positions[m.indices[t + 2]];
        // A scale of -1 on one axis reverses the winding of each triangle, so append has to swap
        // it back; otherwise these products would be negative. The box is centred on x = 5, which
        // serves as the inside point.
        EXPECT_GT(Vec3::Dot(Vec3::Cross(b - a, c - a), (a + b + c) / 3.0f - Vec3(5, 0, 0)), 0);
    }
}

}  // namespace
}  // namespace ew
