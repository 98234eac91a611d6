/*
 * Keeps one process-wide record of axes and keys by name, which the setters fill and the queries
 * read without adding entries. Presses and releases build up until BeginFrame clears them, so it
 * must run before a frame's SetKey calls, or their edges would be lost.
 */
#include "platform/core/HardwareInput.h"

#include <map>

namespace ew {
namespace {

struct Key {
    bool down = false;
    bool pressed = false;
    bool released = false;
};

struct State {
    // The transparent comparator lets find take a string_view without building a std::string.
    std::map<std::string, float, std::less<>> axes;
    std::map<std::string, Key, std::less<>> keys;
    bool backReleased = false;
};


State& state() {
    static State s;
    return s;
}

const Key* findKey(std::string_view name) {
    const auto& keys = state().keys;
    auto it = keys.find(name);
    return it == keys.end() ? nullptr : &it->second;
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

bool HardwareInput::GetKey(std::string_view key) {
    const Key* k = findKey(key);
    return k && k->down;
}

bool HardwareInput::GetKeyDown(std::string_view key) {
    const Key* k = findKey(key);
    return k && k->pressed;
}

bool HardwareInput::GetKeyUp(std::string_view key) {
    const Key* k = findKey(key);
    return k && k->released;
}

void HardwareInput::SetKey(std::string_view key, bool down) {
    auto& keys = state().keys;
    auto it = keys.find(key);
    if (it == keys.end()) it = keys.emplace(std::string(key), Key{}).first;
    Key& k = it->second;
    // Only a change of state makes an edge, so a repeated down report is no new press. Down then
    // up within one frame leaves pressed and released both true and down false, so a quick tap
    // still shows.
    if (down && !k.down) k.pressed = true;
    if (!down && k.down) k.released = true;
    k.down = down;
}

void HardwareInput::BeginFrame() {
    // down is left alone, so a held key stays held across frames.
    for (auto& [name, k] : state().keys) k.pressed = k.released = false;
    state().backReleased = false;
}

void HardwareInput::Reset() { state() = State{}; }

}  // namespace ew
