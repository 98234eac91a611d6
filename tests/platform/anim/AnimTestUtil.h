#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/RootMotionReceiver.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"

namespace ew::test {

/// A clip read from JSON text (as content would give it).
AnimationClipPtr clipFromJson(std::string name, std::string_view text);

/// A controller read from JSON text; its clips are looked up in `clips`.
AnimatorControllerPtr controllerFromJson(std::string_view text, const std::vector<AnimationClipPtr>& clips = {});

/// What the probes below saw, in order.
std::vector<std::string>& animJournal();

/// A state behaviour that writes its calls into the journal: "label:Enter Walk@frame".
class ProbeBehaviour : public StateMachineBehaviour {
    EW_COMPONENT(ProbeBehaviour, StateMachineBehaviour)
public:
    std::string label = "probe";
    /// When set, OnStateEnter sets this int parameter to -1 (like the skill behaviour).
    std::string resetInt;
    int enters = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("label", &ProbeBehaviour::label);
        f("resetInt", &ProbeBehaviour::resetInt);
    }

    void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer) override;
    void OnStateUpdate(Animator& animator, const AnimatorStateInfo& state, int layer) override;
    void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer) override;
    static bool recordUpdates;
};

/// Answers the animation events "hit" (with its string) and "step" (no argument).
class EventProbe : public Component {
    EW_COMPONENT(EventProbe, Component)
public:
    void hit(std::string_view arg);
    void step();
};

/// Takes over root motion and counts its calls.
class RootMotionProbe : public Component, public RootMotionReceiver {
    EW_COMPONENT(RootMotionProbe, Component)
public:
    int calls = 0;
    Vec3 lastVelocity;
    void OnAnimatorMove(Animator& animator) override;
};

/// A content folder in a temporary directory, written from (relative path, text) pairs;
/// removed again when it goes. Messages name its files "content/…".
class TempContent {
public:
    explicit TempContent(const std::map<std::string, std::string>& files);
    ~TempContent();
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

/// Collects warnings while it lives (and keeps them off standard error).
class WarningCapture {
public:
    WarningCapture();
    ~WarningCapture();
    std::vector<std::string> lines;
};

}  // namespace ew::test
