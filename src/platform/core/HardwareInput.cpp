#include "platform/core/HardwareInput.h"

#include <map>

namespace ew {
namespace {

struct State {
    std::map<std::string, float, std::less<>> axes;
    bool backReleased = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

float HardwareInput::GetAxis(std::string_view name) {
    const auto& axes = state().axes;
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

void HardwareInput::SetAxis(std::string_view name, float value) {
    auto& axes = state().axes;
    auto it = axes.find(name);
    if (it == axes.end()) {
        axes.emplace(std::string(name), value);
    } else {
        it->second = value;
    }
}

bool HardwareInput::backReleased() { return state().backReleased; }

void HardwareInput::setBackReleased(bool released) { state().backReleased = released; }

void HardwareInput::Reset() { state() = State{}; }

}  // namespace ew
