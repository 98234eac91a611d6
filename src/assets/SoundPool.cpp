#include "assets/SoundPool.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace ew {

namespace {

constexpr const char* kTakenName = "One Shoot";
// Short enough to live inside the name string itself: renaming allocates nothing.
constexpr const char* kFreeName = "Free One Shoot";

// Usable for another sound: alive, and not on its way out.
AudioSource* usable(const Ref<AudioSource>& ref) {
    AudioSource* s = ref.get();
    return s && !s->destroying() && !s->gameObject().destroying() ? s : nullptr;
}

}  // namespace

SoundPool::SoundPool(World& world) : world_(world) {
    entries_.reserve(kCapacity);
}

SoundPool& SoundPool::current() {
    return World::current().service<SoundPool>();
}

void SoundPool::release(Entry& e) {
    e.taken = false;
    AudioSource* s = usable(e.source);
    if (!s) return;
    s->restoreDefaults();
    s->playOnAwake = false;
    s->gameObject().name = kFreeName;
}

void SoundPool::render() {
    const double now = world_.clock().time;
    for (Entry& e : entries_) {
        if (e.taken && e.due <= now) release(e);
    }
}

void SoundPool::sceneUnloading() {
    // The sound objects are the closing scene's and go with it; sounds played
    // while it closes get objects of their own, which go in its next round.
    entries_.clear();
}

SoundPool::Entry* SoundPool::pick() {
    // A free object first; a slot whose object someone else destroyed is
    // filled again; then a new object while there is room.
    Entry* dead = nullptr;
    for (Entry& e : entries_) {
        if (!usable(e.source)) {
            if (!dead) dead = &e;
        } else if (!e.taken) {
            return &e;
        }
    }
    if (!dead && entries_.size() < kCapacity) dead = &entries_.emplace_back();
    if (dead) {
        GameObject* o = world_.CreateGameObject(kTakenName);
        auto* s = o->AddComponent<AudioSource>();
        s->playOnAwake = false;
        *dead = Entry{s};
        return dead;
    }
    // Every object is taken: the sound handed out longest ago gives way,
    // one whose clip has finished before one still sounding.
    Entry* oldest = nullptr;
    Entry* oldestSilent = nullptr;
    for (Entry& e : entries_) {
        if (!oldest || e.order < oldest->order) oldest = &e;
        if (!e.source->isPlaying() && (!oldestSilent || e.order < oldestSilent->order))
            oldestSilent = &e;
    }
    Entry* e = oldestSilent ? oldestSilent : oldest;
    release(*e);
    return e;
}

AudioSource* SoundPool::take(const AudioClipPtr& clip, const Vec3& position, float lifetime) {
    Entry* e = pick();  // new, or put back to a new one's settings when it was released
    AudioSource* s = e->source.get();
    GameObject& o = s->gameObject();
    o.name = kTakenName;
    o.transform().setPosition(position);
    s->clip = clip;
    e->taken = true;
    e->due = world_.clock().time + static_cast<double>(std::max(0.0f, lifetime));
    e->order = ++handedOut_;
    return s;
}

std::size_t SoundPool::size() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(),
                                                  [](const Entry& e) { return usable(e.source); }));
}

std::size_t SoundPool::taken() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const Entry& e) { return e.taken && usable(e.source); }));
}

}  // namespace ew
