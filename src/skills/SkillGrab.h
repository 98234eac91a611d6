#pragma once

#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "skills/GSkill.h"
#include "ui/GValue.h"

namespace ew {

class GameObject;

/// Seizes, in its first frame, the body of a dead creature within a 5-unit
/// box around it (on `layermask`) and carries it, moving the body to itself
/// every frame, until the binding "drop" removes the grab, the body goes or the
/// grab's object goes. A grab that finds no dead creature carries nothing and
/// leaves "drop" as it was.
class SkillGrab : public GSkill {
    EW_COMPONENT(SkillGrab, GSkill)
  public:
    /// Half the side of the box searched for a body.
    static constexpr float kReach = 5;

    void Start() override;
    void Update() override;
    /// The action of "drop": the grab goes at the end of the frame; the body
    /// stays where it was last put.
    void drop(const std::vector<GValue>& v);

    /// The carried body, or nullptr.
    GameObject* carried() const { return targ_.get(); }

  private:
    Ref<GameObject> targ_;
};

}  // namespace ew
