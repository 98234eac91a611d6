#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace ew {

class AudioSystem;

/// Plays a clip from its object. Designer fields:
///   "clip": a sound name; "volume" 0–1; "pitch" (negative plays the clip
///   backwards); "loop"; "spatialBlend" 0 (2D: heard the same anywhere) to 1
///   (fully positional); "minDistance" (full volume up to it, then the volume
///   falls as minDistance / distance, down to "maxDistance");
///   "playOnAwake"; "ignoreListenerPause" (keeps playing while
///   AudioListener::pause() is on); "mute"; "channel" ("Effects", the default, or
///   "Music"): the player's volume for that channel scales the source.
///
/// Playback runs on the audio clock, not the game clock: time scale 0 does not
/// stop a sound; the listener pause does.
class AudioSource : public Component {
    EW_COMPONENT(AudioSource, Component)
public:
    AudioClipPtr clip;
    bool loop = false;
    bool playOnAwake = true;
    bool ignoreListenerPause = false;
    bool mute = false;
    AudioChannel channel = AudioChannel::Effects;
    float maxDistance = 500;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("clip", &AudioSource::clip);
        f("volume", &AudioSource::volume_, Range{0, 10});
        f("pitch", &AudioSource::pitch_, Range{-10, 10});
        f("loop", &AudioSource::loop);
        f("spatialBlend", &AudioSource::spatialBlend_, Range{0, 1});
        f("minDistance", &AudioSource::minDistance_, Range{0, 100000});
        f("maxDistance", &AudioSource::maxDistance, Range{0, 1000000});
        f("playOnAwake", &AudioSource::playOnAwake);
        f("ignoreListenerPause", &AudioSource::ignoreListenerPause);
        f("mute", &AudioSource::mute);
        f("channel", &AudioSource::channel);
    }

    ~AudioSource() override;
    void OnEnable() override;
    void OnDisable() override;

    /// 0 to 1; values outside are clamped.
    float volume() const;
    void setVolume(float volume);
    /// The gain the source plays at: 0 when muted, else its volume times its channel's.
    float gain() const;
    /// Playback rate: 1 normal, 0.5 an octave down; negative plays backwards
    /// (from the start sample towards the clip's beginning).
    float pitch() const { return pitch_; }
    void setPitch(float pitch);
    /// 0 (2D) to 1 (3D); clamped.
    float spatialBlend() const;
    void setSpatialBlend(float blend);
    float minDistance() const { return minDistance_; }
    /// Not below 0.
    void setMinDistance(float distance);

    /// The sample frame playing now; before Play, the frame playback will start
    /// from (for a negative pitch: the frame it plays backwards from, e.g.
    /// clip->samples() − 1 for the whole clip reversed).
    int timeSamples() const;
    void setTimeSamples(int sample);
    /// timeSamples in seconds.
    float time() const;

    /// Start the clip from the start sample (again from there if it was playing).
    /// Without a clip, or on an inactive object, nothing plays.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    /// True from Play until the clip ends or Stop; also while the listener pause holds it.
    bool isPlaying() const;

    /// Stop, and put every setting back as a new source has it (no clip,
    /// volume 1, pitch 1, 2D, playOnAwake on, …), the start sample at 0: for a
    /// source that is handed out again for another sound.
    void restoreDefaults();

private:
    friend class AudioSystem;
    void apply();         // push every setting to the OpenAL source
    void restart(int sample);
    /// Called once a frame by the AudioSystem: pause, position, end of clip.
    void sync(bool listenerPaused);

    float volume_ = 1;
    float pitch_ = 1;
    float spatialBlend_ = 0;
    float minDistance_ = 1;
    int startSample_ = 0;
    AudioSystem* system_ = nullptr;  // the world's service; it outlives every component
    unsigned source_ = 0;            // OpenAL source while playing
    bool reversed_ = false;
    bool pausedByListener_ = false;
    bool pausedByUser_ = false;
};

}  // namespace ew
