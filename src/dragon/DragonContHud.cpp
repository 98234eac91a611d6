/*
 * Polls the current dragon each frame and touches the screens or the grab label when its state
 * differs from the last one seen; with no dragon everything stays as it is.
 */
#include "dragon/DragonContHud.h"

#include "dragon/DragonCont.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/Text.h"
#include "skills/SkillGrab.h"
#include "ui/XLocalization.h"
#include "ui/NavigationManager.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonContHud)

void DragonContHud::Update() {
    const DragonCont* dragon = DragonCont::tmp.get();
    if (!dragon) return;
    // Until known_ is set, both screens and the label are written once, whatever the stored flags
    // hold.
    if (!known_ || dragon->flying != flying_) {
        flying_ = dragon->flying;
        NavigationManager::SetActive("Fly", flying_);
        NavigationManager::SetActive("Ground", !flying_);
    }
    const SkillGrab* grab = dragon->gameObject().GetComponentInChildren<SkillGrab>();
    const bool carrying = grab && grab->carried();
    if (ui::Text* label = grabLabel.get(); label && (!known_ || carrying != carrying_)) {
        label->text = XLocalization::Label(carrying ? dropText : grabText);
    }
    carrying_ = carrying;
    known_ = true;
}

}  // namespace ew
