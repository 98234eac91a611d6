#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

/// What a sound is, for the player's volume settings: effects (every sound the game makes,
/// the wind and other ambient loops included) or music.
enum class AudioChannel : std::uint8_t { Effects, Music };

/// The ears of the game, on the main camera: positional sounds are heard from
/// its object's position and orientation. With no enabled listener, sounds are
/// heard from the world origin facing +Z. The first enabled listener counts.
class AudioListener : public Component {
    EW_COMPONENT(AudioListener, Component)
public:
    void OnEnable() override;
    void OnDisable() override;

    /// The global listener pause: while on, every source is silent (held where
    /// it is) except those with ignoreListenerPause. Takes effect at the next
    /// audio update (phase 9 of the frame); sources started meanwhile wait too.
    static void setPause(bool pause);
    static bool pause();
    /// Master volume, 0 to 1 (0 mutes everything).
    static void setVolume(float volume);
    static float volume();
    /// The volume of one channel, 0 to 1 (clamped), on top of the master volume; a source
    /// on the channel plays at its own volume times this. Takes effect at the next audio update.
    static void setChannelVolume(AudioChannel channel, float volume);
    static float channelVolume(AudioChannel channel);
};

template <>
struct EnumNames<AudioChannel> {
    static constexpr std::string_view names[] = {"Effects", "Music"};
};

}  // namespace ew
