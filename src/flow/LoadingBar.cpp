/*
 * Copies the load's progress into the image each frame, and once on enabling so no old fill shows.
 */
#include "flow/LoadingBar.h"

#include "flow/LoadLevelOnDown.h"
#include "platform/core/Register.h"
#include "platform/ui/Image.h"

namespace ew {

EW_REGISTER_COMPONENT(LoadingBar)

void LoadingBar::OnEnable() { LateUpdate(); }

void LoadingBar::LateUpdate() {
    if (ui::Image* i = fill.get()) i->fillAmount = LoadLevelOnDown::progress();
}

}  // namespace ew
