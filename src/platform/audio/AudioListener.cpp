/*
 * Registers listeners with their world's AudioSystem while they are enabled, and keeps the pause
 * flag and volumes that audio code reads. Those settings are static, shared by all listeners and
 * worlds, so they can be set with no listener present and outlast any one of them.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"

namespace ew {

EW_REGISTER_COMPONENT(AudioListener)

namespace {
struct Global {
    bool paused = false;
    float volume = 1;
    float channels[2] = {1, 1};
};
Global& global() {
    static Global g;
    return g;
}
}  // namespace

void AudioListener::OnEnable() { world().service<AudioSystem>().addListener(this); }

void AudioListener::OnDisable() {
    // Looks the service up without assuming it exists, so disabling also works in a world that has
    // none.
    if (auto* system = world().findService<AudioSystem>()) system->removeListener(this);
}

void AudioListener::setPause(bool pause) { global().paused = pause; }

bool AudioListener::pause() { return global().paused; }

void AudioListener::setVolume(float volume) { global().volume = Mathf::Clamp01(volume); }

float AudioListener::volume() { return global().volume; }

void AudioListener::setChannelVolume(AudioChannel channel, float volume) {
    // The enumerator is the index: Effects 0, Music 1. A new channel needs another array element.
    global().channels[static_cast<std::size_t>(channel)] = Mathf::Clamp01(volume);
}

float AudioListener::channelVolume(AudioChannel channel) {
    return global().channels[static_cast<std::size_t>(channel)];
}

}  // namespace ew
