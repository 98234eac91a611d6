#include "platform/render/UiCull.h"

#include <algorithm>
#include <cmath>

namespace ew {

namespace {

enum class Texels { Transparent, White, Mixed };

/// What the texels a triangle with these uvs can reach through linear filtering (the two
/// texels around each sample point, a texel more on each side for the rasteriser's
/// rounding) all are: fully transparent, opaque white, or anything else.
Texels sampledTexels(const Image& image, const UiVertex& a, const UiVertex& b,
                     const UiVertex& c) {
    const auto range = [](float lo, float hi, int size, int& first, int& last) {
        const float s = static_cast<float>(size);
        first = static_cast<int>(std::floor(lo * s - 0.5f)) - 1;
        last = static_cast<int>(std::floor(hi * s - 0.5f)) + 2;
        first = std::clamp(first, 0, size - 1);
        last = std::clamp(last, 0, size - 1);
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    range(std::min({a.uv.x, b.uv.x, c.uv.x}), std::max({a.uv.x, b.uv.x, c.uv.x}), image.width,
          x0, x1);
    range(std::min({a.uv.y, b.uv.y, c.uv.y}), std::max({a.uv.y, b.uv.y, c.uv.y}), image.height,
          y0, y1);
    const auto row = static_cast<std::size_t>(image.width) * 4;
    const std::uint8_t* first =
        image.rgba.data() + static_cast<std::size_t>(y0) * row + static_cast<std::size_t>(x0) * 4;
    const bool white = first[0] == 255 && first[1] == 255 && first[2] == 255 && first[3] == 255;
    if (!white && first[3] != 0) return Texels::Mixed;
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* p = image.rgba.data() + static_cast<std::size_t>(y) * row;
        for (int x = x0; x <= x1; ++x) {
            const std::uint8_t* t = p + static_cast<std::size_t>(x) * 4;
            if (white ? (t[0] & t[1] & t[2] & t[3]) != 255 : t[3] != 0) return Texels::Mixed;
        }
    }
    return white ? Texels::White : Texels::Transparent;
}

float pixelArea(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    const Vec2 u = b.position - a.position, v = c.position - a.position;
    return std::abs(u.x * v.y - u.y * v.x) * 0.5f;
}

}  // namespace

bool KeepVisibleUiTriangles(const UiDrawList& list, std::vector<std::uint32_t>& indices,
                            std::vector<UiRun>& runs) {
    indices.clear();
    runs.clear();
    bool whole = true;
    const std::size_t vertexCount = list.vertices.size();
    for (const UiDrawCommand& cmd : list.commands) {
        if (static_cast<std::size_t>(cmd.firstIndex) + cmd.indexCount > list.indices.size()) {
            whole = false;
            continue;
        }
        const Image* image = cmd.texture;
        // What the renderer draws without a usable image: its plain white texture.
        const bool sampled = image && image->width > 0 && image->height > 0 &&
                             image->rgba.size() == static_cast<std::size_t>(image->width) *
                                                       static_cast<std::size_t>(image->height) * 4;
        const std::size_t firstRun = runs.size();
        float plainPixels = 0;  // of the run being gathered, if it is plain
        const auto closeRun = [&] {
            // A small plain run joins the textured run before it (or the next one).
            if (runs.size() > firstRun && runs.back().plain && plainPixels < kPlainRunPixels)
                runs.back().plain = false;
            if (runs.size() > firstRun + 1 && runs[runs.size() - 2].plain == runs.back().plain) {
                runs[runs.size() - 2].command.indexCount += runs.back().command.indexCount;
                runs.pop_back();
            }
        };
        const std::uint32_t end = cmd.firstIndex + cmd.indexCount / 3 * 3;
        for (std::uint32_t i = cmd.firstIndex; i < end; i += 3) {
            const std::uint32_t ia = list.indices[i], ib = list.indices[i + 1],
                                ic = list.indices[i + 2];
            if (ia >= vertexCount || ib >= vertexCount || ic >= vertexCount) {
                whole = false;
                continue;
            }
            const UiVertex &a = list.vertices[ia], &b = list.vertices[ib], &c = list.vertices[ic];
            if (a.color.a == 0 && b.color.a == 0 && c.color.a == 0) continue;
            const Texels texels = sampled ? sampledTexels(*image, a, b, c) : Texels::White;
            if (texels == Texels::Transparent) continue;
            const bool plain = texels == Texels::White;
            if (runs.size() == firstRun || runs.back().plain != plain) {
                closeRun();
                if (runs.size() == firstRun || runs.back().plain != plain) {
                    UiRun run{cmd, plain};
                    run.command.firstIndex = static_cast<std::uint32_t>(indices.size());
                    run.command.indexCount = 0;
                    runs.push_back(run);
                    plainPixels = 0;
                }
            }
            if (plain) plainPixels += pixelArea(a, b, c);
            indices.insert(indices.end(), {ia, ib, ic});
            runs.back().command.indexCount += 3;
        }
        closeRun();
    }
    return whole;
}

}  // namespace ew
