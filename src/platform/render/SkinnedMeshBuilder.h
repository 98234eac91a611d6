#pragma once

#include <string>
#include <vector>

#include "platform/math/Color32.h"
#include "platform/render/Mesh.h"

namespace ew {

class Transform;

/// The shape of a skinned tube: a tail, a neck or a tentacle.
struct TubeSettings {
    int bones = 2;            // 1 to Mesh::kMaxBones
    float boneLength = 1;     // along +z, bone i starts at z = i * boneLength
    float radius = 0.25f;     // at the base (z = 0)
    float tipRadius = 0.25f;  // at the tip
    int sides = 8;            // around (at least 3)
    int ringsPerBone = 4;     // along each bone (at least 1)
    Color32 color = Color32(255, 255, 255);
};

/// Skinned meshes made in code, and the bone chains they bend with.
struct SkinnedMeshBuilder {
    /// A closed tube along +z from 0 to bones × boneLength, in rings that blend
    /// smoothly from bone to bone: a ring at u = z / boneLength is held by the two
    /// bones whose middles are either side of it, in proportion to how near it is
    /// to each (a ring at a joint 50/50); the first and last half bones are held
    /// by one bone alone. Out-of-range settings are clamped to the ranges above.
    static Mesh Tube(const TubeSettings& settings = TubeSettings());
    /// `count` new objects named name0, name1…, each the child of the one before
    /// (the first a child of `parent`), each `boneLength` along its parent's +z
    /// after the first (which sits at the parent's origin): the chain a Tube of the
    /// same bones and boneLength bends with. Returns their transforms in order.
    static std::vector<Transform*> BoneChain(Transform& parent, int count, float boneLength,
                                             const std::string& name = "Bone");
};

}  // namespace ew
