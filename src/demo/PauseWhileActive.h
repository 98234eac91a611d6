#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// Stops game time while its object is active (a pause screen), and lets it
/// run again when the object goes.
class PauseWhileActive : public Component {
    EW_COMPONENT(PauseWhileActive, Component)
public:
    void OnEnable() override;
    void OnDisable() override;
};

/// A button that ends the game when clicked (the quit confirmation's "yes").
class QuitOnClick : public Component, public ui::IPointerClickHandler {
    EW_COMPONENT(QuitOnClick, Component)
public:
    void OnPointerClick(ui::PointerEventData&) override;
};

}  // namespace ew
