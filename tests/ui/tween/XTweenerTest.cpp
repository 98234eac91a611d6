/*
 * Checks the timing rules of the tween base class: delay, time scale, frame cap, play styles,
 * direction and pointer control. A recording subclass replaces the animated property with a list
 * of factors and counts the hooks the base calls. Tests configure a tween through make, advance
 * the world with frames, then compare the recorded factors with the tween's timer, direction and
 * flags.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "ui/tween/XTweener.h"

namespace ew {
namespace {

/// A tween whose property is just the list of factors it was given.
class RecordingTween : public XTweener {
public:
    std::vector<float> factors;
    int starts = 0, ends = 0, captures = 0;
    void SetValue() override { ++captures; }
    // Clamped because the factor may overshoot when a frame passes an end, so 1.1 is stored as 1.
    void ChangeValue(float f) override { factors.push_back(std::clamp(f, 0.0f, 1.0f)); }
    void SetStartValue() override { ++starts; }
    void SetEndValue() override { ++ends; }
    // No clamped factor can be -1, so it marks that nothing has been applied yet.
    float last() const { return factors.empty() ? -1 : factors.back(); }
};

class XTweenerTest : public ::testing::Test {
protected:
    RecordingTween* make(std::function<void(RecordingTween&)> setup = {}) {
        GameObject* o = world.CreateGameObject("tweened");
        auto* t = o->AddComponent<RecordingTween>();
        // Runs before the first tick, so the settings are in place when the start step executes.
        // An empty function tests false and leaves the defaults.
        if (setup) setup(*t);
        return t;
    }
    void frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) world.Tick(dt);
    }
    World world;
};

TEST_F(XTweenerTest, DefaultsRunOncePassingHalfwayAndEndingExactlyOnTheEnd) {
    RecordingTween* t = make();
    frames(5);
    EXPECT_NEAR(t->last(), 0.5f, 1e-5);
    EXPECT_TRUE(t->playing);
    frames(6);  // 1.1 s: the frame that passes 1 s applies the end
    EXPECT_FLOAT_EQ(t->last(), 1.0f);
    EXPECT_FALSE(t->playing);
    EXPECT_FALSE(t->enabled()) << "a finished Once tween disables itself";
    // Eleven frames supply 1.1 s, yet the timer rests on the duration and not past it.
    EXPECT_FLOAT_EQ(t->tweenTimer, 1.0f);
    EXPECT_EQ(t->captures, 1);
}

TEST_F(XTweenerTest, NegativeStartDelayIsTakenAsItsAbsoluteValue) {
    RecordingTween* t = make([](RecordingTween& x) { x.startDelay = -0.3f; });
    frames(3);
    EXPECT_FLOAT_EQ(t->startDelay, 0.3f);
    EXPECT_TRUE(t->factors.empty()) << "still waiting";
    frames(2);  // the frame that ends the delay only finishes it
    EXPECT_FALSE(t->factors.empty());
}

struct TimeScaleCase {
    bool ignoreTimescale;
    float timeScale;
    bool advances;
};

TEST_F(XTweenerTest, TimeScalePolicy) {
    // Without ignoreTimescale the tween holds still at a scale of 0.5 instead of running at half
    // speed. With it, three frames add the full 0.3 s even at scale 0.
    const TimeScaleCase cases[] = {
        {false, 0.5f, false}, {false, 0.0f, false}, {false, 1.0f, true},
        {true, 0.0f, true},   {true, 0.5f, true},
    };
    for (const auto& c : cases) {
        RecordingTween* t = make([&](RecordingTween& x) { x.ignoreTimescale = c.ignoreTimescale; });
        world.clock().timeScale = c.timeScale;
        frames(3);
        // Restored so that the next row starts from normal time.
        world.clock().timeScale = 1;
        EXPECT_EQ(!t->factors.empty(), c.advances) << c.ignoreTimescale << " at " << c.timeScale;
        EXPECT_NEAR(t->tweenTimer, c.advances ? 0.3f : 0.0f, 1e-5);
    }
}

TEST_F(XTweenerTest, ALongFrameAdvancesByAtMostTheCap) {
    RecordingTween* t = make();
    // Uncapped, this one frame would carry the tween past its whole 1 s duration.
    world.Tick(2.0f);
    EXPECT_FLOAT_EQ(t->tweenTimer, 0.2f);
}

TEST_F(XTweenerTest, PlayReverseStartsJustBeforeTheEndAndEndsOnTheStartValue) {
    RecordingTween* t = make();
    frames(1);
    t->PlayReverse();
    EXPECT_FLOAT_EQ(t->tweenTimer, 0.99f);
    // Nine frames would leave 0.99 - 0.9 = 0.09, so the tenth is the one that crosses zero and
    // applies the start.
    frames(10);
    EXPECT_FLOAT_EQ(t->last(), 0.0f);
    EXPECT_FALSE(t->playing);
}

TEST_F(XTweenerTest, PingPongTurnsAroundAndPausesOneFrameAtTheStart) {
    RecordingTween* t = make([](RecordingTween& x) {
        x.playStyle = Style::PingPong;
        x.duration = 1;
    });
    frames(10);  // forward pass ends at 1.0
    EXPECT_EQ(t->reverse, -1);
    EXPECT_FLOAT_EQ(t->tweenTimer, 0.99f);
    frames(10);  // backward pass ends below 0
    // After a bounce forward is 1, while PlayBack sets 0 for forward; only -1 runs backward. The
    // timer is near 0.99 - 1.0 = -0.01 here.
    EXPECT_EQ(t->reverse, 1);
    EXPECT_LT(t->tweenTimer, 0);
    std::size_t before = t->factors.size();
    frames(1);
    EXPECT_EQ(t->factors.size(), before) << "one frame of pause";
    frames(1);
    EXPECT_EQ(t->factors.size(), before + 1);
    EXPECT_GT(t->last(), 0.0f);
}

TEST_F(XTweenerTest, LoopRestartsFromTheBeginning) {
    RecordingTween* t = make([](RecordingTween& x) { x.playStyle = Style::Loop; });
    frames(10);
    EXPECT_FLOAT_EQ(t->tweenTimer, 0.0f);
    EXPECT_TRUE(t->playing);
    // The restart costs no pause frame, unlike PingPong: three frames after the wrap give 0.3.
    frames(3);
    EXPECT_NEAR(t->last(), 0.3f, 1e-5);
}

TEST_F(XTweenerTest, ZeroDurationAppliesTheEndEveryFrameAndNeverEnds) {
    RecordingTween* t = make([](RecordingTween& x) { x.duration = 0; });
    frames(3);
    EXPECT_EQ(t->factors, (std::vector<float>{1, 1, 1}));
    EXPECT_TRUE(t->enabled());
    // With no length to divide by, the direction alone picks the factor: 1 forward, 0 backward.
    t->reverse = -1;
    frames(1);
    EXPECT_FLOAT_EQ(t->last(), 0.0f);
}

TEST_F(XTweenerTest, OperationsSetTimerDirectionAndValues) {
    RecordingTween* t = make();
    frames(2);
    // The jump ignores the 0.2 s already played. Each turn also calls the hook for the end it
    // starts from, SetEndValue here and SetStartValue on the next call.
    t->PlayBack();  // forward → back from the end
    EXPECT_EQ(t->reverse, -1);
    EXPECT_FLOAT_EQ(t->tweenTimer, 0.99f);
    EXPECT_EQ(t->ends, 1);
    t->PlayBack();  // back → forward from the start
    EXPECT_EQ(t->reverse, 0);
    EXPECT_FLOAT_EQ(t->tweenTimer, 0.0f);
    EXPECT_EQ(t->starts, 1);
    t->Sample(0.25f);
    EXPECT_FALSE(t->playing);
    EXPECT_FLOAT_EQ(t->last(), 0.25f);
    t->ResetToBegin();
    EXPECT_TRUE(t->playing);
    // One call came from the second PlayBack and one from ResetToBegin; Sample added none.
    EXPECT_EQ(t->starts, 2);
}

TEST_F(XTweenerTest, WhileClickPlaysOnlyWhileHeld) {
    RecordingTween* t = make([](RecordingTween& x) { x.whileclick = true; });
    frames(2);
    EXPECT_TRUE(t->factors.empty());
    ui::PointerEventData e;
    t->OnPointerDown(e);
    frames(2);
    t->OnPointerUp(e);
    // Counted after the release, so this also shows that letting go applies no factor of its own.
    std::size_t n = t->factors.size();
    frames(2);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(t->factors.size(), n);
}

TEST_F(XTweenerTest, TheStartStepRunsOnceEvenWhenAScreenCallsItFirst) {
    RecordingTween* t = make([](RecordingTween& x) { x.startDelay = 0.5f; });
    // The world's first frame would run the start step again, and a second capture could take
    // values the tween had already changed. The count is 1 although most of the delay is still to
    // come.
    t->Start();
    frames(1);
    EXPECT_EQ(t->captures, 1);
}

}  // namespace
}  // namespace ew
