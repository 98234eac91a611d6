#include "assets/AssetManager.h"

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

GameObject* soundObject(const AudioClipPtr& clip, const Vec3& position, AudioSource*& source) {
    World& world = World::current();
    GameObject* o = world.CreateGameObject("One Shoot");
    o->transform().setPosition(position);
    source = o->AddComponent<AudioSource>();
    source->playOnAwake = false;
    source->clip = clip;
    source->setMinDistance(10);
    return o;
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
        if (s.cliplist.empty()) {
            log::warning("AssetManager on \"" + gameObject().name + "\": sound \"" + s.name +
                         "\" has no clips and is not registered");
            continue;
        }
        clips.emplace(s.name, s);
    }
}

GameObject* AssetManager::createAsset(std::string_view name, const Vec3& position) {
    auto it = dic.find(name);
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
    AudioSource* source = nullptr;
    GameObject* o = soundObject(clip, position, source);
    source->ignoreListenerPause = ignorepause;
    source->setSpatialBlend(spatialBlend);
    source->setVolume(volume);
    source->Play();
    World::current().Destroy(o, clip ? clip->length() : 0.0f);
    return o;
}

GameObject* AssetManager::PlayClip(const AudioClipPtr& clip, const Vec3& position, float pitch) {
    if (!clip) return nullptr;
    AudioSource* source = nullptr;
    GameObject* o = soundObject(clip, position, source);
    source->setPitch(pitch);
    if (pitch < 0) source->setTimeSamples(clip->samples() - 1);
    source->Play();
    // The clip's length whatever the pitch: slowed sounds are cut, fast ones outlived.
    World::current().Destroy(o, clip->length());
    return o;
}

}  // namespace ew
