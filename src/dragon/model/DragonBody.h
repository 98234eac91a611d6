#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

namespace ew {

struct DragonModel;
class Camera;
class SkinnedMeshRenderer;

/// Dresses a dragon in a body built by code from a model of content/models/:
/// at creation it puts up the rig (under the child "Rig", keeping any bone
/// objects the template already has at their paths, so the template can name
/// "Rig/Root/Hips" and others), hangs the model's points ("Mouth", "Claw": the
/// object's direct children of those names, made if missing) on their bones,
/// and skins the small body and the level-10 body on it in the colours of
/// `variant`. The two bodies share the rig; when the level-10 body's object is
/// shown (by the dragon's controller) the small body is hidden and the rig
/// grows by the model's grownScale. Beyond the model's farDistance from the
/// main camera both bodies wear their far skins, a third of the triangles.
///
/// Needs the model loaded (DragonModelLibrary, at start) and, for the bodies,
/// SkinnedMeshRenderers on `body` and `grown`; the renderers' objects should
/// sit at this object's origin, outside the rig, so the rig's growth shows.
class DragonBody : public Component {
    EW_COMPONENT(DragonBody, Component)
  public:
    std::string model = "dragon";
    std::string variant = "ember";
    /// The small body (levels 1–9).
    Ref<GameObject> body;
    /// The level-10 body, hidden until shown.
    Ref<GameObject> grown;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("model", &DragonBody::model);
        f("variant", &DragonBody::variant);
        f("body", &DragonBody::body);
        f("grown", &DragonBody::grown);
    }

    void Awake() override;
    void LateUpdate() override;

    /// The rig's bones in the model's order (the bodies' bone lists), empty
    /// before creation or when the model is missing.
    const std::vector<Ref<GameObject>>& rigBones() const { return bones_; }
    /// The bone named `name`, or nullptr.
    GameObject* bone(std::string_view name) const;
    /// True once the level-10 body has taken over.
    bool grownShown() const { return grownShown_; }
    /// True while the far skins are worn.
    bool far() const { return far_; }

  private:
    void skin(GameObject* object, const DragonModel& m, bool grownBody);
    void wear(bool far);

    std::vector<Ref<GameObject>> bones_;
    Ref<GameObject> rig_;
    Ref<Camera> camera_;
    // The four skins' names, made once so that switching allocates nothing.
    std::string meshes_[2][2];  // [grown][far]
    float grownScale_ = 1;
    float farDistance_ = 0;
    bool grownShown_ = false;
    bool far_ = false;
};

}  // namespace ew
