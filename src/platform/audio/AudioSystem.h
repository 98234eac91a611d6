#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/ComponentList.h"
#include "platform/core/Subsystem.h"

namespace ew {

class AudioClip;
class AudioListener;
class AudioSource;
class World;

/// Where the mix goes.
enum class AudioOutput {
    /// OpenAL Soft's loopback device: no sound card is opened; the mix is
    /// rendered into memory as the frames pass (headless runs, muted runs, tests).
    /// When it is the process's first output, OpenAL Soft starts no sound backend at
    /// all (unless ALSOFT_DRIVERS says otherwise), so a Device output made later in
    /// the same process is silent.
    Loopback,
    /// The system's default output device (falls back to Loopback when there is none).
    Device,
};

/// The world's audio service on OpenAL Soft: it owns the OpenAL context, the
/// clips' buffers and the pool of OpenAL sources, and once a frame (phase 9)
/// brings every playing AudioSource up to date: position relative to the
/// AudioListener, the listener pause, sources that have ended. With the
/// loopback output it then mixes exactly the frame's unscaled time of sound,
/// so playback follows the game clock and runs are repeatable.
///
/// One OpenAL context serves the whole process; worlds share it.
class AudioSystem : public Subsystem {
public:
    struct Settings {
        AudioOutput output = AudioOutput::Loopback;
        int frequency = 22050;  ///< of the loopback mix
    };
    /// Applies to audio systems made from now on (the app sets it before its world).
    static void configure(const Settings& settings);
    static Settings settings();

    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    int priority() const override { return 100; }
    void render() override;

    /// False when OpenAL could not be started at all: sources then stay silent
    /// (and never report playing).
    bool available() const;
    bool loopback() const;
    /// Sample rate of the mix.
    int frequency() const;

    /// Loopback only: keep the mixed output (interleaved stereo floats, left
    /// then right) from now on, for tests that listen to it.
    void setCapture(bool capture);
    const std::vector<float>& captured() const { return captured_; }
    void clearCapture() { captured_.clear(); }

    // --- for AudioSource and AudioListener ---
    /// An OpenAL source for a source that starts to play (0 when none is left).
    unsigned acquireSource();
    void releaseSource(unsigned source);
    /// The OpenAL buffer holding `clip`, forwards or reversed, made on first use.
    unsigned buffer(const AudioClip& clip, bool reversed);
    void add(AudioSource* source);
    void remove(AudioSource* source);
    void addListener(AudioListener* listener);
    void removeListener(AudioListener* listener);
    /// Place `source` relative to the current listener, as its spatial blend says.
    void place(AudioSource& source);

private:
    void mix(float seconds);

    World& world_;
    ComponentList<AudioSource> sources_;
    std::vector<AudioListener*> listeners_;
    std::vector<unsigned> freeSources_;
    std::vector<unsigned> allSources_;
    struct Buffers {
        unsigned forward = 0;
        unsigned reversed = 0;
    };
    std::unordered_map<std::uint64_t, Buffers> buffers_;
    std::vector<float> captured_;
    std::vector<float> scratch_;            // this frame's mix, reused from frame to frame
    std::vector<std::int16_t> pcmScratch_;  // the same, where the mix comes as 16-bit
    double pendingFrames_ = 0;
    bool capture_ = false;
    bool warnedNoSources_ = false;
};

}  // namespace ew
