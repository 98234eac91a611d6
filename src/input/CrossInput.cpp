#include "input/CrossInput.h"

#include <cassert>
#include <stdexcept>

#include "platform/core/HardwareInput.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace ew {

EW_REGISTER_COMPONENT(CrossInput)

std::map<std::string, float, std::less<>> CrossInput::axis;
std::map<std::string, Button, std::less<>> CrossInput::button;
std::array<float, 6> CrossInput::axisn{};

namespace {

std::size_t slot(Axis a) {
    auto i = static_cast<std::size_t>(a);
    assert(i < CrossInput::axisn.size() && "not an Axis");
    return i;
}

}  // namespace

void CrossInput::SetAxis(Axis a, float val) { axisn[slot(a)] = val; }

float CrossInput::GetAxis(Axis a) {
    const float stored = axisn[slot(a)];
    if (a == Axis::MouseX || a == Axis::MouseY) return stored;
    // Keyboards and game pads steer the same characters as the touch controls.
    return stored + HardwareInput::GetAxis(EnumNames<Axis>::names[slot(a)]);
}

float CrossInput::vertical() { return GetAxis(Axis::Vertical); }

float CrossInput::horizontal() { return GetAxis(Axis::Horizontal); }

Axis CrossInput::GetAxisFromName(std::string_view name) {
    const auto& names = EnumNames<Axis>::names;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        if (names[i] == name) return static_cast<Axis>(i);
    }
    throw std::invalid_argument("\"" + std::string(name) +
                                "\" is not an axis (Vertical, Horizontal, Pitch, Yaw, MouseX, "
                                "MouseY)");
}

void CrossInput::SetAxis(std::string_view v, float value) {
    auto it = axis.find(v);
    if (it == axis.end()) {
        axis.emplace(std::string(v), value);
    } else {
        it->second = value;
    }
}

float CrossInput::GetAxis(std::string_view v) {
    auto it = axis.find(v);
    if (it == axis.end()) it = axis.emplace(std::string(v), 0.0f).first;
    return it->second;
}

Button& CrossInput::record(std::string_view v) {
    auto it = button.find(v);
    if (it == button.end()) it = button.emplace(std::string(v), Button{}).first;
    return it->second;
}

void CrossInput::SetButtonDown(std::string_view v) {
    Button& b = record(v);
    b.down = true;
    b.pressed = true;
    b.frame = Time::frameCount();
}

void CrossInput::SetButtonUp(std::string_view v) { record(v).down = false; }

bool CrossInput::GetButton(std::string_view v) { return record(v).down; }

bool CrossInput::GetButtonDown(std::string_view v) {
    auto it = button.find(v);
    if (it == button.end()) {
        button.emplace(std::string(v), Button{});
        return false;
    }
    // The frame, not the held state: a tap shorter than a frame is still seen once.
    // A record made without a press must not read as a press in frame 1.
    const Button& b = it->second;
    return b.pressed && Time::frameCount() == b.frame + 1;
}

void CrossInput::Clear() {
    axis.clear();
    button.clear();
}

void CrossInput::Awake() {
    // One registry component serves the whole run: a scene loaded again brings a
    // second copy, which steps aside.
    static Ref<CrossInput> instance;
    if (instance && instance.get() != this) {
        world().Destroy(this);
        return;
    }
    instance = this;
    world().sceneLoaded.add(this, [](int) {
        // Controls of the new scene start from rest; their names stay known.
        for (auto& [name, value] : axis) value = 0;
    });
}

void CrossInput::Start() {
    if (!destroying()) world().DontDestroyOnLoad(&gameObject());
}

}  // namespace ew
