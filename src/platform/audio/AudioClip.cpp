/*
 * Builds sound clips from raw samples and converts clip fields to and from JSON. A field is stored
 * as the clip's name alone: loading looks that name up in the SoundLibrary and saving writes it
 * back, with null standing for no clip.
 */
#include "platform/audio/AudioClip.h"

#include <cassert>

#include <nlohmann/json.hpp>

#include "platform/audio/SoundLibrary.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Register.h"

namespace ew {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int channels, int frequency,
                                             std::vector<std::int16_t> data) {
    assert((channels == 1 || channels == 2) && frequency > 0);
    static std::uint64_t nextId = 1;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    clip->data_ = std::move(data);
    // Drops an incomplete last frame, since samples() and the interleaving count on whole ones: 7
    // stereo samples become 6, which is 3 frames.
    clip->data_.resize(clip->data_.size() - clip->data_.size() % static_cast<std::size_t>(channels));
    // Ids start at 1, so the member's initial 0 never belongs to a created clip.
    clip->id_ = nextId++;
    return clip;
}

const char* FieldType<AudioClipPtr, void>::name() { return "sound name"; }

void FieldType<AudioClipPtr, void>::load(AudioClipPtr& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    // Relies on fail not returning, because get_ref below needs a string.
    if (!j.is_string()) ctx.fail("expected the name of a sound, got " + describeJson(j));
    const std::string& soundName = j.get_ref<const std::string&>();
    v = SoundLibrary::find(soundName);
    if (v) return;
    std::vector<std::string> known = SoundLibrary::names();
    if (known.empty()) ctx.fail("unknown sound \"" + soundName + "\" (no sounds are loaded from sounds/)");
    std::string hint = closestName(soundName, known);
    ctx.fail("unknown sound \"" + soundName + "\"" + (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
}

nlohmann::json FieldType<AudioClipPtr, void>::save(const AudioClipPtr& v) {
    return v ? nlohmann::json(v->name()) : nlohmann::json(nullptr);
}

}  // namespace ew
