/*
 * Checks a river carved into a generated lake terrain: its bed and banks, the fall of its surface,
 * the ribbon mesh that shows the water, and where plants may grow. These tests question the
 * terrain directly and never tick the world. The course, a list of cross-sections from source to
 * mouth, is what ties them together: heights, edges and ribbon vertices are all compared with its
 * sections. The last test runs the whole game on faulty river content and checks the exit status
 * and error line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../core/ContentDir.h"
#include "app/Game.h"
#include "app/Options.h"
#include "platform/core/World.h"
#include "platform/render/Terrain.h"
#include "platform/render/Water.h"

namespace ew {
namespace {

/// A lake terrain 512 units across (the lake's middle at (256, 256), its shore
/// about 90 units out) with a river coming down from the southern hills into it.
Terrain* riverTerrain(World& world) {
    GameObject* o = world.CreateGameObject("Ground");
    // Stays inactive throughout: the course, heightmap and plants are asked for by direct calls.
    o->SetActive(false);
    Terrain* t = o->AddComponent<Terrain>();
    t->shape = TerrainShape::Lake;
    t->seed = 4;
    t->resolution = 129;
    t->size = 512;
    t->chunkQuads = 16;
    // Points run downstream. The last is 56 units from the lake's middle, well inside the shore,
    // so the river ends in open water.
    t->river = {{{250, 20}, 7}, {{262, 80}, 8}, {{248, 140}, 10}, {{256, 200}, 12}};
    return t;
}

/// A section a given fraction of the way down the course.
const RiverSection& sectionAt(const std::vector<RiverSection>& course, float fraction) {
    // The first section at or past the wanted distance is taken. The course must not be empty, as
    // back() is read at once; callers assert its size first.
    const float wanted = course.back().distance * fraction;
    for (const RiverSection& s : course)
        if (s.distance >= wanted) return s;
    return course.back();
}

struct Along {
    float fraction;
};
// GoogleTest finds this by its name and argument type and uses it to describe the parameter in
// test output.
void PrintTo(const Along& a, std::ostream* os) { *os << a.fraction << " of the way down"; }

class RiverCourse : public ::testing::TestWithParam<Along> {
  protected:
    World world;
    // Declared after the world because its initialiser uses it.
    Terrain* terrain = riverTerrain(world);
};

TEST_P(RiverCourse, TheBedLiesUnderTheWaterAndTheBanksRiseAboveIt) {
    const std::vector<RiverSection>& course = terrain->riverCourse();
    ASSERT_GE(course.size(), 50u);
    const Heightmap& map = terrain->heightmap();
    const RiverSection& s = sectionAt(course, GetParam().fraction);
    const float surface = s.centre.y;
    // The middle is carved well under the water, the water's edge is at it, and
    // the ground past the edge (where the ribbon's sides reach under it) is above it.
    EXPECT_LT(map.heightAt(s.centre.x, s.centre.z), surface - terrain->riverDepth * 0.5f);
    for (float side : {-1.0f, 1.0f}) {
        SCOPED_TRACE(side < 0 ? "left bank" : "right bank");
        const Vec3 edge = s.centre + s.side * (side * s.halfWidth);
        // The tolerance is a whole unit at the edge itself; four units further out the ground must
        // be strictly above the water.
        EXPECT_NEAR(map.heightAt(edge.x, edge.z), surface, 1.0f);
        const Vec3 under = s.centre + s.side * (side * (s.halfWidth + 4));
        EXPECT_GT(map.heightAt(under.x, under.z), surface);
        // The bank shelves: no step steeper than 1 in 1 from the water up to the old ground.
        for (float out = 0; out < s.banks; out += 2) {
            const Vec3 a = s.centre + s.side * (side * (s.halfWidth + out));
            const Vec3 b = s.centre + s.side * (side * (s.halfWidth + out + 2));
            EXPECT_LT(std::fabs(map.heightAt(b.x, b.z) - map.heightAt(a.x, a.z)), 2.0f)
                << out << " units past the edge";
        }
    }
    EXPECT_NEAR(terrain->waterSurfaceAt(s.centre.x, s.centre.z), surface, 0.6f);
    // The distance to the edge is signed: negative in the water, positive on land.
    EXPECT_LT(terrain->riverEdgeDistance(s.centre.x, s.centre.z), 0);
}

// The fractions stop short of the lake, where there are no banks left to test. The points span
// about 183 units, so 0.7 is some 128 along, roughly 110 from the lake's middle and outside its
// shore at about 90.
INSTANTIATE_TEST_SUITE_P(Points, RiverCourse,
                         ::testing::Values(Along{0.03f}, Along{0.2f}, Along{0.4f}, Along{0.55f},
                                           Along{0.7f}));

TEST(River, ItsSurfaceRunsDownhillWithoutStepsIntoTheLake) {
    World world;
    Terrain* terrain = riverTerrain(world);
    const std::vector<RiverSection>& course = terrain->riverCourse();
    ASSERT_GE(course.size(), 50u);
    EXPECT_GT(course.front().centre.y, terrain->waterLevel + 3) << "it starts up in the hills";
    EXPECT_FLOAT_EQ(course.back().centre.y, terrain->waterLevel) << "and ends at the lake's level";
    // Compares neighbouring sections. Their spacing is bounded as well: sections too close would
    // make the slope meaningless, and sections too far apart could hide a step.
    for (std::size_t i = 1; i < course.size(); ++i) {
        const float drop = course[i - 1].centre.y - course[i].centre.y;
        const float step = course[i].distance - course[i - 1].distance;
        EXPECT_GE(drop, 0) << "never uphill, section " << i;
        EXPECT_LT(drop, step * 0.3f) << "a slope, not a fall, section " << i;
        EXPECT_GT(step, 0.5f);
        EXPECT_LT(step, 3.0f);
    }
}

TEST(River, TheRibbonIsOneLevelSheetFollowingTheCourse) {
    World world;
    Terrain* terrain = riverTerrain(world);
    const std::vector<RiverSection>& course = terrain->riverCourse();
    const int columns = 4;
    // The second vector is the water object's position, which is taken off every vertex. The final
    // 3 widens the ribbon past each water's edge, so its sides end under the banks.
    const Mesh m = Water::RiverRibbon(course, Vec3(0, 0, 0), Vec3(100, 0, 50), columns, 3);
    ASSERT_EQ(m.triangleCount(), static_cast<int>((course.size() - 1) * columns * 2));
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                   c = m.positions[m.indices[t + 2]];
        // No walls: every triangle lies nearly flat (the water only slopes downstream).
        const Vec3 n = Vec3::Cross(b - a, c - a).normalized();
        // The absolute value makes the winding irrelevant. A slope of 0.3, the limit for the
        // course, gives about 0.958, just over the bound.
        EXPECT_GT(std::fabs(n.y), 0.95f) << "triangle " << t / 3;
    }
    // Each row of the ribbon is level across, at its section's surface, in the frame of the
    // water's object; neighbouring squares share their corners, so there are no seams.
    for (std::size_t row = 0; row + 1 < course.size(); row += 7) {
        const RiverSection& s = course[row];
        // Squares do not share vertices: each has six of its own, stored row by row. With 4
        // columns, row 7 starts at 7 * 4 * 6 = 168.
        const std::size_t first = row * columns * 6;
        for (int c = 0; c < columns; ++c) {
            const Vec3 corner = m.positions[first + static_cast<std::size_t>(c) * 6];
            EXPECT_NEAR(corner.y, s.centre.y, 1e-4f);
            if (c > 0) {
                float nearest = 1e9f;
                // Searches all six vertices of the square before, so the check does not depend on
                // which of them is the shared corner.
                for (std::size_t k = 0; k < 6; ++k)
                    nearest = std::min(nearest, (corner - m.positions[first + static_cast<std::size_t>(c - 1) * 6 + k]).magnitude());
                EXPECT_LT(nearest, 1e-4f) << "row " << row << ", square " << c;
            }
        }
        // Adds the object's position back to compare in world space. The row's first vertex is its
        // outer end, half the width plus the extra 3 from the centre.
        const Vec3 left = m.positions[first] + Vec3(100, 0, 50);
        EXPECT_NEAR((left - s.centre).magnitude(), s.halfWidth + 3, 1e-3f);
    }
}

TEST(River, PlantsKeepOutOfItsWater) {
    World world;
    Terrain* terrain = riverTerrain(world);
    // Set before the first call to instances(), so that the plants are placed with these counts.
    terrain->treeCount = 2000;
    terrain->grassCount = 3000;
    for (auto kind : {Terrain::PineTrees, Terrain::RoundTrees, Terrain::Bushes, Terrain::Grass}) {
        for (const TerrainInstance& p : terrain->instances(kind)) {
            EXPECT_GT(terrain->riverEdgeDistance(p.position.x, p.position.z), 1.5f)
                << "at " << p.position.x << ", " << p.position.z;
            EXPECT_GT(p.position.y, terrain->waterSurfaceAt(p.position.x, p.position.z) + 0.9f);
        }
    }
}

// A mistake in a river's course stops the game at start-up with one line naming the file,
// the place and the fault.
struct BrokenRiver {
    const char* what;
    const char* river;
    // Follows the pointer to the river: it starts with a colon if the list itself is at fault, or
    // with a deeper path such as /1/width.
    std::string expected;
};
void PrintTo(const BrokenRiver& c, std::ostream* os) { *os << c.what; }

class BrokenRiverContent : public ::testing::TestWithParam<BrokenRiver> {};

TEST_P(BrokenRiverContent, StopsTheGameNamingTheFileAndThePlace) {
    // The river text is pasted in unchanged, so a case can supply any JSON value, even one that is
    // not a list.
    const std::string scene = std::string(R"({"objects": [{"name": "Floor", "components": [)") +
                              R"({"type": "Terrain", "resolution": 9, "river": )" +
                              GetParam().river + "}]}]}";
    test::ContentDir c({{"project.json", R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}]})"},
                        {"scenes/main.json", scene}});
    Options o;
    o.headless = true;
    // If a faulty river were accepted, the game would end after one frame and the test would fail
    // rather than run on.
    o.frames = 1;
    o.content = c.dir().string();
    o.prefs = (c.dir().parent_path() / "prefs.json").string();
    testing::internal::CaptureStderr();
    const int status = runGame(o);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    // The whole of stderr is compared, so a second message would fail too.
    EXPECT_EQ(err, "emberwing: content/scenes/main.json: /objects/0/components/0/river" +
                       GetParam().expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRiverContent,
    ::testing::Values(
        BrokenRiver{"one point", R"([{"position": [10, 10]}])",
                    ": a river needs at least two points, got one"},
        BrokenRiver{"a point repeated", R"([{"position": [10, 10]}, {"position": [10, 10]}])",
                    "/1: river point 1 lies on the one before it; a river needs a direction"},
        BrokenRiver{"no width", R"([{"position": [10, 10]}, {"position": [20, 10], "width": 0}])",
                    "/1/width: expected a number from 0.5 to 1000, got 0"},
        BrokenRiver{"not a list", R"({"position": [10, 10]})",
                    ": expected a list of river points, got an object"},
        BrokenRiver{"a misspelt key", R"([{"position": [10, 10]}, {"postion": [20, 10]}])",
                    "/1/postion: unknown field \"postion\" in this entry (did you mean \"position\"?)"}));

}  // namespace
}  // namespace ew
