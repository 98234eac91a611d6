/*
 * Checks where skinning puts single vertices once the bones have moved. A shared body of a root,
 * two chained neck joints and a mesh is built in its bind pose; a test then moves, replaces or
 * destroys a bone and passes a mesh-space point through one matrix from ComputeBoneMatrices.
 * Because points are in mesh space, the root's place at x = 10 stays out of the expected values.
 */
#include <gtest/gtest.h>

#include "../math/MathTestUtil.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/World.h"

namespace ew::test {
namespace {

struct Body {
    World world;
    GameObject* root = world.CreateGameObject("Body");
    GameObject* neck1 = world.CreateGameObject("Neck1", &root->transform());
    GameObject* neck2 = world.CreateGameObject("Neck2", &neck1->transform());
    SkinnedMeshRenderer* skin = nullptr;

    Body() {
        root->transform().setPosition({10, 0, 0});
        neck1->transform().setLocalPosition({0, 1, 0});
        neck2->transform().setLocalPosition({0, 1, 1});
        GameObject* mesh = world.CreateGameObject("Mesh", &root->transform());
        skin = mesh->AddComponent<SkinnedMeshRenderer>();
        // The joints must be placed before this call, since the tests take this pose for the bind
        // pose: neck1 at (0, 1, 0) and neck2 at (0, 2, 1) in mesh space.
        skin->setBones({&neck1->transform(), &neck2->transform()});
    }
    Vec3 skinned(int bone, const Vec3& p) {
        std::vector<Mat4> m;
        skin->ComputeBoneMatrices(m);
        return m.at(static_cast<std::size_t>(bone)).MultiplyPoint3x4(p);
    }
};

TEST(SkinnedMeshRenderer, BoneMatricesAreIdentityAtTheBindPoseAndFollowTheBones) {
    Body b;
    EXPECT_TRUE(Near(b.skinned(1, {0, 2, 1}), {0, 2, 1}));
    b.neck1->transform().setLocalRotation(Quat::Euler(0, 90, 0));  // turns neck2 with it
    // A vertex at neck2 (mesh space (0, 2, 1)) swings around neck1 (at (0, 1, 0)) to +X.
    EXPECT_TRUE(Near(b.skinned(1, {0, 2, 1}), {1, 2, 0}, 1e-5f));
    b.root->transform().setPosition({-5, 0, 0});
    EXPECT_TRUE(Near(b.skinned(1, {0, 2, 1}), {1, 2, 0}, 1e-5f)) << "moving the whole body is not a deformation";
}

TEST(SkinnedMeshRenderer, AReplacedBoneDeformsAsTheOneItReplaces) {
    Body b;
    // A joint under neck1 at its origin takes neck1's place in the list, as the level-10 body does.
    GameObject* joint = b.world.CreateGameObject("bn", &b.neck1->transform());
    std::vector<Transform*> bones = b.skin->bones();
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_EQ(bones[0], &b.neck1->transform());
    bones[0] = &joint->transform();
    b.skin->setBones(bones);
    EXPECT_EQ(b.skin->bones()[0], &joint->transform());
    EXPECT_TRUE(Near(b.skinned(0, {0, 1, 0}), {0, 1, 0})) << "bind poses kept";
    // The vertex lies at (0, 0, 1) from the joint; 90 degrees about X turns that to (0, -1, 0),
    // and adding the joint's (0, 1, 0) gives the origin.
    joint->transform().setLocalRotation(Quat::Euler(90, 0, 0));
    EXPECT_TRUE(Near(b.skinned(0, {0, 1, 1}), {0, 0, 0}, 1e-5f)) << "the joint now bends that part of the mesh";
}

TEST(SkinnedMeshRenderer, ADestroyedBoneLeavesItsVerticesAlone) {
    Body b;
    b.neck1->transform().setLocalPosition({0, 3, 0});
    b.world.Destroy(b.neck2);
    b.world.Tick(0.02f);
    EXPECT_EQ(b.skin->bones()[1], nullptr);
    // Bone 1 now yields the identity, so its vertex stays put although neck1 rose by 2.
    EXPECT_TRUE(Near(b.skinned(1, {0, 2, 1}), {0, 2, 1}));
    EXPECT_TRUE(Near(b.skinned(0, {0, 1, 0}), {0, 3, 0}));
}

}  // namespace
}  // namespace ew::test
