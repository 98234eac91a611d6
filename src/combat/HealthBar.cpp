/*
 * Keeps the shared list of enabled bars and turns each bar's x scale into a fill.
 */
#include "combat/HealthBar.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Register.h"
#include "platform/core/Transform.h"

namespace ew {

EW_REGISTER_COMPONENT(HealthBar)

ComponentList<HealthBar>& HealthBar::all() {
    static ComponentList<HealthBar> bars;
    return bars;
}

void HealthBar::OnEnable() {
    all().add(this);
}

void HealthBar::OnDisable() {
    all().remove(this);
}

float HealthBar::fill() const {
    const float x = transform().localScale().x / 10;
    // Clamp would let NaN through, so non-finite scales read as empty; x scale 5 gives 0.5.
    return std::isfinite(x) ? std::clamp(x, 0.0f, 1.0f) : 0.0f;
}

}  // namespace ew
