// Which component takes an animator's root motion while the object's components
// come and go: the animator remembers its receivers and must notice every change.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "AnimTestUtil.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew::test {

/// A component that takes no root motion, to stand beside the receivers.
class ReceiverBystander : public Component {
    EW_COMPONENT(ReceiverBystander, Component)
};
EW_REGISTER_COMPONENT(ReceiverBystander)

/// Changes the walker's components once, late in a frame (after the animators stepped).
class ReceiverChanger : public Component {
    EW_COMPONENT(ReceiverChanger, Component)
public:
    std::function<void()> once;
    void LateUpdate() override {
        if (once) std::exchange(once, nullptr)();
    }
};
EW_REGISTER_COMPONENT(ReceiverChanger)

/// The same in Update: the change comes before that frame's animator steps.
class EarlyReceiverChanger : public Component {
    EW_COMPONENT(EarlyReceiverChanger, Component)
public:
    std::function<void()> once;
    void Update() override {
        if (once) std::exchange(once, nullptr)();
    }
};
EW_REGISTER_COMPONENT(EarlyReceiverChanger)

namespace {

constexpr float kDt = 0.05f;

struct ReceiverCase {
    const char* what;
    bool firstAtStart;   // a receiver on the object from the start
    bool secondAtStart;  // a second one behind it
    // What happens to the object late in frame 4 (`first`/`second` may be null).
    std::function<void(World&, GameObject&, RootMotionProbe*& first, RootMotionProbe*& second)> change;
    bool firstTakesIt;   // over the three frames after the change
    bool secondTakesIt;
    bool animatorMoves;  // the animator moves the object itself
};

void PrintTo(const ReceiverCase& c, std::ostream* os) { *os << c.what; }

class AnimatorReceivers : public ::testing::TestWithParam<ReceiverCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorReceivers,
    ::testing::Values(
        ReceiverCase{"none: the animator moves the object", false, false,
                     [](World&, GameObject&, RootMotionProbe*&, RootMotionProbe*&) {}, false, false, true},
        ReceiverCase{"one added after the first steps", false, false,
                     [](World&, GameObject& o, RootMotionProbe*& a, RootMotionProbe*&) {
                         a = o.AddComponent<RootMotionProbe>();
                     },
                     true, false, false},
        ReceiverCase{"one added while another component goes in the same frame", false, false,
                     [](World& w, GameObject& o, RootMotionProbe*& a, RootMotionProbe*&) {
                         w.Destroy(o.GetComponent<ReceiverBystander>());
                         a = o.AddComponent<RootMotionProbe>();
                     },
                     true, false, false},
        ReceiverCase{"the first disabled: the next enabled one takes it", true, true,
                     [](World&, GameObject&, RootMotionProbe*& a, RootMotionProbe*&) { a->setEnabled(false); },
                     false, true, false},
        ReceiverCase{"the only one disabled: the animator moves the object", true, false,
                     [](World&, GameObject&, RootMotionProbe*& a, RootMotionProbe*&) { a->setEnabled(false); },
                     false, false, true},
        ReceiverCase{"the only one destroyed", true, false,
                     [](World& w, GameObject&, RootMotionProbe*& a, RootMotionProbe*&) {
                         w.Destroy(a);
                         a = nullptr;
                     },
                     false, false, true},
        ReceiverCase{"the first disabled and enabled again", true, true,
                     [](World&, GameObject&, RootMotionProbe*& a, RootMotionProbe*&) {
                         a->setEnabled(false);
                         a->setEnabled(true);
                     },
                     true, false, false},
        ReceiverCase{"the second disabled: the first keeps it", true, true,
                     [](World&, GameObject&, RootMotionProbe*&, RootMotionProbe*& b) { b->setEnabled(false); },
                     true, false, false},
        ReceiverCase{"a receiver on another object comes and goes", true, false,
                     [](World& w, GameObject&, RootMotionProbe*&, RootMotionProbe*&) {
                         GameObject* other = w.CreateGameObject("Other");
                         w.Destroy(other->AddComponent<RootMotionProbe>());
                     },
                     true, false, false},
        ReceiverCase{"the only one destroyed while another component comes", true, false,
                     [](World& w, GameObject& o, RootMotionProbe*& a, RootMotionProbe*&) {
                         w.Destroy(a);
                         a = nullptr;
                         o.AddComponent<ReceiverBystander>();
                     },
                     false, false, true}));

// The walker with a receiver setup, and the frames before and after a change made by `changer`.
template <class Changer>
void playChange(const ReceiverCase& c, bool early) {
    auto walk = clipFromJson("walk", R"({"length": 1, "loop": true,
        "root": {"position": [[0, 0, 0, 0], [1, 0, 0, 1.5]]}})");
    World world;
    GameObject* root = world.CreateGameObject("Walker");
    root->AddComponent<ReceiverBystander>();
    auto* anim = root->AddComponent<Animator>();
    anim->controller = controllerFromJson(R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})", {walk});
    RootMotionProbe* first = c.firstAtStart ? root->AddComponent<RootMotionProbe>() : nullptr;
    RootMotionProbe* second = c.secondAtStart ? root->AddComponent<RootMotionProbe>() : nullptr;
    auto* changer = world.CreateGameObject("Changer")->AddComponent<Changer>();
    for (int i = 0; i < 3; ++i) world.Tick(kDt);
    changer->once = [&] { c.change(world, *root, first, second); };
    const int framesCounted = early ? 4 : 3;
    // Late: changed after the step, and what goes goes at the end of this frame. Early:
    // changed before the step, which must already follow the change.
    if (!early) world.Tick(kDt);
    const int firstBefore = first ? first->calls : 0, secondBefore = second ? second->calls : 0;
    const float zBefore = root->transform().position().z;
    for (int i = 0; i < framesCounted; ++i) world.Tick(kDt);
    // (A receiver destroyed is no longer there to ask: the object's move tells whether
    // it still took the root motion on the frame it was destroyed.)
    EXPECT_EQ(first ? first->calls - firstBefore : 0, c.firstTakesIt ? framesCounted : 0);
    EXPECT_EQ(second ? second->calls - secondBefore : 0, c.secondTakesIt ? framesCounted : 0);
    const float walked = c.animatorMoves ? 1.5f * kDt * static_cast<float>(framesCounted) : 0.0f;
    EXPECT_NEAR(root->transform().position().z - zBefore, walked, 1e-4f);
}

TEST_P(AnimatorReceivers, TheFirstEnabledReceiverOnTheObjectTakesTheRootMotion) {
    playChange<ReceiverChanger>(GetParam(), false);
}

TEST_P(AnimatorReceivers, AChangeBeforeTheStepCountsInThatVeryFrame) {
    playChange<EarlyReceiverChanger>(GetParam(), true);
}

}  // namespace
}  // namespace ew::test
