#include "platform/render/UiCull.h"

#include <algorithm>
#include <cmath>

namespace ew {

namespace {

/// Whether every texel a triangle with these uvs can reach through linear filtering
/// (the two texels around each sample point, a texel more on each side for the
/// rasteriser's rounding) has alpha 0.
bool samplesOnlyTransparent(const Image& image, const UiVertex& a, const UiVertex& b,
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
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* p = image.rgba.data() + static_cast<std::size_t>(y) * row + 3;
        for (int x = x0; x <= x1; ++x) {
            if (p[static_cast<std::size_t>(x) * 4] != 0) return false;
        }
    }
    return true;
}

}  // namespace

bool KeepVisibleUiTriangles(const UiDrawList& list, std::vector<std::uint32_t>& indices,
                            std::vector<UiDrawCommand>& commands) {
    indices.clear();
    commands.clear();
    bool whole = true;
    const std::size_t vertexCount = list.vertices.size();
    for (const UiDrawCommand& cmd : list.commands) {
        if (static_cast<std::size_t>(cmd.firstIndex) + cmd.indexCount > list.indices.size()) {
            whole = false;
            continue;
        }
        const Image* image = cmd.texture;
        const bool sampled = image && image->width > 0 && image->height > 0 &&
                             image->rgba.size() == static_cast<std::size_t>(image->width) *
                                                       static_cast<std::size_t>(image->height) * 4;
        UiDrawCommand out = cmd;
        out.firstIndex = static_cast<std::uint32_t>(indices.size());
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
            if (sampled && samplesOnlyTransparent(*image, a, b, c)) continue;
            indices.insert(indices.end(), {ia, ib, ic});
        }
        out.indexCount = static_cast<std::uint32_t>(indices.size()) - out.firstIndex;
        if (out.indexCount > 0) commands.push_back(out);
    }
    return whole;
}

}  // namespace ew
