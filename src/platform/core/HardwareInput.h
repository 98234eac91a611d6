#pragma once

#include <string>
#include <string_view>

namespace ew {

/// The hardware input the devices report: named axes ("Vertical",
/// "Horizontal", "Pitch", "Yaw"; keyboard and game pads add into them) and the
/// device back key. The window layer writes it in the events phase of each
/// frame; headless it stays at rest unless a test or script sets it.
class HardwareInput {
public:
    /// The axis value, 0 for an axis no device has reported.
    static float GetAxis(std::string_view name);
    static void SetAxis(std::string_view name, float value);

    /// True in the frame in which the back key (Escape, Android back) was released.
    static bool backReleased();
    static void setBackReleased(bool released);

    /// Keys by SDL key name ("W", "Space", "Escape", "1" …): held now, pressed or
    /// released in this frame.
    static bool GetKey(std::string_view key);
    static bool GetKeyDown(std::string_view key);
    static bool GetKeyUp(std::string_view key);
    /// A device reports a key change (during the events phase).
    static void SetKey(std::string_view key, bool down);
    /// Forget this frame's presses and releases (at the start of each frame's events).
    static void BeginFrame();

    /// Everything back at rest (devices removed, tests).
    static void Reset();
};

}  // namespace ew
