#pragma once

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace ew::test {

/// What the Recorder components saw, in order: "name:Step@frame".
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

/// A component that writes every step it gets into the journal.
class Recorder : public Component {
    EW_COMPONENT(Recorder, Component)
public:
    Vec3 awakePosition;
    int fixedSteps = 0;
    int updates = 0;

    std::string note_ = "";

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("note", &Recorder::note_);
    }

    void Awake() override {
        awakePosition = transform().position();
        note("Awake");
    }
    void OnEnable() override { note("OnEnable"); }
    void OnDisable() override { note("OnDisable"); }
    void Start() override { note("Start"); }
    void Update() override {
        ++updates;
        note("Update");
    }
    void FixedUpdate() override {
        ++fixedSteps;
        note("FixedUpdate");
    }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDestroy() override { note("OnDestroy"); }

    void note(const char* step) {
        journal().push_back(gameObject().name + ":" + step + "@" + std::to_string(world().clock().frameCount));
    }
};

/// The same, of another class, to test the per-class execution order.
class EarlyRecorder : public Recorder {
    EW_COMPONENT(EarlyRecorder, Recorder)
};

}  // namespace ew::test
