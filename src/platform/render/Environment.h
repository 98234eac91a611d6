#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"

namespace ew {

/// The look of a scene's air: the sky gradient, the hemisphere ambient light and
/// the fog. One per scene; without one the renderer uses these defaults (a warm
/// evening).
class Environment : public Component {
    EW_COMPONENT(Environment, Component)
  public:
    Color skyTop = Color(0.30f, 0.45f, 0.72f, 1);
    Color skyHorizon = Color(0.98f, 0.74f, 0.52f, 1);
    Color skyBelow = Color(0.42f, 0.36f, 0.36f, 1);
    /// Ambient light from above and from below; lit faces blend between them by how they face.
    Color ambientSky = Color(0.42f, 0.46f, 0.60f, 1);
    Color ambientGround = Color(0.30f, 0.24f, 0.20f, 1);
    Color fogColor = Color(0.90f, 0.72f, 0.58f, 1);
    /// Exponential-squared fog: at distance 1/density about 63% of the colour is fog.
    float fogDensity = 0.0025f;
    /// Strength of the glow around the sun in the sky.
    float sunGlow = 0.6f;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("skyTop", &Environment::skyTop);
        f("skyHorizon", &Environment::skyHorizon);
        f("skyBelow", &Environment::skyBelow);
        f("ambientSky", &Environment::ambientSky);
        f("ambientGround", &Environment::ambientGround);
        f("fogColor", &Environment::fogColor);
        f("fogDensity", &Environment::fogDensity, Range{0, 1});
        f("sunGlow", &Environment::sunGlow, Range{0, 10});
    }
};

}  // namespace ew
