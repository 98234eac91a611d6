#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Heightmap.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec3.h"
#include "platform/render/Mesh.h"
#include "platform/render/TerrainLod.h"

namespace ew {

/// The overall form a terrain's noise is shaped into.
enum class TerrainShape : std::uint8_t { Hills, Valley, Lake };
template <>
struct EnumNames<TerrainShape> {
    static constexpr std::string_view names[] = {"Hills", "Valley", "Lake"};
};

/// A point of a river's course across a terrain, from its source to its mouth:
/// where it runs (the terrain's x and z) and how wide its water is there.
struct RiverPoint {
    EW_STRUCT()
    Vec2 position;
    float width = 8;

    template <class F>
    static void Describe(F& f) {
        f("position", &RiverPoint::position, Range{-100000, 100000});
        f("width", &RiverPoint::width, Range{0.5, 1000});
    }
};

/// A cross-section of a river's water along its middle, in the terrain's frame,
/// a couple of units apart from the source down to the mouth.
struct RiverSection {
    /// The middle of the water; y is the water's surface there.
    Vec3 centre;
    /// Horizontal, unit length: to the right looking downstream.
    Vec3 side = Vec3(1, 0, 0);
    /// Half the water's width.
    float halfWidth = 4;
    /// Along the course from the source.
    float distance = 0;
    /// How far the banks reach beyond the water's edge: `riverBanks`, or more where
    /// the river runs in a cutting, so that no bank is a cliff.
    float banks = 10;
};

/// One tree or plant scattered over a terrain, in the terrain's frame.
struct TerrainInstance {
    Vec3 position;
    float yaw = 0;
    float scale = 1;
};

/// A landscape generated from a seed: fractal noise (`octaves` layers, each
/// `lacunarity` times finer and `persistence` times weaker) shaped into hills, a
/// river valley along z or a lake in the middle, `height` units high over a
/// square of `size` units starting at the object's origin. The heights are an
/// ew::Heightmap, which the physics terrain collider is built from too.
///
/// Drawn in chunks whose detail follows `heightmapPixelError` (the largest height
/// error allowed on screen, in pixels), with trees and foliage scattered by the
/// same seed on dry, gentle ground, drawn while `drawTreesAndFoliage` is set.
class Terrain : public Component {
    EW_COMPONENT(Terrain, Component)
  public:
    /// Most trees, bushes or grass tufts a terrain scatters, of each kind.
    static constexpr int kMaxScattered = 200000;

    int seed = 1;
    float size = 1000;
    /// Samples per side: 2^k + 1 (other values are rounded up, with a warning).
    int resolution = 257;
    float height = 60;
    int octaves = 5;
    /// Hills across the terrain in the first octave.
    float frequency = 3;
    float persistence = 0.5f;
    float lacunarity = 2;
    TerrainShape shape = TerrainShape::Hills;
    /// Lake: the basin's radius as a fraction of the size; Valley: the valley's half width.
    float lakeRadius = 0.18f;
    float lakeDepth = 8;
    /// Height of the water surface (no trees below it, sand along it).
    float waterLevel = 0;
    /// Squares per chunk side: a power of two.
    int chunkQuads = 32;
    float heightmapPixelError = 5;
    bool drawTreesAndFoliage = true;
    int treeCount = 400;
    int bushCount = 300;
    int grassCount = 3000;
    Color grassColor = Color(0.42f, 0.56f, 0.25f, 1);
    Color dryGrassColor = Color(0.62f, 0.60f, 0.32f, 1);
    Color rockColor = Color(0.50f, 0.45f, 0.41f, 1);
    Color sandColor = Color(0.78f, 0.70f, 0.50f, 1);
    /// Under the water, the first `shoreShelf` units of depth the ground had are
    /// flattened to a fifth of it: a wide, gently shelving shallow along every shore,
    /// which then drops away to the depth the ground had three times as deep (0: the
    /// ground as generated). The dry land is not changed.
    float shoreShelf = 0;
    /// A river's course, source first (none: no river). Its water surface runs
    /// down the ground along the course and reaches `waterLevel` at the latest at
    /// the mouth; its bed is carved `riverDepth` below that surface in the middle,
    /// shelving up to the water's edge, and the banks rise gently over `riverBanks`
    /// units beyond it back to the ground as it was.
    std::vector<RiverPoint> river;
    float riverDepth = 0.6f;
    float riverBanks = 10;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("seed", &Terrain::seed);
        f("size", &Terrain::size, Range{1, 100000});
        f("resolution", &Terrain::resolution, Range{3, 4097});
        f("height", &Terrain::height, Range{0, 10000});
        f("octaves", &Terrain::octaves, Range{1, 12});
        f("frequency", &Terrain::frequency, Range{0, 1000});
        f("persistence", &Terrain::persistence, Range{0, 4});
        f("lacunarity", &Terrain::lacunarity, Range{1, 8});
        f("shape", &Terrain::shape);
        f("lakeRadius", &Terrain::lakeRadius, Range{0, 1});
        f("lakeDepth", &Terrain::lakeDepth, Range{0, 10000});
        f("waterLevel", &Terrain::waterLevel, Range{-10000, 10000});
        f("chunkQuads", &Terrain::chunkQuads, Range{1, 4096});
        f("heightmapPixelError", &Terrain::heightmapPixelError, Range{0.01, 1000});
        f("drawTreesAndFoliage", &Terrain::drawTreesAndFoliage);
        f("treeCount", &Terrain::treeCount, Range{0, kMaxScattered});
        f("bushCount", &Terrain::bushCount, Range{0, kMaxScattered});
        f("grassCount", &Terrain::grassCount, Range{0, kMaxScattered});
        f("grassColor", &Terrain::grassColor);
        f("dryGrassColor", &Terrain::dryGrassColor);
        f("rockColor", &Terrain::rockColor);
        f("sandColor", &Terrain::sandColor);
        f("shoreShelf", &Terrain::shoreShelf, Range{0, 10000});
        f("river", &Terrain::river);
        f("riverDepth", &Terrain::riverDepth, Range{0, 1000});
        f("riverBanks", &Terrain::riverBanks, Range{0.5, 10000});
    }

