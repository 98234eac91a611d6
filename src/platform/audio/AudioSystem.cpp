/*
 * Shares one OpenAL context between the process's audio systems, counted by its users, and gives
 * each system its own pool of sources and cache of clip buffers. The first system opens the output
 * from the configured settings; the last one to go closes it. Each frame, render() sets the
 * listener gain, syncs the registered sources and only then, on loopback, mixes that frame's
 * sound, so their changes are heard in the same frame. Without a context, acquireSource() and
 * buffer() return 0 and render() does nothing.
 */
#include "platform/audio/AudioSystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace ew {

namespace {

// The process's one OpenAL device and context, shared by every world's audio
// system and closed when the last one goes.
struct Output {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set by openLoopback(); mix() calls it, which is why render() goes there only when loopback
    // is true.
    LPALCRENDERSAMPLESSOFT render = nullptr;
    bool loopback = false;
    bool floatMix = false;
    int frequency = 0;
    // Audio systems alive, counted even when the output failed to open, so that each
    // acquireOutput() is matched by one releaseOutput().
    int users = 0;
};

Output& output() {
    static Output o;
    return o;
}

AudioSystem::Settings& configured() {
    static AudioSystem::Settings s;
    return s;
}

bool openLoopback(Output& o, int frequency) {
    // The loopback calls are extensions, so they are looked up at run time; if one is missing, the
    // function gives up before a device is opened.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    o.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !o.render) return false;
    o.device = open(nullptr);
    if (!o.device) return false;
    // Float samples are preferred; where the device cannot render them, mix() receives 16-bit
    // samples and converts them.
    o.floatMix = supported(o.device, frequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) == ALC_TRUE;
    // No head-related filtering and no limiter: what tests hear is the plain mix.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,     o.floatMix ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,            frequency,
                                 ALC_HRTF_SOFT,            ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,  ALC_FALSE,
                                 0};
    o.context = alcCreateContext(o.device, attributes);
    if (!o.context) {
        // Both fields must end up null on failure: available() tests the context, and a later
        // attempt starts from the same Output.
        alcCloseDevice(o.device);
        o.device = nullptr;
        return false;
    }
    o.loopback = true;
    o.frequency = frequency;
    return true;
}

bool openDevice(Output& o) {
    o.device = alcOpenDevice(nullptr);
    if (!o.device) return false;
    o.context = alcCreateContext(o.device, nullptr);
    if (!o.context) {
        alcCloseDevice(o.device);
        o.device = nullptr;
        return false;
    }
    ALCint f = 0;
    alcGetIntegerv(o.device, ALC_FREQUENCY, 1, &f);
    // Falls back to 44100 when the device reports no rate, so frequency() is never 0 once a device
    // is open.
    o.frequency = f > 0 ? f : 44100;
    o.loopback = false;
    return true;
}

bool acquireOutput() {
    Output& o = output();
    // Only the first user opens the output. Later ones get the result of that attempt, even a
    // failed one; a new attempt comes after every user has released it.
    if (o.users++ > 0) return o.context != nullptr;
    // Read only when the output is opened, so settings changed while a context is alive take
    // effect once the last system has gone and a new one is made.
    const AudioSystem::Settings& s = configured();
    static bool openalStarted = false;
    if (!openalStarted && s.output == AudioOutput::Loopback) {
        // OpenAL Soft probes its backends when first used (it calls the sound server, and
        // ALSA complains on machines without a card); the loopback mix needs none of them.
        // A driver list the user set is kept.
        ::setenv("ALSOFT_DRIVERS", "null", 0);
    }
    openalStarted = true;
    bool ok = false;
    if (s.output == AudioOutput::Device) {
        ok = openDevice(o);
        if (!ok) log::warning("audio: no output device could be opened; sound is mixed silently");
    }
    // Reached both when Loopback was asked for and when the device failed, so a machine without
    // sound still gets a running mix.
    if (!ok) ok = openLoopback(o, s.frequency);
    if (!ok) {
        log::error("audio: OpenAL could not be started; the game runs without sound");
        return false;
    }
    // The context has to be current before the next call, because the distance model is state of
    // the current context.
    alcMakeContextCurrent(o.context);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

void releaseOutput() {
    Output& o = output();
    if (--o.users > 0 || !o.context) return;
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(o.context);
    alcCloseDevice(o.device);
    // Back to the initial state: null context, users 0, so the next audio system opens a fresh
    // output.
    o = Output{};
}

}  // namespace

