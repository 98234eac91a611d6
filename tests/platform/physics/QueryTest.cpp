/*
 * Checks ray casts, box overlaps and box sweeps against spheres, boxes, capsules, terrain and
 * meshes placed at known spots, so that each expected hit can be worked out by hand. The ray tests
 * mostly share one lane of three colliders, with a parameterised table for the plain cases and
 * separate tests for moved, relayered, disabled or destroyed objects. The other tests build their
 * own scenes from the common physics fixture. Many queries follow a change with no step between,
 * because a query must see the scene as it is now and not as the last step left it. Static boxes
 * are made by their full size, while overlap and sweep boxes are given by half extents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/core/Heightmap.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace ew::test {
namespace {

// Keeps the order and any duplicates of the query result, so comparing the returned list also
// checks the order in which colliders were reported.
std::vector<std::string> names(const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->gameObject().name);
    return out;
}

// Looks the names up when called, so it belongs in test bodies, after the fixture has named its
// layers. The parameter table is built too early for that and uses the constants below.
std::uint32_t mask(std::initializer_list<std::string_view> layers) {
    return LayerMask::GetMask(layers);
}

// A lane along +z: a ball of radius 0.5 at z = 5 on "Enemy", a unit box at z = 10 on "Mate",
// a wall at z = 20 on "Ignore Raycast"; rays start at z = -5.
class Raycasts : public PhysicsTest {
protected:
    // The base set-up has to come first: the objects below are created on layers that it names.
    void SetUp() override {
        PhysicsTest::SetUp();
        ball = make("Ball", {0, 1, 5}, "Enemy")->AddComponent<SphereCollider>();
        crate = staticBox("Crate", {0, 1, 10}, {1, 1, 1}, "Mate");
        wall = staticBox("Wall", {0, 1, 20}, {10, 10, 1}, "Ignore Raycast");
    }
    // Plain pointers to components that belong to their game objects. After an object is destroyed
    // and the frame has ended, its pointer here must not be followed.
    SphereCollider* ball = nullptr;
    BoxCollider* crate = nullptr;
    BoxCollider* wall = nullptr;
};

// One row of the ray table. When `expected` is null the test returns before it reads `distance`
// and `normal`, so those rows just fill them with zeros.
struct RayCase {
    const char* what;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    std::uint32_t layers;
    const char* expected;  // nullptr: no hit
    float distance;
    Vec3 normal;
};

// GoogleTest finds this overload by argument lookup and uses it when it prints a parameter, so a
// failing case shows its description instead of raw bytes.
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.what;
}

// The fixture's layers, as masks (the table is built before the fixture names them).
constexpr std::uint32_t kWaterLayer = 1u << 4;
// Must stay equal to the layer number the fixture gives "Mate", or the rows that use it would look
// for the crate on the wrong layer.
constexpr std::uint32_t kMateLayer = 1u << 12;

// Joins the lane scene to the table: the scene is built afresh for each row, so no row can disturb
// another.
class RaycastCases : public Raycasts, public ::testing::WithParamInterface<RayCase> {};

// Checks the whole hit record and not only the object. On a miss, the hit that was passed in must
// also still name no collider.
TEST_P(RaycastCases, HitTheNearestColliderOnTheMask) {
    const RayCase& c = GetParam();
    RaycastHit hit;
    const bool any = Physics::Raycast(c.origin, c.direction, c.maxDistance, c.layers, hit);
    if (!c.expected) {
        EXPECT_FALSE(any);
        EXPECT_EQ(hit.collider(), nullptr);
        return;
    }
    // An assertion rather than an expectation, because the next line follows the hit's game
    // object, which is null when nothing was hit.
    ASSERT_TRUE(any);
    EXPECT_EQ(hit.gameObject()->name, c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    EXPECT_NEAR(Vec3::Distance(hit.normal, c.normal), 0, 1e-4f);
    // Normalises the direction because distances are in world units, not multiples of the given
    // vector. With direction (0, 0, 7) and distance 9.5 the point is z = -5 + 9.5 = 4.5, the
    // ball's near face.
    EXPECT_NEAR(Vec3::Distance(hit.point, c.origin + c.direction.normalized() * c.distance), 0,
                1e-4f);
}

// Distances come from the near faces: the ball's is at z = 4.5, so a ray from -5 travels 9.5 and
// one of length 9 falls short; the crate's is at 9.5, giving 14.5. The glancing ray is 0.3 across
// and 0.4 up from the ball's centre, exactly one radius away, so it touches at z = 5 with normal
// (0.3, 0.4, 0) / 0.5. The ray at x = 3 would meet the ten-wide wall, but the default layers leave
// that out.
INSTANTIATE_TEST_SUITE_P(
    Table, RaycastCases,
    ::testing::Values(RayCase{"all layers: the ball first",
                              {0, 1, -5},
                              {0, 0, 1},
                              100,
                              kAllLayers,
                              "Ball",
                              9.5f,
                              {0, 0, -1}},
                      RayCase{"direction need not be unit",
                              {0, 1, -5},
                              {0, 0, 7},
                              100,
                              kAllLayers,
                              "Ball",
                              9.5f,
                              {0, 0, -1}},
                      RayCase{"masked to Mate: the crate",
                              {0, 1, -5},
                              {0, 0, 1},
                              100,
                              kMateLayer,
                              "Crate",
                              14.5f,
                              {0, 0, -1}},
                      RayCase{"too short", {0, 1, -5}, {0, 0, 1}, 9, kAllLayers, nullptr, 0, {}},
                      RayCase{
                          "masked out", {0, 1, -5}, {0, 0, 1}, 100, kWaterLayer, nullptr, 0, {}},
                      RayCase{"default layers skip Ignore Raycast",
                              {0, 1, 15},
                              {0, 0, 1},
                              100,
                              kDefaultRaycastLayers,
                              nullptr,
                              0,
                              {}},
                      RayCase{"from inside the ball it is not hit",
                              {0, 1, 5},
                              {0, 0, 1},
                              100,
                              kAllLayers,
                              "Crate",
                              4.5f,
                              {0, 0, -1}},
                      RayCase{"a glancing ray on the ball's side",
                              {0.3f, 1.4f, -5},
                              {0, 0, 1},
                              100,
                              kAllLayers,
                              "Ball",
                              10,
                              {0.6f, 0.8f, 0}},
                      RayCase{"from above onto the crate's top",
                              {0, 10, 10},
                              {0, -1, 0},
                              100,
                              kMateLayer,
                              "Crate",
                              8.5f,
                              {0, 1, 0}},
                      RayCase{"a miss beside everything",
                              {3, 1, -5},
                              {0, 0, 1},
                              100,
                              kDefaultRaycastLayers,
                              nullptr,
                              0,
                              {}},
                      RayCase{"a zero direction hits nothing",
                              {0, 1, -5},
                              {0, 0, 0},
                              100,
                              kAllLayers,
                              nullptr,
                              0,
                              {}}));

// Separates the four things a hit reports: the collider and game object are the part that was
// struck, while the transform is that of the rigid body above it, if there is one.
TEST_F(Raycasts, TheHitNamesColliderObjectRigidBodyAndTransform) {
    // A creature: the rigid body on the root, its collider on a child.
    GameObject* root = make("Creature", {0, 0, 30}, "Enemy");
    Rigidbody* rb = root->AddComponent<Rigidbody>();
    rb->useGravity = false;
    GameObject* part = world().CreateGameObject("Chest", &root->transform());
    // The layer is set on the child itself, since the mask is tested against the object that
    // carries the collider.
    part->setLayer(LayerMask::NameToLayer("Enemy"));
    part->transform().setLocalPosition({0, 1, 0});
    auto* chest = part->AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, 100, mask({"Enemy"}), hit));
    EXPECT_EQ(hit.collider(), ball);
    // Starts at z = 25, past the ball, which is on the same layer. The chest is centred at z = 30
    // with its near face at 29.5, hence the distance of 4.5 below.
    ASSERT_TRUE(Physics::Raycast({0, 1, 25}, {0, 0, 1}, 100, mask({"Enemy"}), hit));
    EXPECT_EQ(hit.collider(), chest);
    EXPECT_EQ(hit.gameObject(), part);
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_EQ(hit.transform(), &root->transform());  // the body's, as for a lock-on target
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // A static collider's transform is its own.
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.transform(), &ball->transform());
    EXPECT_EQ(hit.rigidbody(), nullptr);
}

// The step first lets the physics scene take in the old positions; only then does moving an object
// show whether a query picks up the change by itself.
TEST_F(Raycasts, QueriesSeeTransformsMovedSinceTheLastStep) {
    run(1);
    ball->transform().setPosition({0, 1, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, kAllLayers, hit));
    // The ball now sits at z = 0, so its near side is at -0.5, which is 4.5 from the start. Its
    // old place would have given 9.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    // A dynamic body's new place too, without a step between.
    Rigidbody* rb = dynamic<SphereCollider>("Rolling", {8, 1, 0}, "Player");
    rb->useGravity = false;
    run(1);
    rb->transform().setPosition({8, 1, 40});
    ASSERT_TRUE(Physics::Raycast({8, 1, 0}, {0, 0, 1}, 100, mask({"Player"}), hit));
    EXPECT_NEAR(hit.distance, 39.5f, 1e-4f);
}

// A step bounds the awake bodies where they start (stretched to where they are headed) and then
// moves them; a query right after the step must still find a body where the step left it, even
// when a contact sent it elsewhere: a ball thrown at the floor bounces back up, out of the box the
// step drew for it.
TEST_F(PhysicsTest, QueriesFindABodyWhereTheStepLeftIt) {
    // Full bounciness on both the floor and the ball makes the rebound strong enough to carry the
    // ball well away from its start within a single step.
    floor()->bounciness = 1;
    GameObject* o = make("Ball", {0, 0.51f, 0}, "Enemy");
    o->AddComponent<SphereCollider>()->bounciness = 1;
    Rigidbody* rb = o->AddComponent<Rigidbody>();
    rb->useGravity = false;
    run(1);
    rb->setVelocity({0, -60, 0});
    run(1);
    const Vec3 at = o->transform().position();
    // Guards the premise of the test: if the ball had not risen this far, the queries below could
    // succeed even with out-of-date bounds.
    ASSERT_GT(at.y, 1.5f) << "the ball bounced";
    const std::uint32_t enemies = mask({"Enemy"});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(at + Vec3(-5, 0, 0), Vec3::right(), 10, enemies, hit));
    EXPECT_EQ(hit.gameObject(), o);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);

    std::vector<Collider*> found;
    // The tiny box spans 0.43 to 0.47 from the ball's centre, just inside its radius of 0.5, so it
    // is found only if the ball is placed accurately.
    EXPECT_EQ(Physics::OverlapBox(at + Vec3(0.45f, 0, 0), Vec3(0.02f, 0.02f, 0.02f),
                                  Quat::identity(), enemies, found),
              1);

    ASSERT_TRUE(Physics::BoxCast(at + Vec3(-5, 0, 0), Vec3(0.02f, 0.02f, 0.02f), Quat::identity(),
                                 Vec3::right(), 10, enemies, hit));
    EXPECT_EQ(hit.gameObject(), o);

    // Nudged in code between steps (as a monster turning is): found at its new place at once,
    // by a ray that misses where it was.
    rb->setVelocity(Vec3::zero());
    run(2);
    const Vec3 rest = o->transform().position();
    o->transform().setPosition(rest + Vec3(0, 0, 0.4f));
    // The ray passes 0.85 along z from the resting centre. Nudged by 0.4, the ball reaches 0.4 +
    // 0.5 = 0.9 and is hit; at rest it reaches only 0.5.
    ASSERT_TRUE(Physics::Raycast(rest + Vec3(-5, 0, 0.85f), Vec3::right(), 10, enemies, hit));
    EXPECT_EQ(hit.gameObject(), o);
    o->transform().setPosition(rest);
    // Moving back matters as much as moving away: the ball must not still be found at the place it
    // has just left.
    EXPECT_FALSE(Physics::Raycast(rest + Vec3(-5, 0, 0.85f), Vec3::right(), 10, enemies, hit));
}

TEST_F(Raycasts, QueriesSeeAColliderWhoseAncestorsMovedAtOnce) {
    // A lantern on a post on a cart (no rigid bodies: static colliders that are moved).
    GameObject* cart = make("Cart", {30, 0, 0});
    GameObject* post = world().CreateGameObject("Post", &cart->transform());
    post->transform().setLocalPosition({0, 1, 0});
    GameObject* lantern = world().CreateGameObject("Lantern", &post->transform());
    lantern->transform().setLocalPosition({0, 0, 0});
    lantern->AddComponent<SphereCollider>()->radius = 0.5f;
    // The moves build on each other, so `x` is the position after this move and all those before
    // it. Reordering or removing a row changes the expected value of the later ones.
    struct Move {
        const char* what;
        std::function<void()> apply;
        float x;  // where the lantern's centre is after it
        bool stepFirst;
    };
    // The lantern starts at x = 30 and goes to 40, then 50. Leaning the post to -5 gives 45; a
    // half turn of the cart at 50 swaps that offset to +5, giving 55, and the second half turn
    // returns it to 45. Some moves follow a step and some do not, so both states are covered.
    const Move moves[] = {
        {"the cart rolls", [&] { cart->transform().Translate({10, 0, 0}); }, 40, false},
        {"after a step, again", [&] { cart->transform().Translate({10, 0, 0}); }, 50, true},
        {"the post leans out", [&] { post->transform().setLocalPosition({-5, 1, 0}); }, 45, false},
        {"the cart turns half round",
         [&] { cart->transform().Rotate({0, 180, 0}); }, 55, true},
        {"turned back and read first",
         [&] {
             (void)lantern->transform().position();
             // The read just before gives the lantern's world position a chance to be worked out
             // and kept. Turning the cart, two levels up, must still reach the collider.
             cart->transform().Rotate({0, 180, 0});
         },
         45, false},
    };
    for (const Move& m : moves) {
        if (m.stepFirst) run(1);
        m.apply();
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({m.x, 1, -5}, {0, 0, 1}, 100, kAllLayers, hit)) << m.what;
        EXPECT_EQ(hit.collider()->gameObject().name, "Lantern") << m.what;
        EXPECT_NEAR(hit.distance, 4.5f, 1e-3f) << m.what;
    }
}

TEST_F(Raycasts, ABodyIsFoundOnItsNewLayerAtOnce) {
    // A walking creature on "Player" (the mask below sees only static colliders on "Mate").
    Rigidbody* mate = dynamic<SphereCollider>("Joined", {0, 1, 7}, "Player");
    mate->useGravity = false;
    run(1);
    RaycastHit hit;
    // The new sphere at z = 7 is nearer than the crate but still on "Player", so the mask must
    // look past it.
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, mask({"Mate"}), hit));
    EXPECT_EQ(hit.gameObject()->name, "Crate");
    mate->gameObject().setLayer(LayerMask::NameToLayer("Mate"));
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, mask({"Mate"}), hit));
    EXPECT_EQ(hit.gameObject()->name, "Joined");
    std::vector<Collider*> found;
    // The box covers z from 6 to 8. The crate begins at 9.5 and stays out, so only the relayered
    // sphere can be listed, and by an overlap as well as by a ray.
    Physics::OverlapBox({0, 1, 7}, {1, 1, 1}, Quat::identity(), mask({"Mate"}), found);
    EXPECT_EQ(names(found), std::vector<std::string>{"Joined"});
}

// Destruction is put off to the end of the frame, so the same ray is cast before and after a step
// to find both sides of that moment.
TEST_F(Raycasts, ADestroyedObjectsColliderIsGoneOnceTheFrameEnds) {
    run(1);
    world().Destroy(&ball->gameObject());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject()->name, "Ball");  // still there until the frame ends
    run(1);
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject()->name, "Crate");
    // A kept hit reads as none once its collider is gone.
    RaycastHit kept;
    // This hit is kept across the crate's destruction to show that its accessors then return null
    // instead of a pointer to a collider that no longer exists.
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, mask({"Mate"}), kept));
    world().Destroy(&crate->gameObject());
    run(1);
    EXPECT_EQ(kept.collider(), nullptr);
    EXPECT_EQ(kept.transform(), nullptr);
    // Disabling a collider takes it out at once.
    wall->setEnabled(false);
    // Starts at z = 15, past the ball's and the crate's places, so the wall is the only lane
    // collider ahead and the result depends on its enabled state alone.
    EXPECT_FALSE(Physics::Raycast({0, 1, 15}, {0, 0, 1}, 100, kAllLayers, hit));
    wall->setEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 1, 15}, {0, 0, 1}, 100, kAllLayers, hit));
}

// The zone spans z from -1 to 1, in front of the ball, so the name that is hit tells whether
// triggers were counted. They can be left out for one call by its last argument, or by the scene
// setting for calls that do not pass one.
TEST_F(Raycasts, TriggersAreSeenByDefaultAndCanBeLeftOut) {
    auto* zone = staticBox("Zone", {0, 1, 0}, {2, 2, 2});
    zone->isTrigger = true;
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject()->name, "Zone");
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, kAllLayers, hit,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject()->name, "Ball");
    physics().setQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 1, -5}, {0, 0, 1}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject()->name, "Ball");
}

// The terrain collider's surface: each cell split from its (x, z + 1) to its (x + 1, z) corner.
float triangleHeight(const Heightmap& map, float x, float z) {
    // Takes coordinates local to the terrain, from zero up to its size. `gx` and `gz` count cells,
    // and `u` and `v` are the fractions within one.
    const float step = map.spacing();
    const float gx = x / step, gz = z / step;
    // The clamp keeps `cx + 1` a valid sample on the far edge. With 9 samples over size 16 the
    // spacing is 2, so x = 16 gives gx = 8, which becomes cell 7 with u = 1.
    const int cx = std::min(static_cast<int>(gx), map.resolution - 2);
    const int cz = std::min(static_cast<int>(gz), map.resolution - 2);
    const float u = gx - static_cast<float>(cx), v = gz - static_cast<float>(cz);
    const float h00 = map.sample(cx, cz), h10 = map.sample(cx + 1, cz);
    const float h01 = map.sample(cx, cz + 1), h11 = map.sample(cx + 1, cz + 1);
    // The diagonal is u + v = 1, and each side extends the plane through its own three corners. On
    // the diagonal both formulas reduce to u * h10 + v * h01, so rounding that picks the other
    // side does no harm. In the test below, local (0.5, 0.2) gives u = 0.25 and v = 0.1 with
    // corners 0, 1 and 2.3, so the height is 0.25 + 0.23 = 0.48.
    if (u + v <= 1) return h00 + u * (h10 - h00) + v * (h01 - h00);
    return h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11);
}

TEST_F(PhysicsTest, RaysMeetTheTerrainWhereItsHeightsSay) {
    auto map = std::make_shared<Heightmap>();
    map->resolution = 9;
    map->size = 16;
    // The rows are pushed z by z with x running fastest; swapping the loops would transpose the
    // terrain.
    for (int z = 0; z < 9; ++z) {
        for (int x = 0; x < 9; ++x) {
            // Different in every direction, so a flipped or shifted grid would show.
            map->heights.push_back(1.0f * static_cast<float>(x % 5) +
                                   2.3f * static_cast<float>(z % 3) +
                                   0.1f * static_cast<float>(x * z));
        }
    }
    // The object's position is the terrain's lowest corner and not its middle, so the grid covers
    // x from -10 to 6 and z from 5 to 21, and every height is raised by -3.
    GameObject* terrain = make("Terrain", {-10, -3, 5});
    terrain->AddComponent<TerrainCollider>()->setHeightmap(map);
    for (float lx : {0.5f, 3.3f, 7.9f, 11.0f, 15.2f}) {
        for (float lz : {0.2f, 2.7f, 9.5f, 15.9f}) {
            RaycastHit hit;
            const Vec3 from(-10 + lx, 50, 5 + lz);
            ASSERT_TRUE(Physics::Raycast(from, {0, -1, 0}, 100, kAllLayers, hit))
                << lx << ", " << lz;
            EXPECT_NEAR(hit.point.y, -3 + triangleHeight(*map, lx, lz), 1e-3f) << lx << ", " << lz;
            EXPECT_GT(hit.normal.y, 0);
        }
    }
    // Slanted rays land on the same triangles.
    for (const Vec3& dir : {Vec3(0.2f, -1, 0.1f), Vec3(-0.15f, -1, -0.2f), Vec3(0.05f, -1, 0)}) {
        RaycastHit hit;
        // The start is local (8, 7), at y = 30. No height is below zero, so a ray falls at most 33
        // and its landing point stays within 0.4 to 14.6 on both axes, inside the grid.
        ASSERT_TRUE(Physics::Raycast({-2, 30, 12}, dir, 100, kAllLayers, hit));
        // The height is looked up at the point the ray really reached, with the terrain's offset
        // taken off: x + 10 and z - 5.
        EXPECT_NEAR(hit.point.y, -3 + triangleHeight(*map, hit.point.x + 10, hit.point.z - 5),
                    1e-3f);
        EXPECT_GT(hit.normal.y, 0);
    }
    // On the grid points every interpolation agrees with the heights themselves.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-10 + 6, 50, 5 + 4}, {0, -1, 0}, 100, kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, -3 + map->heightAt(6, 4), 1e-3f);
    EXPECT_FALSE(Physics::Raycast({-11, 50, 6}, {0, -1, 0}, 100, kAllLayers, hit))
        << "off the grid";
}

TEST_F(PhysicsTest, MeshCollidersHitTheirTrianglesFromTheFrontAndTheirHullWhenConvex) {
    // One quad facing up (clockwise seen from above) of side 4, and a convex tetrahedron.
    auto quad = std::make_shared<TriangleMesh>();
    quad->vertices = {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}};
    // The two triangles share the diagonal x = z, and the ray at (1, 1) below lands exactly on it,
    // so the seam must not let rays through.
    quad->indices = {0, 1, 2, 0, 2, 3};
    GameObject* plate = make("Plate", {0, 1, 0});
    plate->AddComponent<MeshCollider>()->setMesh(quad);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 5, 1}, {0, -1, 0}, 10, kAllLayers, hit));
    EXPECT_NEAR(hit.distance, 4, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_FALSE(Physics::Raycast({1, -5, 1}, {0, 1, 0}, 10, kAllLayers, hit)) << "back face";

    auto tetra = std::make_shared<TriangleMesh>();
    // No indices are given: a convex collider is the hull of its vertices, so the points alone are
    // enough.
    tetra->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}};
    GameObject* rock = make("Rock", {10, 0, 0});
    auto* hull = rock->AddComponent<MeshCollider>();
    hull->convex = true;
    hull->setMesh(tetra);
    // In the rock's own space the ray falls at x = z = 0.2, where the slanted face has y = 1 - 0.4
    // = 0.6. Rounding of 0.01 along the normal lifts that by about 0.017, within the tolerance.
    ASSERT_TRUE(Physics::Raycast({10.2f, 5, 0.2f}, {0, -1, 0}, 10, kAllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0.6f, 0.03f);  // the slanted face x + y + z = 1, rounded by 1 cm
    std::vector<Collider*> found;
    // This box spans 0.6 to 1.0 on each axis, inside the rock's bounding box but beyond its face,
    // as its nearest corner sums to 1.8. Only a test against the hull itself reports nothing here.
    EXPECT_EQ(Physics::OverlapBox({10.8f, 0.8f, 0.8f}, {0.2f, 0.2f, 0.2f}, Quat::identity(),
                                  kAllLayers, found),
              0);
    EXPECT_EQ(Physics::OverlapBox({10.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}, Quat::identity(),
                                  kAllLayers, found),
              1);
}

// --- box overlaps ---

TEST_F(PhysicsTest, AnAttractBoxIsACubeNotASphere) {
    const Vec3 player(10, 0, -20);
    struct Spot {
        const char* name;
        Vec3 offset;
        bool found;
    };
    // The first two spots are about 41 and 50 from the centre, so a sphere of radius 30 would miss
    // them. The spot at 30.4 lies outside by its centre but its capsule still reaches into the
    // box, while those at 31 do not.
    const Spot spots[] = {
        {"side and above at 29", {29, 29, 0}, true}, {"corner at 29", {-29, -29, 29}, true},
        {"31 along x", {31, 0, 0}, false},           {"31 along y", {0, 31, 0}, false},
        {"31 along z", {0, 0, -31}, false},          {"30 along z: touching", {0, 0, 30.4f}, true}};
    for (const Spot& s : spots)
        make(s.name, player + s.offset, "Enemy")->AddComponent<CapsuleCollider>()->height = 1;
    // Stands at the very centre of the query box, so only the layer mask keeps it out of the
    // result.
    make("Friend", player, "Mate")->AddComponent<SphereCollider>();
    std::vector<Collider*> found;
    Physics::OverlapBox(player, {30, 30, 30}, Quat::identity(), mask({"Enemy"}), found);
    std::vector<std::string> expected;
    for (const Spot& s : spots) {
        if (s.found) expected.push_back(s.name);
    }
    EXPECT_EQ(names(found), expected);  // in creation order
    // An empty mask finds nothing, and the list must be emptied too: it still holds the names from
    // the query before.
    EXPECT_EQ(Physics::OverlapBox(player, {30, 30, 30}, Quat::identity(), 0, found), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(PhysicsTest, RotatedBoxesOverlapByTheirRealShape) {
    // A long thin query box turned 45° about up covers the diagonal, not the x axis.
    make("OnDiagonal", Quat::AngleAxis(45, Vec3::up()) * Vec3(4, 0, 0), "Enemy")
        ->AddComponent<SphereCollider>()
        ->radius = 0.2f;
    make("OnAxis", {4.5f, 0, 0}, "Enemy")->AddComponent<SphereCollider>()->radius = 0.2f;
    std::vector<Collider*> found;
    // The turned box has the diagonal sphere on its long axis, 4 of 5 along. The sphere at x = 4.5
    // is about 3.2 off that axis, far beyond 0.5 plus its radius of 0.2.
    Physics::OverlapBox({0, 0, 0}, {5, 0.5f, 0.5f}, Quat::AngleAxis(45, Vec3::up()),
                        mask({"Enemy"}), found);
    EXPECT_EQ(names(found), std::vector<std::string>{"OnDiagonal"});
    Physics::OverlapBox({0, 0, 0}, {5, 0.5f, 0.5f}, Quat::identity(), mask({"Enemy"}), found);
    EXPECT_EQ(names(found), std::vector<std::string>{"OnAxis"});

    // A turned crate reaches the unit query box with a corner; unturned at the same place it does
    // not.
    auto* turned = staticBox("Turned", {2.3f, 10, 0}, {2, 2, 2}, "Mate");
    turned->transform().setRotation(Quat::AngleAxis(45, Vec3::up()));
    staticBox("Square", {2.3f, 20, 0}, {2, 2, 2}, "Mate");
    // The crate's centre is 2.3 away. Turned, its corner reaches 1.41 towards the query box, to x
    // = 0.89, inside the box's face at 1. Unturned it reaches only to 1.3. The two crates sit at
    // different heights so that neither query can meet the other's.
    Physics::OverlapBox({0, 10, 0}, {1, 1, 1}, Quat::identity(), mask({"Mate"}), found);
    EXPECT_EQ(names(found), std::vector<std::string>{"Turned"});
    Physics::OverlapBox({0, 20, 0}, {1, 1, 1}, Quat::identity(), mask({"Mate"}), found);
    EXPECT_TRUE(found.empty());
    // Both boxes turned: the corner now meets a face of the query box turned the same way.
    Physics::OverlapBox({0, 20, 0}, {1, 1, 1}, Quat::AngleAxis(45, Vec3::up()), mask({"Mate"}),
                        found);
    // Here the query box's own corner reaches x = 1.41, past the unturned crate's face at 1.3.
    EXPECT_EQ(names(found), std::vector<std::string>{"Square"});
}

TEST_F(PhysicsTest, EachColliderOfACompoundIsFoundOnItsOwn) {
    GameObject* root = make("Wolf", {0, 0, 0}, "Enemy");
    root->AddComponent<Rigidbody>()->useGravity = false;
    for (const char* part : {"Body", "Head"}) {
        GameObject* p = world().CreateGameObject(part, &root->transform());
        p->setLayer(LayerMask::NameToLayer("Enemy"));
        // The head sits one unit ahead of the body; with radius 0.4 the two spheres leave a gap,
        // so a box can touch one without the other.
        p->transform().setLocalPosition({0, 0, part[0] == 'H' ? 1.0f : 0.0f});
        p->AddComponent<SphereCollider>()->radius = 0.4f;
    }
    std::vector<Collider*> found;
    Physics::OverlapBox({0, 0, 0.5f}, {2, 2, 2}, Quat::identity(), mask({"Enemy"}), found);
    EXPECT_EQ(names(found), (std::vector<std::string>{"Body", "Head"}));
    // The box covers z from 1.3 to 1.9. The head reaches to 1.4 and is found, while the body ends
    // at 0.4.
    Physics::OverlapBox({0, 0, 1.6f}, {0.3f, 0.3f, 0.3f}, Quat::identity(), mask({"Enemy"}), found);
    EXPECT_EQ(names(found), std::vector<std::string>{"Head"});
    // The parts follow the body.
    run(1);
    root->transform().setPosition({0, 0, 10});
    Physics::OverlapBox({0, 0, 10.5f}, {2, 2, 2}, Quat::identity(), mask({"Enemy"}), found);
    EXPECT_EQ(found.size(), 2u);
}

// --- box sweeps ---

TEST_F(PhysicsTest, ABoxSweepHitsTheNearestOfTwo) {
    staticBox("Far", {0, 0, 20}, {1, 1, 1}, "Enemy");
    staticBox("Near", {0.5f, 0.5f, 10}, {1, 1, 1}, "Enemy");
    staticBox("Other", {0, 0, 5}, {1, 1, 1}, "Mate");
    RaycastHit hit;
    ASSERT_TRUE(Physics::BoxCast({0, 0, 0}, {1, 1, 1}, Quat::identity(), {0, 0, 1}, 100,
                                 mask({"Enemy"}), hit));
    EXPECT_EQ(hit.gameObject()->name, "Near");
    // The swept box's front starts at z = 1 and the near crate's face is at 9.5, so it travels
    // 8.5. The contact point lies on that face, and a sweep of length 8 stops short of it.
    EXPECT_NEAR(hit.distance, 8.5f, 0.01f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_NEAR(hit.point.z, 9.5f, 0.01f);
    ASSERT_TRUE(
        Physics::BoxCast({0, 0, 0}, {1, 1, 1}, Quat::identity(), {0, 0, 1}, 100, kAllLayers, hit));
    EXPECT_EQ(hit.gameObject()->name, "Other");
    // Too short; and a narrow box passing beside the near one reaches the far one.
    EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, {1, 1, 1}, Quat::identity(), {0, 0, 1}, 8,
                                  mask({"Enemy"}), hit));
    // The narrow box covers x and y from -0.7 to -0.1. The near crate begins at 0 and is passed,
    // while the far one spans -0.5 to 0.5 and is met after 19.5 - 0.3 = 19.2.
    ASSERT_TRUE(Physics::BoxCast({-0.4f, -0.4f, 0}, {0.3f, 0.3f, 0.3f}, Quat::identity(), {0, 0, 1},
                                 100, mask({"Enemy"}), hit));
    EXPECT_EQ(hit.gameObject()->name, "Far");
    EXPECT_NEAR(hit.distance, 19.2f, 0.01f);
}

TEST_F(PhysicsTest, ASweepIgnoresWhatItStartsInAndTurnedBoxesSweepTheirShape) {
    staticBox("Around", {0, 0, 0}, {4, 4, 4}, "Enemy");
    staticBox("Ahead", {0, 0, 12}, {1, 1, 1}, "Enemy");
    RaycastHit hit;
    // The sweep starts wholly inside "Around", which spans -2 to 2. That collider is skipped, and
    // not reported at distance zero, so the crate ahead is found.
    ASSERT_TRUE(Physics::BoxCast({0, 0, 0}, {0.5f, 0.5f, 0.5f}, Quat::identity(), {0, 0, 1}, 100,
                                 mask({"Enemy"}), hit));
    EXPECT_EQ(hit.gameObject()->name, "Ahead");
    // A lock-on box (3, 3, 10) looking along +x from beside the target row.
    staticBox("Target", {30, 0, 8}, {1, 1, 1}, "Enemy");
    // Extending 10 along z, the box covers the target at z = 8 but not "Ahead", which begins at
    // 11.5. It meets the target after 29.5 - 3 = 26.5. Turned by 90 degrees it reaches only 3
    // along z, short of the target's near side at 7.5.
    ASSERT_TRUE(Physics::BoxCast({0, 0, 0}, {3, 3, 10}, Quat::identity(), {1, 0, 0}, 100,
                                 mask({"Enemy"}), hit));
    EXPECT_EQ(hit.gameObject()->name, "Target");
    EXPECT_NEAR(hit.distance, 26.5f, 0.01f);
    // The same box turned to run along x is too narrow to reach z = 8.
    EXPECT_FALSE(Physics::BoxCast({0, 0, 0}, {3, 3, 10}, Quat::AngleAxis(90, Vec3::up()), {1, 0, 0},
                                  100, mask({"Enemy"}), hit));
}

}  // namespace
}  // namespace ew::test
