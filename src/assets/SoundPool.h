#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Subsystem.h"
#include "platform/math/Vec3.h"

namespace ew {

class AudioSource;
class World;

/// The world's one-off sound objects, kept and handed out again instead of
/// being made and destroyed for every sound (a footstep, a strike, a click).
///
/// A sound object is a root scene object named "One Shoot" with one audio
/// source. `take` hands one out for a sound's lifetime (game time, as a delayed
/// destroy would count it); when the lifetime is over the pool stops the
/// source if it still plays (a slowed clip is cut, as before), puts its
/// settings back to a new source's and renames the object "Free One Shoot"
/// until it is handed out again. The objects belong to the scene: a scene
/// change takes them with it, and the pool starts afresh in the next one.
///
/// At most `kCapacity` sound objects exist. When all of them are taken, the
/// next sound takes over the one handed out longest ago, preferring one whose
/// clip has already finished (only its lifetime was left) to one still
/// sounding; so a new sound is never dropped, and what goes is the oldest
/// sound, nearest its end. A source held by the listener pause counts as
/// sounding.
///
/// Made on first use with `World::service<SoundPool>()`. Main thread only.
class SoundPool : public Subsystem {
  public:
    static constexpr std::size_t kCapacity = 64;

    explicit SoundPool(World& world);

    /// The current world's pool.
    static SoundPool& current();

    /// After the audio system's update: the sound of the frame in which a
    /// lifetime ends is still mixed, as it was before its object went.
    int priority() const override { return 101; }
    void render() override;
    void sceneUnloading() override;

    /// A sound object for one sound: named "One Shoot", at `position`, its
    /// source stopped and set as a new one (`restoreDefaults`) with `clip` and
    /// `playOnAwake` off; the caller sets the rest and calls Play. It stays the
    /// caller's for `lifetime` seconds of game time (none or less: to the end of
    /// this frame).
    AudioSource* take(const AudioClipPtr& clip, const Vec3& position, float lifetime);

    /// Sound objects the pool holds now (taken or free).
    std::size_t size() const;
    /// Of those, the ones handed out whose lifetime is not over.
    std::size_t taken() const;

  private:
    struct Entry {
        Ref<AudioSource> source;
        double due = 0;           // game time at which the lifetime ends
        std::uint64_t order = 0;  // when it was handed out: higher is newer
        bool taken = false;
    };
    Entry* pick();
    void release(Entry& e);

    World& world_;
    std::vector<Entry> entries_;
    std::uint64_t handedOut_ = 0;
};

}  // namespace ew
