/*
 * Loads TrueType files and turns characters into metrics and atlas bitmaps through stb_truetype. A
 * font holds the file's bytes, the parsed info that points into them, and a cache of glyphs keyed
 * by character and pixel size. The cache is good for one atlas generation, so glyph() compares
 * generations before reading it and again after allocating. Kerning and line metrics use neither
 * the cache nor the atlas.
 */
#include "platform/ui/Font.h"

#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "platform/core/Log.h"

namespace ew::ui {

struct Font::Impl {
    // stb_truetype keeps a pointer to the file bytes, not a copy, so data_ must stay in place and
    // unchanged while this is used.
    stbtt_fontinfo info{};
};

// Defined here because the unique_ptr can destroy Impl only where the type is complete.
Font::~Font() = default;

Font* Font::get(FontStyle style) {
    struct Slot {
        std::unique_ptr<Font> font;
        bool tried = false;
    };
    static Slot slots[2];
    Slot& s = slots[style == FontStyle::Bold ? 1 : 0];
    if (!s.tried) {
        // Set before loading, so a failed load is remembered and later calls return nullptr
        // without reading the disk again.
        s.tried = true;
        s.font = load(std::string(kFontFolder) +
                      (style == FontStyle::Bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf"));
    }
    return s.font.get();
}

std::unique_ptr<Font> Font::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log::error("UI font: cannot read " + path + " (is fonts-dejavu-core installed?)");
        return nullptr;
    }
    std::unique_ptr<Font> f(new Font);
    f->data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    f->impl_ = std::make_unique<Impl>();
    const int offset = stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->impl_->info, f->data_.data(), offset)) {
        log::error("UI font: " + path + " is not a TrueType font");
        return nullptr;
    }
    // These come in unscaled font units; the accessors scale them for each pixel size.
    stbtt_GetFontVMetrics(&f->impl_->info, &f->ascent_, &f->descent_, &f->lineGap_);
    return f;
}

float Font::scaleFor(int pixelSize) const {
    return stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
}

int Font::glyphIndex(char32_t codepoint) const {
    return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint));
}

bool Font::has(char32_t codepoint) const {
    return glyphIndex(codepoint) != 0;
}

float Font::ascent(int pixelSize) const {
    return static_cast<float>(ascent_) * scaleFor(pixelSize);
}
float Font::descent(int pixelSize) const {
    return static_cast<float>(descent_) * scaleFor(pixelSize);
}
float Font::lineGap(int pixelSize) const {
    return static_cast<float>(lineGap_) * scaleFor(pixelSize);
}

float Font::kerning(char32_t left, char32_t right, int pixelSize) const {
    int a = glyphIndex(left), b = glyphIndex(right);
    // Index 0 means the font lacks the character, so there is no pair to kern.
    if (a == 0 || b == 0) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, a, b)) * scaleFor(pixelSize);
}

Font::Glyph Font::glyph(char32_t codepoint, int pixelSize) {
    UiAtlas& atlas = UiAtlas::instance();
    if (cacheGeneration_ != atlas.generation()) {
        cache_.clear();
        cacheGeneration_ = atlas.generation();
    }
    // The size fills the low 16 bits and the character the bits above: 'A' (65) at size 16 gives
    // 65 * 65536 + 16 = 4259856.
    const std::uint64_t key = (static_cast<std::uint64_t>(codepoint) << 16) |
                              static_cast<std::uint64_t>(pixelSize & 0xffff);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    Glyph g;
    const int index = glyphIndex(codepoint);
    g.inFont = index != 0;
    const float scale = scaleFor(pixelSize);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, index, &advance, &bearing);
    g.advance = static_cast<float>(advance) * scale;
    stbtt_GetGlyphBitmapBox(&impl_->info, index, scale, scale, &g.x0, &g.y0, &g.x1, &g.y1);
    const int w = g.x1 - g.x0, h = g.y1 - g.y0;
    // A glyph without ink, such as a space, has an empty box: it keeps its advance and takes no
    // atlas room.
    if (w > 0 && h > 0) {
        std::vector<unsigned char> bitmap(static_cast<std::size_t>(w) *
                                          static_cast<std::size_t>(h));
        stbtt_MakeGlyphBitmap(&impl_->info, bitmap.data(), w, h, w, scale, scale, index);
        auto place = atlas.allocate(w, h);
        if (cacheGeneration_ != atlas.generation()) {
            // Making room moved or dropped every glyph drawn so far.
            cache_.clear();
            cacheGeneration_ = atlas.generation();
        }
        if (place) {
            g.place = *place;
            atlas.writeAlpha(g.place, bitmap.data(), w);
        } else {
            g.x1 = g.x0;  // too big to keep: draw nothing rather than garbage
            g.y1 = g.y0;
        }
    }
    // A glyph that found no room is cached too, so it is not rasterised again until the atlas
    // generation changes.
    cache_.emplace(key, g);
    return g;
}

}  // namespace ew::ui
