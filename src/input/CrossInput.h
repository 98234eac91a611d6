#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// The six fixed virtual axes. The first four also take in the hardware axis
/// of the same name; the mouse axes are written by the orbit control alone.
enum class Axis : std::int32_t { Vertical, Horizontal, Pitch, Yaw, MouseX, MouseY };

template <>
struct EnumNames<Axis> {
    static constexpr std::string_view names[] = {"Vertical", "Horizontal", "Pitch",
                                                 "Yaw",      "MouseX",     "MouseY"};
};

/// One named virtual button. Records live in CrossInput::button, one per name,
/// and are replaced only when the table is cleared.
class Button {
public:
    /// True while the button is held.
    bool down = false;
    /// The frame of the last press; 0 for a record made without a press.
    std::int32_t frame = 0;
    /// True once the button has been pressed: a press can be stamped with
    /// frame 0 (in the first frame's events, before the clock advances), so
    /// `frame` alone cannot tell it from a record made without a press.
    bool pressed = false;
};

/// The one place gameplay code reads player input from. On-screen controls
/// write virtual axes and buttons here; controllers, the dragon and the camera
/// read them without knowing which control produced a value. All data is
/// static and shared by every scene; keys are exact, case-sensitive names and
/// values are never clamped. Main thread only; the button operations need a
/// current World (they read its frame count).
///
/// As a component, placed once on an object of the first scene, it keeps its
/// object across scene loads and sets every named axis back to 0 after each
/// scene load.
class CrossInput : public Component {
    EW_COMPONENT(CrossInput, Component)
public:
    /// Named axes, made on first write or first read.
    static std::map<std::string, float, std::less<>> axis;
    /// Named buttons, made on first write or first read.
    static std::map<std::string, Button, std::less<>> button;
    /// The fixed axes, indexed by Axis. The registry itself never resets them.
    static std::array<float, 6> axisn;

    /// Stores `val` in the fixed axis `a`.
    static void SetAxis(Axis a, float val);
    /// The fixed axis `a`; for Vertical, Horizontal, Pitch and Yaw plus the
    /// hardware axis of that name, read now.
    static float GetAxis(Axis a);
    /// GetAxis(Axis::Vertical).
    static float vertical();
    /// GetAxis(Axis::Horizontal).
    static float horizontal();
    /// The enumerator named exactly `name`. Throws std::invalid_argument,
    /// naming the string, for anything else.
    static Axis GetAxisFromName(std::string_view name);

    /// Sets the named axis `v`, adding the name if it is new.
    static void SetAxis(std::string_view v, float value);
    /// The named axis `v`; an unknown name is added with 0 and reads 0.
    static float GetAxis(std::string_view v);

    /// Marks a press of `v` in the current frame: held from now on, and
    /// reported by GetButtonDown in the next frame.
    static void SetButtonDown(std::string_view v);
    /// Marks the release of `v`; the frame of its last press is kept.
    static void SetButtonUp(std::string_view v);
    /// True while `v` is held. An unknown name is added, not held.
    static bool GetButton(std::string_view v);
    /// True only in the frame after the last press of `v`, held or not, in
    /// every step of that frame. An unknown name is added and reads false. A
    /// record made without a press holds frame 0 and never reads true; a press
    /// stamped with frame 0 (in the first frame's events, before the clock
    /// advances) is reported in frame 1 like any other.
    static bool GetButtonDown(std::string_view v);

    /// Empties the named axis and button tables (a play scene starts with
    /// none); the fixed axes keep their values.
    static void Clear();

    /// Subscribes to scene loads, so the load that brings this object in is
    /// handled too.
    void Awake() override;
    /// Keeps this object across scene loads.
    void Start() override;

private:
    static Button& record(std::string_view v);
};

}  // namespace ew
