/*
 * Times how long the SkillGrab beside it goes without a load; a missing SkillGrab counts as empty
 * too.
 */
#include "dragon/model/GrabExpiry.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "skills/SkillGrab.h"

namespace ew {

EW_REGISTER_COMPONENT(GrabExpiry)

void GrabExpiry::Update() {
    const SkillGrab* grab = gameObject().GetComponent<SkillGrab>();
    if (grab && grab->carried()) {
        // A single carrying frame restarts the full wait.
        empty_ = 0;
        return;
    }
    empty_ += Time::deltaTime();
    if (empty_ >= seconds) world().Destroy(&gameObject());
}

}  // namespace ew
