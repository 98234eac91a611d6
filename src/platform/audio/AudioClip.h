#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ew {

struct LoadContext;
struct CloneContext;

/// A sound: 16-bit PCM samples, mono or stereo (interleaved left, right).
/// Immutable once made; shared by every source that plays it.
class AudioClip {
public:
    /// A clip of `data.size() / channels` sample frames. `channels` is 1 or 2 and
    /// `frequency` positive; anything else is our own mistake (asserted).
    static std::shared_ptr<AudioClip> Create(std::string name, int channels, int frequency,
                                             std::vector<std::int16_t> data);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    /// Sample frames (one frame holds a sample of every channel).
    int samples() const { return static_cast<int>(data_.size()) / channels_; }
    /// Seconds at pitch 1.
    float length() const { return static_cast<float>(samples()) / static_cast<float>(frequency_); }
    const std::vector<std::int16_t>& data() const { return data_; }
    /// Unique for the run: the audio system caches its buffers by it.
    std::uint64_t id() const { return id_; }

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 22050;
    std::vector<std::int16_t> data_;
    std::uint64_t id_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

// A designer's audio clip field names a sound of the SoundLibrary ("clip": "roar");
// the name is looked up when the scene is read.
template <class T, class>
struct FieldType;
template <>
struct FieldType<AudioClipPtr, void> {
    static const char* name();
    static void load(AudioClipPtr& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const AudioClipPtr& v);
    static void copy(const AudioClipPtr& from, AudioClipPtr& to, CloneContext&) { to = from; }
};

}  // namespace ew
