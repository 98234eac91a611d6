#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace ew {

class Hitable;

/// Gives the testbed's widgets something to do: "hp" reads the combatant on
/// this object, "Skill_Fire" scorches it, "pause" stops and restarts game time
/// and "cameraswitch" moves the main camera between two viewpoints.
class TestbedBindings : public Component {
    EW_COMPONENT(TestbedBindings, Component)
public:
    float fireDamage = 2.5f;
    Vec3 secondViewPosition{520, 20, 290};
    Vec3 secondViewAngles{18, -20, 0};

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("fireDamage", &TestbedBindings::fireDamage);
        f("secondViewPosition", &TestbedBindings::secondViewPosition);
        f("secondViewAngles", &TestbedBindings::secondViewAngles);
    }

    void Awake() override;

private:
    Ref<Hitable> target_;
    Vec3 firstViewPosition_;
    Quat firstViewRotation_;
    bool haveFirstView_ = false;
};

}  // namespace ew
