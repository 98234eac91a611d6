/*
 * Builds a bone hierarchy from a named model, hangs attachment points on it and binds two skinned
 * renderers to the same bones. Awake has to stand the bones up before it calls skin, which reads
 * bones_ and rig_. From then on LateUpdate watches for the grown body and the camera distance, and
 * calls wear when the distance limit is crossed. If the model or variant is not found, Awake
 * returns early, rig_ stays empty and LateUpdate does nothing.
 */
#include "dragon/model/DragonBody.h"

#include "dragon/model/DragonModel.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Mat4.h"
#include "platform/render/Camera.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonBody)

namespace {

/// The direct child of `parent` named `name`, or nullptr.
Transform* Child(Transform& parent, std::string_view name) {
    for (Transform* c : parent.children()) {
        if (c->gameObject().name == name) return c;
    }
    return nullptr;
}

}  // namespace

void DragonBody::Awake() {
    const DragonModel* m = DragonModelLibrary::Find(model);
    if (!m) {
        log::error("DragonBody on \"" + gameObject().name + "\": no dragon model \"" + model +
                   "\" (content/models/" + model + ".json); the dragon has no body");
        return;
    }
    if (m->variants.find(variant) == m->variants.end()) {
        log::error("DragonBody on \"" + gameObject().name + "\": the model \"" + model +
                   "\" has no variant \"" + variant + "\"; the dragon has no body");
        return;
    }
    grownScale_ = m->grownScale;
    farDistance_ = m->farDistance;
    for (int g = 0; g < 2; ++g) {
        for (int f = 0; f < 2; ++f)
            meshes_[g][f] = DragonModelLibrary::MeshName(model, variant, g == 1, f == 1);
    }
    far_ = false;

    Transform* rig = Child(transform(), "Rig");
    if (!rig) {
        rig = &world().CreateGameObject("Rig", &transform())->transform();
        rig->setLocalPosition(Vec3::zero());
        rig->setLocalRotation(Quat::identity());
    }
    // The bodies are bound at the rig's own size; LateUpdate grows it again if need be.
    rig->setLocalScale(Vec3::one());
    rig_ = &rig->gameObject();

    // Bones the template already has (to name them in its fields) are kept and placed.
    const std::vector<DragonModel::Bone> all = m->bones();
    bones_.clear();
    std::vector<Transform*> made;
    for (const DragonModel::Bone& b : all) {
        // The model lists each parent before its children, so the parent's transform is already in
        // made when a child needs it.
        Transform* parent = b.parent < 0 ? rig : made[static_cast<std::size_t>(b.parent)];
        Transform* t = Child(*parent, b.name);
        if (!t) t = &world().CreateGameObject(b.name, parent)->transform();
        // Model positions are measured from the rig's origin and rest rotations are identity, so
        // the local position is a plain difference: a parent at z 1 and a bone at z 1.5 give 0.5.
        const Vec3 from =
            b.parent < 0 ? Vec3::zero() : all[static_cast<std::size_t>(b.parent)].position;
        t->setLocalPosition(b.position - from);
        t->setLocalRotation(Quat::identity());
        t->setLocalScale(Vec3::one());
        made.push_back(t);
        bones_.emplace_back(&t->gameObject());
    }

    for (const DragonModel::Point& p : m->points()) {
        const int k = m->boneIndex(p.bone);
        if (k < 0) continue;
        Transform* on = made[static_cast<std::size_t>(k)];
        // An object the template already has is moved onto the bone instead of being replaced, so
        // references to it keep working; one already under the bone is reused too.
        Transform* point = Child(transform(), p.name);
        if (!point) point = Child(*on, p.name);
        if (!point) point = &world().CreateGameObject(p.name, on)->transform();
        point->SetParent(on, false);
        point->setLocalPosition(p.local);
        point->setLocalRotation(Quat::identity());
    }

    skin(body.get(), *m, false);
    skin(grown.get(), *m, true);

    // The animator may have looked for its bones before they stood.
    if (auto* anim = gameObject().GetComponentInParent<Animator>()) anim->Rebind();
    // Applies the growth at once when the grown body starts out shown. It must follow both skin
    // calls, because the bind poses are worked out with the rig at scale one.
    if (grown && body && grown->activeInHierarchy()) LateUpdate();
}

void DragonBody::skin(GameObject* object, const DragonModel& m, bool grownBody) {
    if (!object) return;
    auto* renderer = object->GetComponent<SkinnedMeshRenderer>();
    if (!renderer) {
        log::warning("DragonBody on \"" + gameObject().name + "\": \"" + object->name +
                     "\" has no SkinnedMeshRenderer to wear the body");
        return;
    }
    // Starts in the near skin to agree with far_ being false; LateUpdate swaps meshes only when
    // that flag changes.
    renderer->mesh = meshes_[grownBody ? 1 : 0][0];
    std::vector<Transform*> list;
    list.reserve(bones_.size());
    for (const Ref<GameObject>& b : bones_) list.push_back(&b->transform());
    renderer->setBones(list);
    // Bind to the rest pose the model describes, whatever pose the rig holds now.
    const std::vector<DragonModel::Bone> all = m.bones();
    const Mat4 toRig =
        rig_->transform().worldToLocalMatrix() * renderer->transform().localToWorldMatrix();
    std::vector<Mat4> poses;
    poses.reserve(all.size());
    // With identity rest rotations and unit scales, the inverse of a bone's rest matrix is just a
    // translation: a vertex at y 1.2 on a bone at y 1 lands at 0.2. The order must match the bone
    // list set above.
    for (const DragonModel::Bone& b : all) poses.push_back(Mat4::Translate(-b.position) * toRig);
    renderer->setBindPoses(std::move(poses));
}

void DragonBody::LateUpdate() {
    if (!rig_) return;
    // This happens once: hiding the grown body later neither brings the small one back nor shrinks
    // the rig.
    if (!grownShown_ && grown && grown->activeInHierarchy()) {
        grownShown_ = true;
        if (body) body->SetActive(false);
        rig_->transform().setLocalScale(Vec3::one() * grownScale_);
    }
    if (farDistance_ <= 0) return;
    if (!camera_ || !camera_->isActiveAndEnabled()) camera_ = Camera::main();
    const Camera* cam = camera_.get();
    if (!cam) return;
    // A little either way of the distance, so a dragon at the edge does not flicker between skins.
    const float d2 = (cam->transform().position() - transform().position()).sqrMagnitude();
    // The grown body is bigger, so it keeps its detail farther out.
    const float edge = farDistance_ * (grownShown_ ? grownScale_ : 1.0f) * (far_ ? 0.95f : 1.05f);
    const bool far = d2 > edge * edge;
    if (far != far_) wear(far);
}

void DragonBody::wear(bool far) {
    far_ = far;
    // Both bodies change together, so the hidden one already wears the right skin when it is
    // shown.
    for (int g = 0; g < 2; ++g) {
        GameObject* o = (g == 0 ? body : grown).get();
        if (auto* r = o ? o->GetComponent<SkinnedMeshRenderer>() : nullptr)
            r->mesh = meshes_[g][far ? 1 : 0];
    }
}

GameObject* DragonBody::bone(std::string_view name) const {
    for (const Ref<GameObject>& b : bones_) {
        if (b && b->name == name) return b.get();
    }
    return nullptr;
}

}  // namespace ew
