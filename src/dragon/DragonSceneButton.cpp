/*
 * On a click, empties the GUI bindings and then loads the chosen scene, or the current one for
 * kReload.
 */
#include "dragon/DragonSceneButton.h"

#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "ui/GameGUI.h"

namespace ew {

EW_REGISTER_COMPONENT(DragonSceneButton)

void DragonSceneButton::OnPointerClick(ui::PointerEventData&) {
    World& w = world();
    GameGUI::Clear();
    w.LoadScene(scene == kReload ? w.sceneIndex() : scene);
}

}  // namespace ew
