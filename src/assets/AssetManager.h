#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace ew {

class GameObject;

/// A named template.
struct Asset {
    EW_STRUCT()
    std::string name;
    Ref<GameObject> template_;
    bool pool = false;  // kept with the entry; nothing reads it

    template <class F>
    static void Describe(F& f) {
        f("name", &Asset::name);
        f("template", &Asset::template_);
        f("pool", &Asset::pool);
    }
};

/// A named material. Our materials are flat colours (meshes are vertex-coloured).
struct AssetMaterial {
    EW_STRUCT()
    std::string name;
    Color material = Color::white();

    template <class F>
    static void Describe(F& f) {
        f("name", &AssetMaterial::name);
        f("material", &AssetMaterial::material);
    }
};

/// A named sound: one or more clips played in order or at random.
struct AssetAudio {
    EW_STRUCT()
    std::string name;
    bool isContinious = false;
    int index = 0;
    std::vector<AudioClipPtr> cliplist;

    template <class F>
    static void Describe(F& f) {
        f("name", &AssetAudio::name);
        f("isContinious", &AssetAudio::isContinious);
        f("index", &AssetAudio::index, Range{0, 1000000});
        f("cliplist", &AssetAudio::cliplist);
    }
};

/// Named sounds, templates and materials. Each manager copies its lists into
/// the global registries on its first frame; the first registration of a name
/// wins and the registries live for the whole run. Sounds play on objects named
/// "One Shoot" from the world's SoundPool, each for its clip's length of game
/// time, then handed out again for later sounds.
class AssetManager : public Component {
    EW_COMPONENT(AssetManager, Component)
public:
    std::vector<Asset> assets;
    std::vector<AssetMaterial> materials;
    std::vector<AssetAudio> audioclips;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("assets", &AssetManager::assets);
        f("materials", &AssetManager::materials);
        f("audioclips", &AssetManager::audioclips);
    }

    void Start() override;

    static std::map<std::string, Asset, std::less<>> dic;
    static std::map<std::string, Color, std::less<>> mats;
    static std::map<std::string, AssetAudio, std::less<>> clips;

    /// A copy of the template registered as `name` at `position`, or nullptr.
    static GameObject* createAsset(std::string_view name, const Vec3& position);
    /// The material registered as `name`, or nullptr.
    static const Color* getMaterial(std::string_view name, const Vec3& position);
    /// Play one clip of sound `name`; the sound object, or nullptr if the name is unknown.
    /// The object is the caller's until the clip's length has passed, then the pool's.
    static GameObject* playSound(std::string_view name, const Vec3& position, bool ignorepause,
                                 float spatialBlend, float volume);
    /// Play `clip` at `pitch` (negative: backwards from its last sample); nullptr if no clip.
    static GameObject* PlayClip(const AudioClipPtr& clip, const Vec3& position, float pitch);
};

}  // namespace ew
