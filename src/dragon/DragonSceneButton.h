#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/PointerHandlers.h"

namespace ew {

/// The game-over buttons of Free Flight: a click loads build index `scene`
/// (999 plays the current scene again), emptying the bindings first as every
/// scene load does.
class DragonSceneButton : public Component, public ui::IPointerDownHandler, public ui::IPointerClickHandler {
    EW_COMPONENT(DragonSceneButton, Component)
  public:
    /// Reloads the current scene.
    static constexpr int kReload = 999;

    int scene = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("scene", &DragonSceneButton::scene, Range{0, 999});
    }

    void OnPointerDown(ui::PointerEventData&) override {}
    void OnPointerClick(ui::PointerEventData&) override;
};

}  // namespace ew
