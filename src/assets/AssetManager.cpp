/*
 * Fills three static registries from the lists of each manager and serves later lookups by name
 * from them. Start must have run before a name can be found. Both ways of playing a sound borrow a
 * source from the SoundPool, adjust it and call Play last, so the settings are in place when the
 * sound begins.
 */
#include "assets/AssetManager.h"

#include "assets/SoundPool.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"

namespace ew {

EW_REGISTER_COMPONENT(AssetManager)

std::map<std::string, Asset, std::less<>> AssetManager::dic;
std::map<std::string, Color, std::less<>> AssetManager::mats;
std::map<std::string, AssetAudio, std::less<>> AssetManager::clips;

namespace {

constexpr float kOneShotMinDistance = 10;

// A pooled sound object, as a new one would be made for the sound.
AudioSource* soundSource(const AudioClipPtr& clip, const Vec3& position, float lifetime) {
    AudioSource* source = SoundPool::current().take(clip, position, lifetime);
    // The pool hands sources out with default settings, so the distance has to be set on every
    // take.
    source->setMinDistance(kOneShotMinDistance);
    return source;
}

}  // namespace

void AssetManager::Start() {
    for (const Asset& a : assets) {
        if (!a.name.empty() && !dic.contains(a.name)) dic.emplace(a.name, a);
    }
    for (const AssetMaterial& m : materials) {
        if (!m.name.empty() && !mats.contains(m.name)) mats.emplace(m.name, m.material);
    }
    for (const AssetAudio& s : audioclips) {
        if (s.name.empty() || clips.contains(s.name)) continue;
        // playSound takes a remainder by the number of clips, so an empty list must never reach
        // the registry.
        if (s.cliplist.empty()) {
            log::warning("AssetManager on \"" + gameObject().name + "\": sound \"" + s.name +
                         "\" has no clips and is not registered");
            continue;
        }
        // The registry holds a copy: playSound advances that copy's index and leaves the
        // component's own list as it was.
        clips.emplace(s.name, s);
    }
}

GameObject* AssetManager::createAsset(std::string_view name, const Vec3& position) {
    auto it = dic.find(name);
    // The registry outlives scenes, so a known name may still have a template handle that reads as
    // none.
    if (it == dic.end() || !it->second.template_) return nullptr;
    return World::current().Instantiate(*it->second.template_, position, Quat::identity());
}

const Color* AssetManager::getMaterial(std::string_view name, const Vec3&) {
    auto it = mats.find(name);
    return it == mats.end() ? nullptr : &it->second;
}

GameObject* AssetManager::playSound(std::string_view name, const Vec3& position, bool ignorepause,
                                    float spatialBlend, float volume) {
    auto it = clips.find(name);
    if (it == clips.end()) return nullptr;
    AssetAudio& entry = it->second;
    const int count = static_cast<int>(entry.cliplist.size());
    AudioClipPtr clip;
    if (entry.isContinious) {
        // The running position lives in the registry, so it carries across scenes.
        clip = entry.cliplist[static_cast<std::size_t>(((entry.index % count) + count) % count)];
        entry.index += 1;
    } else {
        clip = entry.cliplist[static_cast<std::size_t>(Random::global().Range(0, count))];
    }
    // An empty slot in the list still yields an object, with a lifetime of 0, so the pool takes it
    // back at the end of the frame.
    AudioSource* source = soundSource(clip, position, clip ? clip->length() : 0.0f);
    source->ignoreListenerPause = ignorepause;
    source->setSpatialBlend(spatialBlend);
    source->setVolume(volume);
    source->Play();
    return &source->gameObject();
}

GameObject* AssetManager::PlayClip(const AudioClipPtr& clip, const Vec3& position, float pitch) {
    if (!clip) return nullptr;
    // The clip's length whatever the pitch: slowed sounds are cut, fast ones outlived.
    AudioSource* source = soundSource(clip, position, clip->length());
    source->setPitch(pitch);
    // Reversed playback moves towards sample 0, so it has to start at the far end.
    if (pitch < 0) source->setTimeSamples(clip->samples() - 1);
    source->Play();
    return &source->gameObject();
}

}  // namespace ew
