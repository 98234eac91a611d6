#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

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
};

}  // namespace ew