void AudioSystem::configure(const Settings& settings) { configured() = settings; }

AudioSystem::Settings AudioSystem::settings() { return configured(); }

AudioSystem::AudioSystem(World& world) : world_(world) {
    acquireOutput();
    // Room for as many sources as OpenAL Soft plays at once by default, so that
    // sounds starting and ending in a busy fight never grow these lists.
    constexpr std::size_t kTypicalSourceLimit = 256;
    freeSources_.reserve(kTypicalSourceLimit);
    allSources_.reserve(kTypicalSourceLimit);
}

AudioSystem::~AudioSystem() {
    // Sources go before their buffers: OpenAL refuses to delete a buffer still queued.
    if (available()) {
        // Registered sources drop their pointer to this system before it goes, so it does not
        // dangle.
        sources_.forEach([](AudioSource& s) { s.system_ = nullptr; });
        if (!allSources_.empty()) {
            for (unsigned s : allSources_) alSourceStop(s);
            alDeleteSources(static_cast<ALsizei>(allSources_.size()), allSources_.data());
        }
        for (const auto& [id, b] : buffers_) {
            if (b.forward) alDeleteBuffers(1, &b.forward);
            if (b.reversed) alDeleteBuffers(1, &b.reversed);
        }
    }
    releaseOutput();
}

bool AudioSystem::available() const { return output().context != nullptr; }

bool AudioSystem::loopback() const { return output().loopback; }

int AudioSystem::frequency() const { return output().frequency; }

void AudioSystem::setCapture(bool capture) {
    // Turning capture off also discards what was recorded; turning it on again without that
    // appends to what is there.
    capture_ = capture;
    if (!capture) captured_.clear();
}

unsigned AudioSystem::acquireSource() {
    if (!available()) return 0;
    // Reuses the source released last. It comes back stopped and without a buffer, but gain, pitch
    // and position are still those of its previous user, so the new user has to set them.
    if (!freeSources_.empty()) {
        unsigned s = freeSources_.back();
        freeSources_.pop_back();
        return s;
    }
    // Clears any older error, so that the check below reports on alGenSources alone.
    alGetError();
    ALuint s = 0;
    alGenSources(1, &s);
    if (alGetError() != AL_NO_ERROR || s == 0) {
        // Warned once per audio system; otherwise a crowded scene would log a line for every
        // dropped sound.
        if (!warnedNoSources_) {
            warnedNoSources_ = true;
            log::warning("audio: out of sound sources (" + std::to_string(allSources_.size()) +
                         " play at once); further sounds are dropped");
        }
        return 0;
    }
    allSources_.push_back(s);
    return s;
}

void AudioSystem::releaseSource(unsigned source) {
    if (!source || !available()) return;
    // Stop first: OpenAL does not let the buffer of a playing source be changed. Detaching it then
    // keeps the pooled source from holding on to a clip's buffer.
    alSourceStop(source);
    alSourcei(source, AL_BUFFER, 0);
    freeSources_.push_back(source);
}

