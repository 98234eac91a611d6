/*
 * Keeps the settings in force in one array, with slots in the order of kAll, so getters never
 * touch the preference store. A change goes to the store first and comes back through apply, which
 * reloads every slot and then sets the two channel volumes. Before the first apply, getters see
 * the defaults.
 */
#include "flow/PlayerSettings.h"

#include <string>

#include "platform/audio/AudioListener.h"
#include "platform/math/Mathf.h"
#include "platform/services/Prefs.h"

namespace ew {

std::array<int, PlayerSettings::kCount>& PlayerSettings::current() {
    static std::array<int, kCount> values = [] {
        std::array<int, kCount> defaults{};
        for (std::size_t i = 0; i < kCount; ++i) defaults[i] = kAll[i].def;
        return defaults;
    }();
    return values;
}

// Matches by key text, so a copy of a Setting works too; one that is not in kAll yields its own
// default.
int PlayerSettings::value(const Setting& setting) {
    for (std::size_t i = 0; i < kCount; ++i) {
        if (kAll[i].key == setting.key) return current()[i];
    }
    return setting.def;
}

const PlayerSettings::Setting* PlayerSettings::find(std::string_view key) {
    for (const Setting& s : kAll) {
        if (s.key == key) return &s;
    }
    return nullptr;
}

int PlayerSettings::stored(const Setting& setting) {
    return Prefs::global().GetIntInRange(std::string(setting.key), setting.def, setting.lo, setting.hi);
}

void PlayerSettings::set(const Setting& setting, int value) {
    Prefs& store = Prefs::global();
    store.SetInt(std::string(setting.key), Mathf::Clamp(value, setting.lo, setting.hi));
    store.Save();
    apply();
}

void PlayerSettings::apply() {
    std::array<int, kCount>& values = current();
    for (std::size_t i = 0; i < kCount; ++i) values[i] = stored(kAll[i]);
    // The volume getters read the array, so the loop must come first. A stored 80 becomes 0.8.
    AudioListener::setChannelVolume(AudioChannel::Music, static_cast<float>(musicVolume()) / 100.0f);
    AudioListener::setChannelVolume(AudioChannel::Effects, static_cast<float>(sfxVolume()) / 100.0f);
}

}  // namespace ew
