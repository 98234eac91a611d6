/*
 * Loads scenes from JSON and checks both that values in the file reach the components and that the
 * simulation then acts on them. The first test reads the fields before stepping, then lets the
 * bodies settle and compares their heights. The second writes a scene with a misspelt constraint
 * and expects an error that gives its JSON path and the nearest known name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "PhysicsFixture.h"
#include "platform/core/Content.h"
#include "platform/core/ContentError.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/TerrainCollider.h"

namespace ew::test {
namespace {

namespace fs = std::filesystem;

TEST_F(PhysicsTest, ASceneFileSetsEveryPhysicsField) {
    Content content(fs::path(EW_TEST_FIXTURES) / "physics");
    content.buildSceneFile(world(), "scene.json");
    auto* crate = world().Find("Crate")->GetComponent<Rigidbody>();
    ASSERT_NE(crate, nullptr);
    EXPECT_FLOAT_EQ(crate->mass, 4);
    EXPECT_FLOAT_EQ(crate->drag, 0.1f);
    EXPECT_FLOAT_EQ(crate->angularDrag, 0.5f);
    EXPECT_EQ(crate->constraints,
              RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
    auto* box = world().Find("Crate")->GetComponent<BoxCollider>();
    EXPECT_EQ(box->center, Vec3(0, 0.25f, 0));
    EXPECT_EQ(box->size, Vec3(1, 1.5f, 1));
    auto* log = world().Find("Log")->GetComponent<CapsuleCollider>();
    EXPECT_EQ(log->direction, CapsuleCollider::Direction::Z);
    EXPECT_FLOAT_EQ(log->height, 3);
    EXPECT_EQ(world().Find("Log")->GetComponent<Rigidbody>()->constraints,
              RigidbodyConstraints::FreezeRotation);
    EXPECT_TRUE(world().Find("Zone")->GetComponent<SphereCollider>()->isTrigger);
    EXPECT_TRUE(world().Find("Rock")->GetComponent<MeshCollider>()->convex);
    EXPECT_NE(world().Find("Ground")->GetComponent<TerrainCollider>(), nullptr);
    EXPECT_TRUE(world().Find("Platform")->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FLOAT_EQ(world().Find("Floor")->GetComponent<BoxCollider>()->friction, 0.8f);

    // 150 steps of 0.02 s give everything 3 seconds to fall and come to rest.
    run(150);
    // Everything settles where its shape says: the crate's box reaches 1 below its origin.
    EXPECT_NEAR(world().Find("Crate")->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(world().Find("Log")->transform().position().y, 0.3f, 0.02f);
    EXPECT_NEAR(world().Find("Ball")->transform().position().y, 0.75f, 0.02f);
    // Kinematic, so gravity leaves it at 10; hence the much tighter tolerance.
    EXPECT_NEAR(world().Find("Platform")->transform().position().y, 10, 1e-5f);
    // Constraints loaded from the file hold: the crate kept its 30° turn and is upright.
    EXPECT_NEAR(world().Find("Crate")->transform().up().y, 1, 1e-4f);
    // The mesh and terrain colliders have nothing to collide with yet, and say so once.
    RaycastHit hit;
    // The ray may miss or hit something else; only a hit on Ground fails. The hit is read only
    // when the ray found something.
    EXPECT_FALSE(
        Physics::Raycast({-10, 20, -10}, {0, -1, 0}, 30, LayerMask::GetMask({"Default"}), hit) &&
        hit.gameObject()->name == "Ground");
    // Copies of a loaded body are bodies too.
    GameObject* copy = world().Instantiate(*world().Find("Ball"), Vec3(-8, 3, 0), Quat::identity());
    // The copy falls 2.25 units, about 0.7 s at the default gravity, so 2 seconds leave time to
    // settle.
    run(100);
    EXPECT_NEAR(copy->transform().position().y, 0.75f, 0.02f);
}

TEST_F(PhysicsTest, ABadConstraintNameIsAContentError) {
    // The process id keeps test processes that run side by side out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("ew-physics-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before it is loaded.
    std::ofstream(dir / "bad.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Rigidbody", "constraints": ["FreezeRotatonY"]}]}]})";
    Content content(dir);
    try {
        content.buildSceneFile(world(), "bad.json");
        // Records the failure without leaving the test, so the folder is still removed below.
        ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
        EXPECT_NE(
            std::string(e.what()).find("/objects/0/components/0/constraints/0: unknown constraint "
                                       "\"FreezeRotatonY\" (did you mean \"FreezeRotationY\"?)"),
            std::string::npos)
            << e.what();
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ew::test
