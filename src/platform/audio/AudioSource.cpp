/*
 * Plays a clip through an OpenAL source that is borrowed from the AudioSystem for as long as it is
 * needed. Play acquires the source and restart loads and starts it; sync then applies the listener
 * pause, refreshes settings and hands the source back once the clip has ended. A source_ of 0
 * means nothing is borrowed, so setters then just store their value for the next start. Pauses by
 * the user and by the listener are tracked apart, so that lifting one does not lift the other.
 */
#include "platform/audio/AudioSource.h"

#include <AL/al.h>

#include <algorithm>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"

namespace ew {

EW_REGISTER_COMPONENT(AudioSource)

AudioSource::~AudioSource() {
    // A world that is torn down destroys its objects without disabling them first.
    if (!system_) return;
    if (source_) system_->releaseSource(source_);
    // After an ordinary disable source_ is 0 but system_ is still set, so remove runs a second
    // time here and must accept a component already removed.
    system_->remove(this);
}

void AudioSource::OnEnable() {
    system_ = &world().service<AudioSystem>();
    system_->add(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    if (system_) system_->remove(this);
}

float AudioSource::volume() const { return Mathf::Clamp01(volume_); }

void AudioSource::setVolume(float volume) {
    volume_ = Mathf::Clamp01(volume);
    if (source_) alSourcef(source_, AL_GAIN, gain());
}

// Volume 0.5 on a channel at 0.4 gives 0.2. The master volume is not part of this product.
float AudioSource::gain() const { return mute ? 0.0f : volume() * AudioListener::channelVolume(channel); }

void AudioSource::setPitch(float pitch) {
    // Compares with reversed_, the direction of the loaded buffer, so a change from 1 to 2 merely
    // adjusts the pitch while 1 to -1 restarts from the same frame.
    const bool flips = source_ && (pitch < 0) != reversed_;
    const int at = flips ? timeSamples() : 0;
    pitch_ = pitch;
    if (!source_) return;
    if (flips) {
        restart(at);  // the other direction lives in the other buffer
    } else {
        alSourcef(source_, AL_PITCH, std::fabs(pitch_));
    }
}

float AudioSource::spatialBlend() const { return Mathf::Clamp01(spatialBlend_); }

void AudioSource::setSpatialBlend(float blend) {
    spatialBlend_ = Mathf::Clamp01(blend);
    if (system_ && source_) system_->place(*this);
}

void AudioSource::setMinDistance(float distance) {
    minDistance_ = std::max(0.0f, distance);
    if (source_) alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
}

int AudioSource::timeSamples() const {
    if (!source_ || !clip) return startSample_;
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // Mirrors the offset back into clip order: in a reversed clip of 1000 frames, offset 300 is
    // frame 699.
    return reversed_ ? clip->samples() - 1 - offset : offset;
}

void AudioSource::setTimeSamples(int sample) {
    startSample_ = std::max(0, sample);
    if (source_ && clip) restart(startSample_);
}

float AudioSource::time() const {
    return clip ? static_cast<float>(timeSamples()) / static_cast<float>(clip->frequency()) : 0.0f;
}

void AudioSource::apply() {
    alSourcef(source_, AL_GAIN, gain());
    alSourcef(source_, AL_PITCH, std::fabs(pitch_));
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    // OpenAL now reads the position as relative to its listener, so place has to supply it in that
    // form.
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source_, AL_REFERENCE_DISTANCE, minDistance_);
    // Keeps the maximum from falling below the reference distance: with a minimum of 10 and a
    // maximum of 5, 10 is used.
    alSourcef(source_, AL_MAX_DISTANCE, std::max(minDistance_, maxDistance));
    system_->place(*this);
}

void AudioSource::restart(int sample) {
    const int frames = clip->samples();
    if (frames <= 0) return;
    // OpenAL refuses a new buffer on a source that is playing or paused, so it is stopped first.
    alSourceStop(source_);
    reversed_ = pitch_ < 0;
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(system_->buffer(*clip, reversed_)));
    apply();
    // In the reversed copy, frame s of the clip sits at frames − 1 − s.
    const int at = std::clamp(sample, 0, frames - 1);
    alSourcei(source_, AL_SAMPLE_OFFSET, reversed_ ? frames - 1 - at : at);
    alSourcePlay(source_);
    pausedByListener_ = false;
    // Pausing takes hold only on a playing source, hence the play just before. The listener flag
    // is set only when the user has not paused, so sync will not resume a user's pause.
    if (pausedByUser_ || (AudioListener::pause() && !ignoreListenerPause)) {
        alSourcePause(source_);
        pausedByListener_ = !pausedByUser_;
    }
}

void AudioSource::Play() {
    if (!clip || !system_ || !isActiveAndEnabled()) return;
    // A source still held is reused, so calling Play during playback starts the clip again. When
    // none can be had, Play does nothing and the start position is kept.
    if (!source_) source_ = system_->acquireSource();
    if (!source_) return;
    pausedByUser_ = false;
    restart(startSample_);
    // The start position counts for one Play; the next begins at frame 0 unless it is set again.
    startSample_ = 0;
}

void AudioSource::Stop() {
    if (system_ && source_) system_->releaseSource(source_);
    source_ = 0;
    pausedByListener_ = pausedByUser_ = false;
}

// Stops first, while source_ can still be returned. system_ stays as it is, so an enabled
// component remains registered, and resetting playOnAwake does not start anything.
void AudioSource::restoreDefaults() {
    Stop();
    // The same values as the members' initialisers in the header.
    clip.reset();
    loop = false;
    playOnAwake = true;
    ignoreListenerPause = false;
    mute = false;
    channel = AudioChannel::Effects;
    maxDistance = 500;
    volume_ = 1;
    pitch_ = 1;
    spatialBlend_ = 0;
    minDistance_ = 1;
    startSample_ = 0;
    reversed_ = false;
}

void AudioSource::Pause() {
    if (!source_) return;
    pausedByUser_ = true;
    // The user's pause takes over from the listener's; otherwise sync could clear a leftover flag
    // and isPlaying could misreport later.
    pausedByListener_ = false;
    alSourcePause(source_);
}

void AudioSource::UnPause() {
    if (!source_ || !pausedByUser_) return;
    pausedByUser_ = false;
    if (AudioListener::pause() && !ignoreListenerPause) {
        // The source is already paused in OpenAL, so only the reason changes; sync starts it when
        // the listener pause ends.
        pausedByListener_ = true;
    } else {
        alSourcePlay(source_);
    }
}

bool AudioSource::isPlaying() const {
    if (!source_ || pausedByUser_) return false;
    // A sound held by the listener still counts as playing, so code waiting for its end does not
    // take the pause for it.
    if (pausedByListener_) return true;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioSource::sync(bool listenerPaused) {
    if (!source_ || pausedByUser_) return;
    const bool hold = listenerPaused && !ignoreListenerPause;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    // Only a playing source is held. One that has already ended falls through and is released even
    // during a listener pause.
    if (hold && state == AL_PLAYING) {
        alSourcePause(source_);
        pausedByListener_ = true;
        return;
    }
    if (!hold && pausedByListener_) {
        pausedByListener_ = false;
        alSourcePlay(source_);
        state = AL_PLAYING;
    }
    if (state == AL_STOPPED && !pausedByListener_) {
        // The clip ended: give the OpenAL source back for others.
        system_->releaseSource(source_);
        source_ = 0;
        return;
    }
    // mute, loop and the channel volume change without touching OpenAL, so they are written again
    // on each sync.
    alSourcef(source_, AL_GAIN, gain());
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    system_->place(*this);
}

}  // namespace ew
