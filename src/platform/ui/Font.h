#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/ui/UiAtlas.h"

namespace ew::ui {

/// The UI's two faces: DejaVu Sans and DejaVu Sans Bold.
enum class FontStyle : std::uint8_t { Normal, Bold };

/// A TrueType font (stb_truetype) whose glyphs are drawn into the UI atlas on
/// demand, at whole pixel sizes (the em size). Glyphs cover every letter the
/// font has: Latin with accents, Cyrillic, Greek… A character the font lacks
/// shows as its empty-box glyph. Main thread only.
class Font {
  public:
    /// Where the game's fonts live (Debian's fonts-dejavu-core).
    static constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

    /// The game's font of that style, loaded on first use; nullptr when its file
    /// cannot be read (logged once).
    static Font* get(FontStyle style);
    /// A font from a TrueType file; nullptr (logged) when it cannot be read.
    static std::unique_ptr<Font> load(const std::string& path);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// A glyph at `pixelSize`: its advance and its bitmap's box relative to the
    /// pen on the baseline (pixels, y down as in the bitmap), and its atlas place.
    struct Glyph {
        float advance = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        PixelRect place;
        bool inFont = false;  // false: the font's empty box stands in
    };
    /// The glyph of `codepoint` at `pixelSize`, drawn into the atlas if needed.
    /// Drawing may rebuild the atlas (its generation changes): places read
    /// before then are stale.
    Glyph glyph(char32_t codepoint, int pixelSize);
    /// The extra advance between two characters (pixels; usually ≤ 0).
    float kerning(char32_t left, char32_t right, int pixelSize) const;
    /// True when the font has a glyph for the character.
    bool has(char32_t codepoint) const;

    /// Line metrics at `pixelSize`, in pixels: ascent above the baseline,
    /// descent below it (negative) and the gap between lines.
    float ascent(int pixelSize) const;
    float descent(int pixelSize) const;
    float lineGap(int pixelSize) const;

  private:
    Font() = default;
    float scaleFor(int pixelSize) const;
    int glyphIndex(char32_t codepoint) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<unsigned char> data_;
    std::unordered_map<std::uint64_t, Glyph> cache_;
    std::uint64_t cacheGeneration_ = 0;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
};

}  // namespace ew::ui

namespace ew {
template <>
struct EnumNames<ui::FontStyle> {
    static constexpr std::string_view names[] = {"Normal", "Bold"};
};
}  // namespace ew
