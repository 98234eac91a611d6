#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"

namespace ew {

/// Holds `dragon`, a dragon of the viewing scene, in a pose: still (its body kinematic),
/// flying or walking, on its small or its level-10 body, and casting a skill
/// of its table every `skillEvery` seconds (as a mate does). It sets the
/// animator's parameters the way the dragon's controller does in play; or
/// lying dead.
class DragonPoser : public Component {
    EW_COMPONENT(DragonPoser, Component)
  public:
    Ref<GameObject> dragon;
    bool flying = false;
    /// Ground speed command, 0 standing, 0.3 walking, 1 running.
    float speed = 0;
    /// Show the level-10 body (the child "rend").
    bool grown = false;
    /// The entry of the skill table to cast, from 1 (1 Bite … 4 Grab); 0 none.
    int skill = 0;
    float skillEvery = 3;
    /// Fall dead (the animator's "Die") at the first frame.
    bool die = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("dragon", &DragonPoser::dragon);
        f("flying", &DragonPoser::flying);
        f("speed", &DragonPoser::speed, Range{0, 2});
        f("grown", &DragonPoser::grown);
        f("skill", &DragonPoser::skill, Range{0, 64});
        f("skillEvery", &DragonPoser::skillEvery, Range{0.1, 100});
        f("die", &DragonPoser::die);
    }

    void Start() override;
    void Update() override;

  private:
    float nextSkill_ = 1;
};

/// A camera that steps through fixed views, one per press of `key`.
class ViewStepper : public Component {
    EW_COMPONENT(ViewStepper, Component)
  public:
    struct View {
        EW_STRUCT()
        Vec3 position;
        Quat rotation;
        template <class F>
        static void Describe(F& f) {
            f("position", &View::position, Range{-100000, 100000});
            f("rotation", &View::rotation);
        }
    };
    std::vector<View> views;
    std::string key = "V";

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("views", &ViewStepper::views);
        f("key", &ViewStepper::key);
    }

    void Start() override;
    void Update() override;

  private:
    void show();
    std::size_t at_ = 0;
};

}  // namespace ew
