#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Mat4.h"

namespace ew {

/// A mesh deformed by a list of bone transforms. This is the data model: the
/// bone list (which game code may read and replace), the bind poses and the
/// bone matrices the renderer skins with (on the GPU).
///
/// Bone i moves the vertices weighted to it by
///   boneMatrix(i) = worldToLocal(renderer) * localToWorld(bone i) * bindPose(i),
/// which is the identity while every bone stands where it stood when the bind
/// poses were taken.
class SkinnedMeshRenderer : public Component {
    EW_COMPONENT(SkinnedMeshRenderer, Component)
public:
    /// The mesh to draw, by name (the renderer's mesh library builds it).
    std::string mesh;
    /// The bone under which the mesh is bounded (defaults to the first bone).
    Ref<GameObject> rootBone;
    /// Set by game code, not saved: the share of the mesh's pixels left out, from 0
    /// (solid) to 1 (not drawn at all, nor its shadow), as for a MeshRenderer.
    float fade = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("mesh", &SkinnedMeshRenderer::mesh);
        f("rootBone", &SkinnedMeshRenderer::rootBone);
        f("bones", &SkinnedMeshRenderer::bones_);
    }

    void Awake() override;

    /// The bone transforms in bone order (a copy; nullptr for a bone that was
    /// destroyed). Do not keep the pointers across frames.
    std::vector<Transform*> bones() const;
    /// Replace the bone list. The bind poses stay as they are, so a bone that
    /// replaces another deforms the mesh as if it were that bone. A list of
    /// another length takes new bind poses from the current pose.
    void setBones(const std::vector<Transform*>& bones);
    int boneCount() const { return static_cast<int>(bones_.size()); }

    /// Bind poses, one per bone: inverse(localToWorld(bone)) * localToWorld(renderer)
    /// at binding time.
    const std::vector<Mat4>& bindPoses() const { return bindPoses_; }
    void setBindPoses(std::vector<Mat4> poses);
    /// Take the bind poses from where the bones stand now (done at Awake when
    /// none were given).
    void BindCurrentPose();

    /// The skinning matrices for this frame, one per bone, into `out` (resized).
    /// A destroyed bone gives the identity.
    void ComputeBoneMatrices(std::vector<Mat4>& out) const;

private:
    std::vector<Ref<GameObject>> bones_;
    std::vector<Mat4> bindPoses_;
};

}  // namespace ew
