/*
 * Steps real World objects frame by frame and compares what CrossInput reports with expectations
 * worked out by hand. CrossInputHook carries a test's lambdas into Update and FixedUpdate, so
 * presses and reads happen at chosen points of a frame. The button and axis tables are static and
 * outlive any world, so the fixture resets them around each test, and tests that build several
 * worlds in a loop clear them between rounds. The button tests rest on one rule: a press is
 * stamped with the current frame count and reported while the count is one higher. The rest covers
 * axes, name lookup and scene loads.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/CrossInput.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace ew::test {

/// Runs test code in the per-frame and fixed steps, in creation order with other hooks.
class CrossInputHook : public Component {
    EW_COMPONENT(CrossInputHook, Component)
public:
    // Either callback may stay empty. The checks in Update and FixedUpdate skip it then, because
    // calling an empty std::function throws std::bad_function_call.
    std::function<void(int frame)> update;
    std::function<void(int frame)> fixedUpdate;
    void Update() override {
        if (update) update(Time::frameCount());
    }
    void FixedUpdate() override {
        if (fixedUpdate) fixedUpdate(Time::frameCount());
    }
};

EW_REGISTER_COMPONENT(CrossInputHook)

namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Key;
using ::testing::Not;
using ::testing::SizeIs;

constexpr float kFrame = 1.0f / 60;

class CrossInputTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Clear() leaves the fixed axes alone, so axisn is zeroed separately. The hardware axes need
    // their own reset, or they would be added to a later test's reads.
    static void reset() {
        CrossInput::Clear();
        CrossInput::axisn = {};
        HardwareInput::Reset();
    }

    CrossInputHook* hook(const std::string& name) {
        return world.CreateGameObject(name)->AddComponent<CrossInputHook>();
    }
    // When this returns, the updates of the given frame have already run. A frame that has already
    // passed makes it do nothing.
    void runTo(int frame) {
        while (world.clock().frameCount < frame) world.Tick(kFrame);
    }

    // Lives longer than the test body, whose locals the hooks capture by reference, so the world
    // must not be ticked once the body has returned. TearDown resets static state and leaves the
    // world alone.
    World world;
};

// A control presses "Jump" in frames 10 and 12 and lets go in frame 14; one
// reader runs before the control in each frame, one after it.
TEST_F(CrossInputTest, PressIsReportedOnlyInTheNextFrameToReadersBeforeAndAfterTheControl) {
    struct Seen {
        bool down, held;
    };
    std::map<int, Seen> before, after;
    // The hooks run in the order they are created here, which puts one read ahead of the press and
    // one behind it within the same frame.
    hook("before")->update = [&](int f) {
        before[f] = {CrossInput::GetButtonDown("Jump"), CrossInput::GetButton("Jump")};
    };
    hook("control")->update = [](int f) {
        if (f == 10 || f == 12) CrossInput::SetButtonDown("Jump");
        if (f == 14) CrossInput::SetButtonUp("Jump");
    };
    hook("after")->update = [&](int f) {
        after[f] = {CrossInput::GetButtonDown("Jump"), CrossInput::GetButton("Jump")};
    };
    runTo(16);

    struct Row {
        int frame;
        bool down, heldBefore, heldAfter;
    };
    // The press in 10 is reported to both readers in 11. Pressing again in 12 while still held
    // stamps the button anew, so 13 reports once more. The held state changes at once instead: the
    // later reader sees it in 10, the earlier one from 11, and the release in 14 splits them the
    // same way.
    const Row rows[] = {
        {9, false, false, false},  {10, false, false, true}, {11, true, true, true},
        {12, false, true, true},   {13, true, true, true},   {14, false, true, false},
        {15, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("frame " + std::to_string(r.frame));
        EXPECT_EQ(before[r.frame].down, r.down);
        EXPECT_EQ(after[r.frame].down, r.down);
        EXPECT_EQ(before[r.frame].held, r.heldBefore);
        EXPECT_EQ(after[r.frame].held, r.heldAfter);
    }
    EXPECT_EQ(CrossInput::button.at("Jump").frame, 12) << "a release keeps the frame of the press";
}

// A touch control presses in the events phase, before the frame's clock
// advances: a press in the events of frame N is stamped N-1 and reported in
// frame N. The very first frame's press (stamped 0) counts like any other.
TEST_F(CrossInputTest, PressInTheEventsOfAnyFrameIsReportedExactlyOnceAlsoInFrameOne) {
    struct Device : Subsystem {
        World* w = nullptr;
        int pressInFrame = 0;
        void beginFrame() override {
            // The clock still shows the previous frame here, hence the + 1: for pressInFrame 1 it
            // reads 0, and the press is stamped 0.
            if (w->clock().frameCount + 1 == pressInFrame) CrossInput::SetButtonDown("Skill_1");
        }
    };
    for (int pressFrame : {1, 2, 7}) {
        SCOPED_TRACE("press in the events of frame " + std::to_string(pressFrame));
        // Every round starts a new clock at 0. Without this reset, the first round's press,
        // stamped 0, would be reported again in frame 1 of the second round.
        reset();
        World w;
        Device device;
        device.w = &w;
        device.pressInFrame = pressFrame;
        w.addSubsystem(&device);
        std::vector<int> reported;
        w.CreateGameObject("reader")->AddComponent<CrossInputHook>()->update = [&](int f) {
            if (CrossInput::GetButtonDown("Skill_1")) reported.push_back(f);
        };
        for (int i = 0; i < 10; ++i) w.Tick(kFrame);
        // The device is declared after the world and so is destroyed first; removing it keeps the
        // world from holding a pointer to a dead object.
        w.removeSubsystem(&device);
        EXPECT_THAT(reported, ElementsAre(pressFrame));
    }
}

// Press and release fall in the same update of frame 5, so the reader behind the control never
// sees the button held. The report in frame 6 shows that a release does not cancel a press still
// waiting to be reported.
TEST_F(CrossInputTest, TapShorterThanAFrameIsStillReportedOnce) {
    std::map<int, bool> down, held;
    hook("control")->update = [](int f) {
        if (f != 5) return;
        CrossInput::SetButtonDown("Turn");
        CrossInput::SetButtonUp("Turn");
    };
    hook("reader")->update = [&](int f) {
        down[f] = CrossInput::GetButtonDown("Turn");
        held[f] = CrossInput::GetButton("Turn");
    };
    runTo(7);
    EXPECT_FALSE(held[5]);
    EXPECT_FALSE(held[6]);
    EXPECT_FALSE(down[5]);
    EXPECT_TRUE(down[6]);
    EXPECT_FALSE(down[7]);
}

// Physics reads the press in every fixed step of the frame after it, and in no
// other step; a frame without a fixed step lets the press pass unseen.
TEST_F(CrossInputTest, EveryFixedStepOfTheNextFrameSeesThePress) {
    struct Row {
        const char* what;
        float fixedStep;
        int stepsInFrame11;
    };
    // With a step of a third of a frame, frame 11 contains three steps and all three must see the
    // press. With a step of five frames, none falls into frame 11, so the press goes unreported.
    const Row rows[] = {
        {"three steps a frame", kFrame / 3, 3},
        {"one step a frame", kFrame, 1},
        {"a step every fifth frame", kFrame * 5, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        World w;
        w.clock().fixedDeltaTime = r.fixedStep;
        std::vector<std::pair<int, bool>> reads;
        auto* probe = w.CreateGameObject("dragon")->AddComponent<CrossInputHook>();
        probe->fixedUpdate = [&](int f) {
            reads.emplace_back(f, CrossInput::GetButtonDown("Fly"));
        };
        probe->update = [](int f) {
            if (f == 10) CrossInput::SetButtonDown("Fly");
        };
        for (int f = 1; f <= 14; ++f) w.Tick(kFrame);

        int stepsInFrame11 = 0, reported = 0;
        for (auto [frame, down] : reads) {
            stepsInFrame11 += frame == 11;
            reported += down;
            EXPECT_EQ(down, frame == 11) << "fixed step in frame " << frame;
        }
        // First make sure the step length really gave frame 11 the intended number of steps, then
        // that the press was seen in exactly that many. Without the first check, a row could pass
        // because no step ran there.
        EXPECT_EQ(stepsInFrame11, r.stepsInFrame11);
        EXPECT_EQ(reported, r.stepsInFrame11);
        CrossInput::Clear();
    }
}

// A fresh entry has frame 0, the same stamp as a real press made before frame 1. The stamp alone
// therefore cannot decide whether to report in frame 1; a button that was never pressed must stay
// silent.
TEST_F(CrossInputTest, ReadsAndReleasesOfUnknownNamesRegisterAnUnpressedButton) {
    // SetButtonUp returns nothing to test, so its wrapper answers false and fits the same
    // expectation as the two reads.
    const std::pair<const char*, std::function<bool(const char*)>> ops[] = {
        {"GetButton", [](const char* n) { return CrossInput::GetButton(n); }},
        {"GetButtonDown", [](const char* n) { return CrossInput::GetButtonDown(n); }},
        {"SetButtonUp",
         [](const char* n) {
             CrossInput::SetButtonUp(n);
             return false;
         }},
    };
    for (const auto& [what, op] : ops) {
        SCOPED_TRACE(what);
        // A new world per operation restarts the clock, so the single tick below lands on frame 1,
        // the one that follows the default stamp.
        World w;
        CrossInput::Clear();
        EXPECT_FALSE(op("FlyUp"));
        ASSERT_THAT(CrossInput::button, Contains(Key("FlyUp")));
        EXPECT_FALSE(CrossInput::button.at("FlyUp").down);
        EXPECT_EQ(CrossInput::button.at("FlyUp").frame, 0);
        EXPECT_THAT(CrossInput::button, Not(Contains(Key("flyup")))) << "names are case-sensitive";
        w.Tick(kFrame);
        EXPECT_FALSE(CrossInput::GetButtonDown("FlyUp")) << "frame 1 follows frame 0, yet no press";
    }
}

TEST_F(CrossInputTest, NamedAxisIsAddedOnFirstReadAndKeepsItsValueUnclamped) {
    EXPECT_EQ(CrossInput::GetAxis("Throttle"), 0.0f);
    EXPECT_THAT(CrossInput::axis, Contains(std::pair<const std::string, float>("Throttle", 0)));
    CrossInput::SetAxis("Throttle", 0.5f);
    EXPECT_EQ(CrossInput::GetAxis("Throttle"), 0.5f);
    CrossInput::SetAxis("Throttle", -7.25f);
    EXPECT_EQ(CrossInput::GetAxis("Throttle"), -7.25f);
    EXPECT_EQ(CrossInput::GetAxis("throttle"), 0.0f);
    // The read of "throttle" just above added a second entry, since names differ by case.
    EXPECT_THAT(CrossInput::axis, SizeIs(2));
}

TEST_F(CrossInputTest, HardwareAxesAddIntoTheFirstFourFixedAxesOnly) {
    // Hardware "MouseX"/"MouseY" exist here only to show they are never merged in.
    for (const char* name : {"Vertical", "Horizontal", "Pitch", "Yaw", "MouseX", "MouseY"}) {
        HardwareInput::SetAxis(name, 1);
    }
    struct Row {
        Axis axis;
        float stored, expected;
    };
    // Each hardware axis is 1, so the first four rows expect stored + 1, such as -0.5 + 1 = 0.5,
    // while the mouse rows expect the stored value unchanged.
    const Row rows[] = {
        {Axis::Vertical, 1, 2},         {Axis::Horizontal, -0.5f, 0.5f}, {Axis::Pitch, 0, 1},
        {Axis::Yaw, 2.5f, 3.5f},        {Axis::MouseX, 3.7f, 3.7f},     {Axis::MouseY, -4, -4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.axis));
        CrossInput::SetAxis(r.axis, r.stored);
        // The sum is made while reading; the stored value must not absorb the hardware share, or
        // repeated reads would keep growing.
        EXPECT_FLOAT_EQ(CrossInput::axisn[static_cast<std::size_t>(r.axis)], r.stored);
        EXPECT_FLOAT_EQ(CrossInput::GetAxis(r.axis), r.expected);
    }
    EXPECT_FLOAT_EQ(CrossInput::vertical(), 2);
    EXPECT_FLOAT_EQ(CrossInput::horizontal(), 0.5f);

    HardwareInput::SetAxis("Vertical", -1);
    EXPECT_FLOAT_EQ(CrossInput::GetAxis(Axis::Vertical), 0) << "the hardware is read on every call";
}

TEST_F(CrossInputTest, AxisFromNameMatchesExactlyOrThrowsNamingTheString) {
    const std::pair<const char*, Axis> known[] = {
        {"Vertical", Axis::Vertical}, {"Horizontal", Axis::Horizontal}, {"Pitch", Axis::Pitch},
        {"Yaw", Axis::Yaw},           {"MouseX", Axis::MouseX},         {"MouseY", Axis::MouseY},
    };
    for (const auto& [name, axis] : known) {
        EXPECT_EQ(CrossInput::GetAxisFromName(name), axis) << name;
    }

    // The wrong case, a trailing space, an empty name and an unknown name must all throw. The
    // quotes expected in the message keep the space and the empty name visible.
    for (const char* bad : {"vertical", "Vertical ", "", "Roll"}) {
        try {
            CrossInput::GetAxisFromName(bad);
            ADD_FAILURE() << "no error for \"" << bad << "\"";
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("\"" + std::string(bad) + "\""));
        }
    }
}

// The surviving fixed axis is the reason the fixture's reset() has to zero axisn itself.
TEST_F(CrossInputTest, ClearEmptiesTheNamedTablesButNotTheFixedAxes) {
    CrossInput::SetAxis("Throttle", 1);
    CrossInput::SetButtonDown("Fire");
    CrossInput::SetAxis(Axis::Yaw, 0.75f);
    CrossInput::Clear();
    EXPECT_TRUE(CrossInput::axis.empty());
    EXPECT_TRUE(CrossInput::button.empty());
    EXPECT_EQ(CrossInput::axisn[static_cast<std::size_t>(Axis::Yaw)], 0.75f);
}

TEST_F(CrossInputTest, SceneLoadZeroesNamedAxesAndKeepsTheRestWhileTheRegistrySurvives) {
    int built = 0;
    world.setSceneBuilder([&](World& w, int) {
        ++built;
        w.CreateGameObject("scenery");
    });
    Ref<CrossInput> registry = world.CreateGameObject("Input")->AddComponent<CrossInput>();
    world.Tick(kFrame);  // its first frame marks it to survive

    // The second round shows that the registry still reacts to a load after it has itself been
    // carried through one.
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        CrossInput::SetAxis("Throttle", 0.5f);
        CrossInput::SetAxis(Axis::Pitch, 0.7f);
        CrossInput::SetButtonDown("Fire");
        world.LoadSceneNow(load);
        ASSERT_TRUE(registry) << "the registry object is kept across the load";
        // This check has to come before GetAxis, which would add a missing "Throttle" itself and
        // hide that the load had dropped the key.
        EXPECT_THAT(CrossInput::axis, Contains(Key("Throttle")));
        EXPECT_EQ(CrossInput::GetAxis("Throttle"), 0.0f);
        EXPECT_EQ(CrossInput::GetAxis(Axis::Pitch), 0.7f) << "fixed axes carry into the next scene";
        EXPECT_TRUE(CrossInput::GetButton("Fire")) << "buttons are not touched by a load";
        world.Tick(kFrame);
    }
    EXPECT_EQ(built, 2);

    world.Destroy(&registry->gameObject());
    // The tick lets the destruction take effect before the next load.
    world.Tick(kFrame);
    CrossInput::SetAxis("Throttle", 0.5f);
    world.LoadSceneNow(3);
    EXPECT_EQ(CrossInput::GetAxis("Throttle"), 0.5f) << "a destroyed registry resets nothing";
}

TEST_F(CrossInputTest, AReloadedSceneDoesNotAddASecondSurvivingRegistry) {
    // Every load builds another registry, so three loads would leave three if the later ones did
    // not give way to the survivor. The tick after each load gives the new object the first frame
    // in which it settles this.
    world.setSceneBuilder([](World& w, int) { w.CreateGameObject("Input")->AddComponent<CrossInput>(); });
    world.LoadSceneNow(0);
    world.Tick(kFrame);
    world.LoadSceneNow(0);
    world.Tick(kFrame);
    world.LoadSceneNow(0);
    world.Tick(kFrame);
    std::vector<CrossInput*> registries;
    world.FindObjectsOfType<CrossInput>(registries, true);
    EXPECT_EQ(registries.size(), 1u);
}

}  // namespace
}  // namespace ew::test
