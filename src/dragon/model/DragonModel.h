#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color32.h"
#include "platform/math/Vec3.h"
#include "platform/render/Mesh.h"

namespace ew {

/// The colours of one dragon: the same body in ember, jade, sapphire or ivory.
struct DragonColors {
    Color32 body{184, 48, 28};
    Color32 belly{227, 166, 44};
    Color32 ridge{122, 26, 14};
    Color32 wing{142, 35, 20};
    Color32 membrane{201, 72, 42};
    Color32 horn{240, 200, 96};
    Color32 eye{255, 225, 74};
    Color32 claw{42, 26, 20};
};

/// A dragon's proportions, read from a file under content/models/. Lengths are
/// world units of the small body, which stands on y = 0 looking along +z.
struct DragonModel {
    std::string name;  // the file's stem
    float hipsHeight = 1.0f;
    float bodyLength = 2.0f;
    float bodyWidth = 1.1f;
    float bodyHeight = 0.95f;
    float neckLength = 1.3f;
    float neckRadius = 0.26f;
    float neckRise = 50;  // degrees above the horizontal
    float headLength = 0.85f;
    float headWidth = 0.46f;
    float headHeight = 0.36f;
    float jawLength = 0.7f;
    float hornLength = 0.55f;
    float legLength = 1.0f;
    float legRadius = 0.15f;
    float legSpread = 0.42f;
    float tailLength = 3.2f;
    float tailRadius = 0.32f;
    float wingSpan = 2.8f;   // shoulder to tip, one wing
    float wingChord = 1.5f;  // depth of the membrane at the elbow
    /// How far ahead of the mouth the point "Breath" stands: the middle of the
    /// fire's reach, where a breath's damage box is centred.
    float breathReach = 5;
    /// The level-10 body: its rig grows by `grownScale`, its skin is `grownBulk`
    /// times thicker and carries a row of back spikes.
    float grownScale = 1.35f;
    float grownBulk = 1.12f;
    /// Beyond this distance from the camera a dragon wears its far skin (0: never);
    /// the grown body, grownScale times farther.
    float farDistance = 20;
    std::map<std::string, DragonColors, std::less<>> variants;

    /// One bone of the rig: its name, the index of its parent (−1 for the
    /// root) and where it stands in the body's frame. Bones are not turned at rest.
    struct Bone {
        std::string name;
        int parent = -1;
        Vec3 position;
    };

    /// Bone names the animator's clips and the game rely on.
    static constexpr std::string_view kHips = "Hips";
    static constexpr int kNeckBones = 5;
    static constexpr int kTailBones = 5;

    /// The rig, parents before children. The same for the small body and `rend`.
    std::vector<Bone> bones() const;
    /// The index of bone `name` in bones(), or −1.
    int boneIndex(std::string_view name) const;
    /// The path of bone `index` below the rig's root object ("Root/Hips/Spine…").
    std::string bonePath(int index) const;

    /// A point the skills start from, on a bone: "Mouth" and "Breath" (ahead of
    /// the mouth) on the head, "Claw" on the right forefoot. `local` is the
    /// offset from the bone.
    struct Point {
        std::string name;
        std::string bone;
        Vec3 local;
    };
    std::vector<Point> points() const;

    /// The skin over bones(), flat-shaded in `colors`: the small body, or the
    /// bulkier, spiked level-10 body (`grown`); `far` is the same body in about
    /// a third of the triangles (no claws, fangs or eyes), for dragons far off.
    Mesh BuildMesh(const DragonColors& colors, bool grown, bool far = false) const;

    /// Read a model file. A file that cannot be read, a missing or unknown
    /// field, a number out of its range or a bad colour is a ContentError naming
    /// the file and the place.
    static DragonModel Load(const std::filesystem::path& file, const std::string& shownName);
    /// Same, from text already read (for tests); `shownName` is the file named in errors.
    static DragonModel Parse(std::string_view text, const std::string& shownName);
};

/// The models of content/models/ and their meshes in the SkinnedMeshLibrary,
/// one per variant, body and detail, named MeshName(model, variant, grown, far).
class DragonModelLibrary {
  public:
    /// Read every content/models/*.json (nothing if there is no such folder) and
    /// add its meshes. Throws ContentError on a bad file.
    static void loadContent(const std::filesystem::path& contentDir);
    /// Add `model` and its meshes (replacing a model of the same name).
    static void Add(DragonModel model);
    /// The model named `name`, or nullptr.
    static const DragonModel* Find(std::string_view name);
    static std::string MeshName(std::string_view model, std::string_view variant, bool grown,
                                bool far = false);
};

}  // namespace ew
