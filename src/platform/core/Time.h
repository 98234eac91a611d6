#pragma once

namespace ew {

/// The clocks of the current world. During fixed steps `deltaTime` is the fixed
/// step length, as game code expects.
struct Time {
    /// Game time in seconds: scaled, stops at time scale 0.
    static float time();
    /// Scaled seconds of this frame (the fixed step length inside fixed steps).
    static float deltaTime();
    /// Unscaled seconds of this frame.
    static float unscaledDeltaTime();
    static float unscaledTime();
    /// Real seconds since the world started (wall clock; fixed steps when headless).
    static float realtimeSinceStartup();
    /// Frames since start; the same in every step of one frame.
    static int frameCount();
    static float timeScale();
    /// Negative values are refused (kept at 0).
    static void setTimeScale(float scale);
    static float fixedDeltaTime();
    static void setFixedDeltaTime(float seconds);
    /// Game time at the current fixed step.
    static float fixedTime();
    static int targetFrameRate();
    static void setTargetFrameRate(int fps);
    /// True while fixed steps run.
    static bool inFixedTimeStep();
};

}  // namespace ew
