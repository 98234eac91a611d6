/*
 * Answers questions about time from the clock of the current world, which is looked up on each
 * call, so nothing is cached here.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/World.h"

namespace ew {
namespace {
Clock& clk() { return World::current().clock(); }
}  // namespace

// Inside a fixed step this reads the fixed clock, so that it agrees with deltaTime.
float Time::time() { return static_cast<float>(clk().inFixedStep ? clk().fixedTime : clk().time); }
float Time::deltaTime() { return clk().inFixedStep ? clk().fixedDeltaTime : clk().deltaTime; }
// Has no fixed-step case: inside a fixed step it still gives the frame's value.
float Time::unscaledDeltaTime() { return clk().unscaledDeltaTime; }
float Time::unscaledTime() { return static_cast<float>(clk().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clk().realtime); }
int Time::frameCount() { return clk().frameCount; }
float Time::timeScale() { return clk().timeScale; }
void Time::setTimeScale(float scale) { clk().timeScale = std::max(0.0f, scale); }
float Time::fixedDeltaTime() { return clk().fixedDeltaTime; }
void Time::setFixedDeltaTime(float seconds) {
    // Zero, negative and NaN lengths leave the old step in place.
    if (seconds > 0) clk().fixedDeltaTime = seconds;
}
float Time::fixedTime() { return static_cast<float>(clk().fixedTime); }
int Time::targetFrameRate() { return clk().targetFrameRate; }
void Time::setTargetFrameRate(int fps) { clk().targetFrameRate = fps; }
bool Time::inFixedTimeStep() { return clk().inFixedStep; }

}  // namespace ew
