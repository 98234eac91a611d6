#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace ew {

/// The scene's sun: a directional light shining along its object's +Z. The
/// renderer lights with the first enabled one it finds.
class Light : public Component {
    EW_COMPONENT(Light, Component)
  public:
    Color color = Color(1.0f, 0.85f, 0.65f, 1);  // warm evening sun
    float intensity = 1.1f;
    /// Casts shadows (at quality levels that have them).
    bool shadows = true;
    /// 0: shadows invisible, 1: fully dark (only ambient light in them).
    float shadowStrength = 0.75f;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("color", &Light::color);
        f("intensity", &Light::intensity, Range{0, 100});
        f("shadows", &Light::shadows);
        f("shadowStrength", &Light::shadowStrength, Range{0, 1});
    }

    /// Where the sun shines when a scene has no light.
    static Vec3 DefaultDirection() { return Vec3(0.4f, -0.6f, 0.7f).normalized(); }
};

}  // namespace ew
