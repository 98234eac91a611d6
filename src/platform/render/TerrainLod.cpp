/*
 * Measures once how far each coarser version of a square chunk strays from the full heightmap,
 * then picks a version per chunk for a camera and turns the picks into one mesh. The constructor
 * fills the error and height tables, select reads them to write one level per chunk, and build
 * takes that list, with -1 carried through as "not drawn". The heightmap is held by pointer and
 * sampled again while building, so it must outlive this object. The tables are not refreshed when
 * heights change; that takes a new object.
 */
#include "platform/render/TerrainLod.h"

#include <algorithm>
#include <cmath>

namespace ew {

TerrainLod::TerrainLod(const Heightmap& map, int chunkQuads) : map_(&map) {
    const int cells = std::max(map.resolution - 1, 1);
    // At least 1, so the division below is defined, and at most the whole map. A size that does
    // not divide the cells would leave a strip at the far edges outside every chunk. With 257
    // samples and 32 squares per chunk there are 256 / 32 = 8 chunks per side.
    quads_ = std::clamp(chunkQuads, 1, cells);
    chunks_ = std::max(cells / quads_, 1);
    // Counts the powers of two up to the chunk size: 32 squares give 6 levels, with steps 1, 2, 4,
    // 8, 16 and 32. The coarsest step spans the chunk exactly only when its size is a power of
    // two.
    levels_ = 1;
    while ((1 << levels_) <= quads_) ++levels_;
    const auto n = static_cast<std::size_t>(chunks_ * chunks_);
    errors_.assign(n * static_cast<std::size_t>(levels_), 0.0f);
    minH_.assign(n, 0.0f);
    maxH_.assign(n, 0.0f);
    for (int cz = 0; cz < chunks_; ++cz) {
        for (int cx = 0; cx < chunks_; ++cx) {
            const auto c = static_cast<std::size_t>(cz * chunks_ + cx);
            float lo = map.sample(cx * quads_, cz * quads_), hi = lo;
            // Both ends are included, so the samples on a shared edge count towards the height
            // range of both chunks.
            for (int j = 0; j <= quads_; ++j) {
                for (int i = 0; i <= quads_; ++i) {
                    float h = map.sample(cx * quads_ + i, cz * quads_ + j);
                    lo = std::min(lo, h);
                    hi = std::max(hi, h);
                }
            }
            minH_[c] = lo;
            maxH_[c] = hi;
            // Level 0 uses every sample, so its error stays at the 0 it was assigned.
            for (int l = 1; l < levels_; ++l) {
                const int s = 1 << l;
                float worst = 0;
                for (int j = 0; j <= quads_; ++j) {
                    for (int i = 0; i <= quads_; ++i) {
                        // The coarse cell holding this sample, split along its (0,1)-(1,0) diagonal
                        // as drawn (the terrain collider splits its cells the same way).
                        int i0 = std::min(i / s * s, quads_ - s),
                            j0 = std::min(j / s * s, quads_ - s);
                        // Position inside the coarse cell, from 0 to 1. On the chunk's far edge
                        // the clamp above picks the last cell, so with step 4 and 32 squares,
                        // sample 32 falls in the cell from 28 with u = 1.
                        float u = static_cast<float>(i - i0) / static_cast<float>(s);
                        float v = static_cast<float>(j - j0) / static_cast<float>(s);
                        int gx = cx * quads_ + i0, gz = cz * quads_ + j0;
                        float h00 = map.sample(gx, gz), h10 = map.sample(gx + s, gz);
                        float h01 = map.sample(gx, gz + s), h11 = map.sample(gx + s, gz + s);
                        // Each triangle is interpolated from its own right-angled corner. Both
                        // formulas agree on the diagonal: at u = v = 0.5 the result is the mean of
                        // h10 and h01.
                        float coarse = u + v <= 1
                                           ? h00 + u * (h10 - h00) + v * (h01 - h00)
                                           : h11 + (1 - u) * (h01 - h11) + (1 - v) * (h10 - h11);
                        worst = std::max(worst, std::fabs(coarse - map.sample(cx * quads_ + i,
                                                                              cz * quads_ + j)));
                    }
                }
                // Never less than a finer level's, so a larger pixel error never picks a finer
                // level.
                errors_[c * static_cast<std::size_t>(levels_) + static_cast<std::size_t>(l)] =
                    std::max(worst, errors_[c * static_cast<std::size_t>(levels_) +
                                            static_cast<std::size_t>(l - 1)]);
            }
        }
    }
}

float TerrainLod::error(int cx, int cz, int level) const {
    level = std::clamp(level, 0, levels_ - 1);
    return errors_[static_cast<std::size_t>((cz * chunks_ + cx) * levels_ + level)];
}

std::vector<int> TerrainLod::select(const Vec3& cameraLocal, float pixelError, float pixelsPerUnit,
                                    float drawDistance) const {
    std::vector<int> out;
    select(cameraLocal, pixelError, pixelsPerUnit, drawDistance, out);
    return out;
}

void TerrainLod::select(const Vec3& cameraLocal, float pixelError, float pixelsPerUnit,
                        float drawDistance, std::vector<int>& out) const {
    // Every chunk starts as not drawn; those beyond the draw distance simply keep the -1.
    out.assign(static_cast<std::size_t>(chunks_ * chunks_), -1);
    const float step = map_->spacing();
    const float side = step * static_cast<float>(quads_);
    pixelError = std::max(pixelError, 0.01f);
    for (int cz = 0; cz < chunks_; ++cz) {
        for (int cx = 0; cx < chunks_; ++cx) {
            const auto c = static_cast<std::size_t>(cz * chunks_ + cx);
            const Vec3 lo(static_cast<float>(cx) * side, minH_[c], static_cast<float>(cz) * side);
            const Vec3 hi(lo.x + side, maxH_[c], lo.z + side);
            // Clamping the camera into the chunk's box gives the box's closest point, so the error
            // is judged where it would look largest. A camera inside the box has distance 0.
            const Vec3 nearest = Vec3::Max(lo, Vec3::Min(cameraLocal, hi));
            const float d = Vec3::Distance(nearest, cameraLocal);
            if (d > drawDistance) continue;
            int level = 0;
            // From coarsest to finest, so the first level that fits is the coarsest acceptable
            // one.
            for (int l = levels_ - 1; l >= 0; --l) {
                // An error of 0.5 units at 1000 pixels per unit and distance 100 covers 5 pixels,
                // which a limit of 5 accepts; at distance 50 it covers 10 and is refused. The
                // lower bound on the distance avoids dividing by zero.
                if (error(cx, cz, l) * pixelsPerUnit / std::max(d, 1e-3f) <= pixelError) {
                    level = l;
                    break;
                }
            }
            out[c] = level;
        }
    }
}

int TerrainLod::levelAt(const std::vector<int>& levels, int cx, int cz) const {
    // Off the map counts as not drawn, so build can ask for neighbours without checking the
    // border.
    if (cx < 0 || cz < 0 || cx >= chunks_ || cz >= chunks_) return -1;
    return levels[static_cast<std::size_t>(cz * chunks_ + cx)];
}

float TerrainLod::heightOnEdge(int gx, int gz, int along, bool alongX, int step) const {
    // `along` is the offset in samples from the chunk's corner along the edge.
    int a0 = along / step * step;
    // With step 8, offset 12 lies between samples 8 and 16 at t = 0.5, so the vertex takes the
    // mean of their heights.
    float t = static_cast<float>(along - a0) / static_cast<float>(step);
    if (alongX) {
        int x0 = gx - along + a0;
        return map_->sample(x0, gz) + (map_->sample(x0 + step, gz) - map_->sample(x0, gz)) * t;
    }
    int z0 = gz - along + a0;
    return map_->sample(gx, z0) + (map_->sample(gx, z0 + step) - map_->sample(gx, z0)) * t;
}

void TerrainLod::build(const std::vector<int>& levels, const std::vector<Color32>& colors,
                       Mesh& out, std::vector<Chunk>* chunks) const {
    if (chunks) chunks->clear();
    out.positions.clear();
    out.normals.clear();
    out.colors.clear();
    out.uvs.clear();
    out.indices.clear();
    const float spacing = map_->spacing();
    // Colours are used only when there is exactly one per sample; an array of another size is
    // ignored rather than indexed wrongly.
    const bool haveColors =
        colors.size() == static_cast<std::size_t>(map_->resolution * map_->resolution);
    for (int cz = 0; cz < chunks_; ++cz) {
        for (int cx = 0; cx < chunks_; ++cx) {
            const int level = levelAt(levels, cx, cz);
            if (level < 0) continue;
            const int s = 1 << level;
            // Each edge follows the coarser of this chunk and its neighbour.
            auto edgeStep = [&](int nx, int nz) {
                int nl = levelAt(levels, nx, nz);
                return nl > level ? 1 << nl : s;
            };
            const int west = edgeStep(cx - 1, cz), east = edgeStep(cx + 1, cz);
            const int south = edgeStep(cx, cz - 1), north = edgeStep(cx, cz + 1);
            const int n = quads_ / s;
            // Chunks share no vertices, so the indices of each are offset by the vertices already
            // written.
            const auto base = static_cast<std::uint32_t>(out.positions.size());
            Chunk chunk;
            chunk.firstIndex = static_cast<std::uint32_t>(out.indices.size());
            for (int j = 0; j <= n; ++j) {
                for (int i = 0; i <= n; ++i) {
                    const int gx = cx * quads_ + i * s, gz = cz * quads_ + j * s;
                    float h = map_->sample(gx, gz);
                    // Only the finer side moves its vertices; the coarser chunk keeps its samples.
                    // The order of these tests does not matter at corners, whose offset along
                    // either edge is a multiple of every step, so they keep their own height.
                    if (i == 0 && west > s)
                        h = heightOnEdge(gx, gz, j * s, false, west);
                    else if (i == n && east > s)
                        h = heightOnEdge(gx, gz, j * s, false, east);
                    else if (j == 0 && south > s)
                        h = heightOnEdge(gx, gz, i * s, true, south);
                    else if (j == n && north > s)
                        h = heightOnEdge(gx, gz, i * s, true, north);
                    const float x = static_cast<float>(gx) * spacing,
                                z = static_cast<float>(gz) * spacing;
                    out.positions.emplace_back(x, h, z);
                    // Starting from the first vertex keeps the origin out of the bounds, which use
                    // the heights after edge adjustment.
                    if (i == 0 && j == 0) chunk.min = chunk.max = out.positions.back();
                    chunk.min = Vec3::Min(chunk.min, out.positions.back());
                    chunk.max = Vec3::Max(chunk.max, out.positions.back());
                    // Taken from the heightmap and not from the chunk's triangles, so vertices
                    // that coincide on a shared edge get equal normals whatever the two levels
                    // are.
                    out.normals.push_back(map_->normalAt(x, z));
                    out.colors.push_back(
                        haveColors ? colors[static_cast<std::size_t>(gz * map_->resolution + gx)]
                                   : Color32(255, 255, 255));
                    out.uvs.emplace_back(
                        static_cast<float>(gx) / static_cast<float>(map_->resolution - 1),
                        static_cast<float>(gz) / static_cast<float>(map_->resolution - 1));
                }
            }
            const auto row = static_cast<std::uint32_t>(n + 1);
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    const std::uint32_t a =
                        base + static_cast<std::uint32_t>(j) * row + static_cast<std::uint32_t>(i);
                    // Around the square, b is one step along x from a, d one step along z, and c
                    // is opposite a.
                    const std::uint32_t b = a + 1, c = a + row + 1, d = a + row;
                    // Split along d-b like the terrain collider; a→d→b is clockwise seen from
                    // above.
                    out.indices.insert(out.indices.end(), {a, d, b, b, d, c});
                }
            }
            if (chunks) {
                chunk.indexCount = static_cast<std::uint32_t>(out.indices.size()) - chunk.firstIndex;
                chunks->push_back(chunk);
            }
        }
    }
    out.recalculateBounds();
    ++out.version;
}

}  // namespace ew
