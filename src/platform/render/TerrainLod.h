#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Heightmap.h"
#include "platform/math/Color32.h"
#include "platform/math/Vec3.h"
#include "platform/render/Mesh.h"

namespace ew {

/// Level of detail of a heightmap drawn in square chunks. Level l of a chunk
/// takes every 2^l-th sample; its geometric error is the largest height
/// difference between the full heightmap and that coarser surface. A chunk is
/// drawn at the coarsest level whose error, projected to the screen at the
/// chunk's distance, stays within the pixel error. Where two chunks of different
/// levels meet, both follow the coarser one's edge, so the terrain has no cracks.
class TerrainLod {
  public:
    /// `chunkQuads`: squares per chunk side, a power of two that divides
    /// resolution − 1 (the heightmap's resolution must be 2^k + 1).
    TerrainLod(const Heightmap& map, int chunkQuads);

    int chunksPerSide() const { return chunks_; }
    int chunkQuads() const { return quads_; }
    /// Levels 0 (every sample) … levelCount() − 1 (two triangles per chunk).
    int levelCount() const { return levels_; }
    /// Geometric error of chunk (cx, cz) at `level`, in world units (never less than a finer
    /// level's).
    float error(int cx, int cz, int level) const;

    /// The level of each chunk (row by row along z, x fastest); −1 for chunks
    /// farther than `drawDistance`. `cameraLocal` is in the heightmap's frame;
    /// `pixelsPerUnit` is the screen height in pixels over 2·tan(fov / 2), what one
    /// world unit measures on screen at distance 1.
    std::vector<int> select(const Vec3& cameraLocal, float pixelError, float pixelsPerUnit,
                            float drawDistance) const;
    /// The same into `out` (its storage is reused).
    void select(const Vec3& cameraLocal, float pixelError, float pixelsPerUnit,
                float drawDistance, std::vector<int>& out) const;

    /// Where one drawn chunk's triangles are in the built mesh, and its bounds.
    struct Chunk {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        Vec3 min, max;  // in the heightmap's frame
    };

    /// The triangles of every drawn chunk at its level, in the heightmap's frame,
    /// coloured per sample from `colors` (resolution² entries; white if empty),
    /// chunk after chunk (row by row along z, x fastest). With `chunks`, each drawn
    /// chunk's index range and bounds, in that order.
    void build(const std::vector<int>& levels, const std::vector<Color32>& colors, Mesh& out,
               std::vector<Chunk>* chunks = nullptr) const;

  private:
    float heightOnEdge(int gx, int gz, int along, bool alongX, int step) const;
    int levelAt(const std::vector<int>& levels, int cx, int cz) const;

    const Heightmap* map_;
    int quads_;
    int chunks_;
    int levels_;
    std::vector<float> errors_;  // [chunk * levels + level]
    std::vector<float> minH_, maxH_;
};

}  // namespace ew
