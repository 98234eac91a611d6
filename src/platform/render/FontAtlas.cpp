/*
 * Bakes character codes 32 to 127 into one 512 × 512 bitmap, then lays text out from the stored
 * rectangles. glyph() yields nothing until load() has succeeded, and lineWidth() steps the pen
 * through glyph(), so measuring and drawing agree.
 */
#include "platform/render/FontAtlas.h"

#include <stb_truetype.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"

namespace ew {

static_assert(sizeof(stbtt_bakedchar) == 4 * sizeof(unsigned short) + 3 * sizeof(float));

bool FontAtlas::load(const std::string& ttfPath, float pixelHeight) {
    std::ifstream in(ttfPath, std::ios::binary);
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    // A missing file and an empty one both end here, before any member changes, so an atlas loaded
    // earlier stays usable.
    if (ttf.empty()) {
        log::error("cannot read the font " + ttfPath + " (install fonts-dejavu-core)");
        return false;
    }
    width_ = height_ = 512;
    pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
    stbtt_bakedchar baked[96];
    int rows = stbtt_BakeFontBitmap(ttf.data(), 0, pixelHeight, pixels_.data(), width_, height_, 32,
                                    96, baked);
    // stb returns a positive row count only when every character fitted.
    if (rows <= 0) {
        log::error("the font " + ttfPath + " does not fit its glyph atlas");
        // An empty bitmap is what makes loaded() and glyph() return false, so a partial bake is
        // never used.
        pixels_.clear();
        return false;
    }
    for (int i = 0; i < 96; ++i) {
        chars_[static_cast<std::size_t>(i)] = {baked[i].x0,      baked[i].y0,   baked[i].x1,
                                               baked[i].y1,      baked[i].xoff, baked[i].yoff,
                                               baked[i].xadvance};
    }
    pixelHeight_ = pixelHeight;
    return true;
}

bool FontAtlas::glyph(char c, float& x, Quad& q) const {
    // 'A' (65) gives index 33; bytes from 128 up give 96 or more and are refused.
    const int index = static_cast<unsigned char>(c) - 32;
    if (index < 0 || index >= 96 || pixels_.empty()) return false;
    const Baked& b = chars_[static_cast<std::size_t>(index)];
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    q.x0 = x + b.xoff;
    q.y0 = b.yoff;
    q.x1 = q.x0 + static_cast<float>(b.x1 - b.x0);
    q.y1 = q.y0 + static_cast<float>(b.y1 - b.y0);
    q.s0 = static_cast<float>(b.x0) / w;
    q.t0 = static_cast<float>(b.y0) / h;
    q.s1 = static_cast<float>(b.x1) / w;
    q.t1 = static_cast<float>(b.y1) / h;
    x += b.xadvance;
    return true;
}

float FontAtlas::lineWidth(std::string_view line) const {
    float x = 0;
    Quad q{};
    // Sums the advances, so the last glyph's ink may end before or after this width.
    for (char c : line) glyph(c, x, q);
    return x;
}

}  // namespace ew
