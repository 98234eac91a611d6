#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec3.h"

namespace ew {

/// Turns its object about a local axis at a steady rate.
class Spinner : public Component {
    EW_COMPONENT(Spinner, Component)
public:
    Vec3 axis = Vec3::up();
    float degreesPerSecond = 90;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("axis", &Spinner::axis);
        f("degreesPerSecond", &Spinner::degreesPerSecond);
    }

    void Update() override;
};

}  // namespace ew
