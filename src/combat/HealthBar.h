#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentList.h"
#include "platform/core/Reflection.h"

namespace ew {

/// Marks a combatant's health-bar child ("HP") as a bar the HUD draws: the HUD's
/// HealthBars graphic shows one flat bar facing the screen above this object's
/// position for every enabled HealthBar. The fill is the bar's x scale as the
/// combatant keeps it (10 at full health), so the bar needs no mesh of its own and
/// casts no shadow.
class HealthBar : public Component {
    EW_COMPONENT(HealthBar, Component)
  public:
    /// The bar's length against the HUD's usual length (a troll's bar is longer).
    float length = 1;
    /// Set by game code, not saved: how much of the bar shows, 0 to 1 (the bar fades
    /// with its combatant's body).
    float opacity = 1;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("length", &HealthBar::length, Range{0.1, 4});
    }

    void OnEnable() override;
    void OnDisable() override;

    /// The share of health left, 0 to 1 (the x scale over 10).
    float fill() const;

    /// Every enabled bar, of every world.
    static ComponentList<HealthBar>& all();
};

}  // namespace ew