    Terrain();
    ~Terrain() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The heights (generated from the fields on first use).
    const Heightmap& heightmap();
    /// The depth under the water that ground `depth` deep is given by `shoreShelf`.
    static float ShelvedDepth(float depth, float shelf);
    /// Generate a heightmap from the fields as they are now.
    Heightmap generateHeightmap() const;
    /// The river's water along its course (empty without a river), worked out
    /// with the heights.
    const std::vector<RiverSection>& riverCourse();
    /// Height of the water surface over the terrain's local (x, z): the river's
    /// where its water reaches, else `waterLevel`.
    float waterSurfaceAt(float x, float z);
    /// How far the terrain's local (x, z) lies outside the river's water
    /// (negative in it; very large without a river).
    float riverEdgeDistance(float x, float z);
    /// Height of the ground under a world point, relative to the terrain object's y.
    float SampleHeight(const Vec3& worldPosition);
    /// The first enabled terrain of the current world, or nullptr.
    static Terrain* activeTerrain();

    /// Kinds of scattered plants, each drawn with its own mesh.
    enum Kind { PineTrees, RoundTrees, Bushes, Grass, KindCount };
    const std::vector<TerrainInstance>& instances(Kind kind);
    const std::shared_ptr<Mesh>& instanceMesh(Kind kind);

    /// The chunks to draw for a camera at `cameraWorld` (see TerrainLod::select);
    /// the mesh changes only when a chunk's level does.
    const std::shared_ptr<Mesh>& meshFor(const Vec3& cameraWorld, float pixelsPerUnit,
                                         float drawDistance);
    /// The chunk levels last chosen (for tests and the debug overlay).
    const std::vector<int>& chunkLevels() const { return levels_; }
    /// The lowest the ground as last drawn (the levels meshFor chose) can lie anywhere over
    /// the world box [minX, maxX] × [minZ, maxZ]: the lowest sample there less the largest
    /// error of the chunks drawn there and of their neighbours (whose edges they follow).
    /// −infinity where part of the box is off the terrain or in a chunk not drawn.
    float lowestDrawnGround(float minX, float minZ, float maxX, float maxZ) const;
    /// The highest it can lie there, the same way; +infinity where the lowest is −infinity.
    float highestDrawnGround(float minX, float minZ, float maxX, float maxZ) const;
    /// The drawn chunks of the mesh meshFor gave, in index order (the terrain's frame).
    const std::vector<TerrainLod::Chunk>& chunks() const { return chunks_; }

  private:
    /// lowestDrawnGround and highestDrawnGround at once.
    std::pair<float, float> drawnGroundRange(float minX, float minZ, float maxX, float maxZ) const;
    /// Per sample: the river's water surface and how far the sample lies
    /// outside its water (both empty without a river).
    struct RiverField {
        std::vector<float> surface;
        std::vector<float> edge;
    };
    Heightmap generate(std::vector<RiverSection>* course, RiverField* field) const;
    void prepare();
    void scatter();

    bool prepared_ = false;
    Heightmap map_;
    bool mapBuilt_ = false;
    std::vector<RiverSection> course_;
    RiverField riverField_;
    std::unique_ptr<TerrainLod> lod_;
    std::vector<Color32> colors_;
    std::shared_ptr<Mesh> mesh_;
    std::vector<int> levels_;
    std::vector<int> selected_;  // this frame's choice, kept to reuse its storage
    std::vector<TerrainLod::Chunk> chunks_;
    std::vector<TerrainInstance> instances_[KindCount];
    std::shared_ptr<Mesh> kindMeshes_[KindCount];
};

}  // namespace ew
