#include "dragon/DragonContHud.h"

#include "dragon/DragonCont.h"
#include "platform/core/Register.h"
#include "ui/NavigationManager.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonContHud)

void DragonContHud::Update() {
    const DragonCont* dragon = DragonCont::tmp.get();
    if (!dragon) return;
    if (known_ && dragon->flying == flying_) return;
    known_ = true;
    flying_ = dragon->flying;
    NavigationManager::SetActive("Fly", flying_);
    NavigationManager::SetActive("Ground", !flying_);
}

}  // namespace ew
