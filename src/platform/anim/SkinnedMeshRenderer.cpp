/*
 * Turns a list of bone objects into the matrices a mesh is skinned with. Each bone has a bind pose
 * at the same index, taken from the current pose when the counts differ, and ComputeBoneMatrices
 * combines it with where bone and renderer stand at the time of the call.
 */
#include "platform/anim/SkinnedMeshRenderer.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Awake() {
    // Bind poses are not among the described fields, so they are taken here unless setBindPoses
    // already gave one per bone.
    if (bindPoses_.size() != bones_.size()) BindCurrentPose();
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    std::vector<Transform*> out;
    out.reserve(bones_.size());
    for (const Ref<GameObject>& b : bones_) out.push_back(b ? &b->transform() : nullptr);
    return out;
}

void SkinnedMeshRenderer::setBones(const std::vector<Transform*>& bones) {
    const bool sameLength = bones.size() == bones_.size();
    bones_.clear();
    // A null entry keeps its slot, so the bones after it keep their indices and bind poses.
    for (Transform* t : bones) bones_.emplace_back(t ? &t->gameObject() : nullptr);
    if (!sameLength) BindCurrentPose();
}

void SkinnedMeshRenderer::setBindPoses(std::vector<Mat4> poses) { bindPoses_ = std::move(poses); }

void SkinnedMeshRenderer::BindCurrentPose() {
    const Mat4 rendererToWorld = transform().localToWorldMatrix();
    bindPoses_.assign(bones_.size(), Mat4::identity());
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        if (GameObject* b = bones_[i].get()) bindPoses_[i] = b->transform().worldToLocalMatrix() * rendererToWorld;
    }
}

void SkinnedMeshRenderer::ComputeBoneMatrices(std::vector<Mat4>& out) const {
    out.assign(bones_.size(), Mat4::identity());
    const Mat4 worldToRenderer = transform().worldToLocalMatrix();
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        GameObject* b = bones_[i].get();
        if (!b) continue;
        const Mat4& bind = i < bindPoses_.size() ? bindPoses_[i] : Mat4::identity();
        out[i] = worldToRenderer * b->transform().localToWorldMatrix() * bind;
    }
}

}  // namespace ew