unsigned AudioSystem::buffer(const AudioClip& clip, bool reversed) {
    if (!available() || clip.samples() == 0) return 0;
    Buffers& b = buffers_[clip.id()];
    // A reference into the cache entry, filled in only on success. After a failed upload it stays
    // 0, and the next call tries again.
    unsigned& slot = reversed ? b.reversed : b.forward;
    if (slot) return slot;
    // OpenAL cannot play backwards, so a reversed copy is made once, frame by frame.
    std::vector<std::int16_t> data = clip.data();
    if (reversed) {
        // Whole frames are swapped, not single values, so left and right keep their places: L0 R0
        // L1 R1 L2 R2 becomes L2 R2 L1 R1 L0 R0. The middle frame of an odd count stays put.
        const std::size_t ch = static_cast<std::size_t>(clip.channels());
        const std::size_t frames = data.size() / ch;
        for (std::size_t i = 0; i < frames / 2; ++i) {
            for (std::size_t c = 0; c < ch; ++c) std::swap(data[i * ch + c], data[(frames - 1 - i) * ch + c]);
        }
    }
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    alBufferData(id, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, data.data(),
                 static_cast<ALsizei>(data.size() * sizeof(std::int16_t)), clip.frequency());
    if (alGetError() != AL_NO_ERROR) {
        log::error("audio: cannot load the clip \"" + clip.name() + "\" into OpenAL");
        if (id) alDeleteBuffers(1, &id);
        return 0;
    }
    slot = id;
    return slot;
}

void AudioSystem::add(AudioSource* source) { sources_.add(source); }

void AudioSystem::remove(AudioSource* source) { sources_.remove(source); }

void AudioSystem::addListener(AudioListener* listener) {
    // Order matters: place() uses the front listener, so the one added first is current, and when
    // it is removed the next takes over. Adding one twice has no effect.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void AudioSystem::removeListener(AudioListener* listener) { std::erase(listeners_, listener); }

void AudioSystem::place(AudioSource& s) {
    if (!s.source_) return;
    const float blend = s.spatialBlend();
    Vec3 rel;
    if (blend > 0) {
        // Sources are placed in listener space ourselves, so the OpenAL listener
        // never moves; scaling the offset by the blend slides a sound from "in
        // the head" (2D) to its true place (3D).
        Vec3 pos = s.transform().position();
        if (!listeners_.empty()) {
            const Transform& l = listeners_.front()->transform();
            rel = Quat::Inverse(l.rotation()) * (pos - l.position());
        } else {
            rel = pos;
        }
        rel = rel * blend;
    }
    // Our space is left-handed with +Z ahead; OpenAL's listener looks down −Z.
    alSource3f(s.source_, AL_POSITION, rel.x, rel.y, -rel.z);
    // The rolloff is blended too, so 0 switches distance attenuation off. With blend 0.5, a sound
    // 10 units ahead is placed at 5 with rolloff 0.5; for a reference distance of 1 its gain is 1
    // / (1 + 0.5 * 4), a third.
    alSourcef(s.source_, AL_ROLLOFF_FACTOR, blend);
}

void AudioSystem::render() {
    if (!available()) return;
    alListenerf(AL_GAIN, AudioListener::volume());
    const bool paused = AudioListener::pause();
    sources_.forEach([paused](AudioSource& s) { s.sync(paused); });
    if (loopback()) mix(world_.clock().unscaledDeltaTime);
}

void AudioSystem::mix(float seconds) {
    Output& o = output();
    // Fractions of a sample frame carry over, so rounding never makes the sound drift from the
    // clock. At 22050 Hz a 1/60 s frame is 367.5 sample frames: 367 are rendered now and 368 next
    // time.
    pendingFrames_ += static_cast<double>(seconds) * o.frequency;
    const auto frames = static_cast<std::size_t>(pendingFrames_);
    if (frames == 0) return;
    pendingFrames_ -= static_cast<double>(frames);
    if (o.floatMix) {
        scratch_.resize(frames * 2);
        o.render(o.device, scratch_.data(), static_cast<ALCsizei>(frames));
    } else {
        pcmScratch_.resize(frames * 2);
        o.render(o.device, pcmScratch_.data(), static_cast<ALCsizei>(frames));
        // Two values per frame, left and right. Dividing by 32768 maps -32768 to exactly -1 and
        // 32767 to just under 1.
        scratch_.resize(frames * 2);
        for (std::size_t i = 0; i < pcmScratch_.size(); ++i) scratch_[i] = static_cast<float>(pcmScratch_[i]) / 32768.0f;
    }
    if (capture_) captured_.insert(captured_.end(), scratch_.begin(), scratch_.end());
}

}  // namespace ew
