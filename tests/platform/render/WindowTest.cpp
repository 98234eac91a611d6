/*
 * Feeds keyboard, back-button and pointer input through a ticking World and checks what the input
 * classes report afterwards. A test passes a closure to `frame`, which stores it in a fake input
 * source and ticks the world; the Window that the source is registered with runs the closure
 * during that tick, so the results can be read as soon as `frame` returns. The input classes hold
 * static state, so the fixture resets it before each test. The last test needs no fixture and
 * checks key name lookup alone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/HardwareInput.h"
#include "platform/core/PointerInput.h"
#include "platform/core/World.h"
#include "platform/render/InputSource.h"
#include "platform/render/Window.h"

namespace ew {
namespace {

/// Reports whatever the test sets up for the coming frame.
struct FakeSource : InputSource {
    std::function<void()> next;
    void feedInput() override {
        if (next) next();
        // One-shot: a further tick without a new closure feeds nothing, so keys keep the state
        // they were last given.
        next = nullptr;
    }
};

struct DeviceFixture : ::testing::Test {
    World world;
    Window* window = nullptr;
    FakeSource source;
    void SetUp() override {
        HardwareInput::Reset();
        PointerInput::clear();
        window = &world.service<Window>();
        window->addInputSource(&source);
    }
    void TearDown() override {
        // The source is declared after the world and so is destroyed before it; removing it first
        // keeps the window from holding a pointer to a dead object.
        window->removeInputSource(&source);
        HardwareInput::Reset();
    }
    void frame(std::function<void()> input = nullptr) {
        source.next = std::move(input);
        world.Tick(1.0f / 60);
    }
};

TEST_F(DeviceFixture, KeysMoveTheHardwareAxesInTheSameFrame) {
    struct Case {
        const char* key;
        const char* axis;
        float value;
    };
    const Case cases[] = {{"W", "Vertical", 1},   {"Up", "Vertical", 1},
                          {"S", "Vertical", -1},  {"Down", "Vertical", -1},
                          {"D", "Horizontal", 1}, {"Left", "Horizontal", -1},
                          {"R", "Pitch", 1},      {"F", "Pitch", -1},
                          {"E", "Yaw", 1},        {"Q", "Yaw", -1}};
    for (const Case& c : cases) {
        // Each key is released before the next case, or W and Up would both be pulling on
        // Vertical. Capturing `c` by reference works because the closure runs before `frame`
        // returns.
        frame([&] { HardwareInput::SetKey(c.key, true); });
        EXPECT_FLOAT_EQ(HardwareInput::GetAxis(c.axis), c.value) << c.key;
        EXPECT_TRUE(HardwareInput::GetKeyDown(c.key)) << c.key;
        frame([&] { HardwareInput::SetKey(c.key, false); });
        EXPECT_FLOAT_EQ(HardwareInput::GetAxis(c.axis), 0) << c.key;
        EXPECT_TRUE(HardwareInput::GetKeyUp(c.key)) << c.key;
    }
    // Opposite keys cancel out.
    frame([] {
        HardwareInput::SetKey("A", true);
        HardwareInput::SetKey("D", true);
    });
    // A pulls by -1 and D by +1, and with both held the sum is 0.
    EXPECT_FLOAT_EQ(HardwareInput::GetAxis("Horizontal"), 0);
}

TEST_F(DeviceFixture, PressesReleasesAndPointerSamplesLastOneFrame) {
    frame([] {
        HardwareInput::SetKey("Space", true);
        HardwareInput::setBackReleased(true);
        PointerInput::push({PointerSample::Kind::Down, 0, Vec2(10, 20)});
    });
    EXPECT_TRUE(HardwareInput::GetKeyDown("Space"));
    EXPECT_TRUE(HardwareInput::backReleased());
    EXPECT_EQ(PointerInput::samples().size(), 1u);
    // A frame without input: the held key carries over, while the press, the back release and the
    // pointer sample are gone.
    frame();
    EXPECT_TRUE(HardwareInput::GetKey("Space")) << "still held";
    EXPECT_FALSE(HardwareInput::GetKeyDown("Space"));
    EXPECT_FALSE(HardwareInput::backReleased());
    EXPECT_TRUE(PointerInput::samples().empty());
}

TEST(Window, KeyNamesTakeSdlsSpelling) {
    EXPECT_EQ(Window::canonicalKeyName("w"), "W");
    EXPECT_EQ(Window::canonicalKeyName("space"), "Space");
    EXPECT_EQ(Window::canonicalKeyName("Escape"), "Escape");
    EXPECT_EQ(Window::canonicalKeyName("1"), "1");
    EXPECT_EQ(Window::canonicalKeyName("Left"), "Left");
    EXPECT_EQ(Window::canonicalKeyName("Wobble"), "");
}

}  // namespace
}  // namespace ew
