#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

/// The printable ASCII glyphs of one TrueType font baked into a single-channel
/// bitmap (stb_truetype), and the layout of text in it. Pixel units: y grows
/// downwards from the baseline.
class FontAtlas {
  public:
    /// The font the game ships with, from Debian's fonts-dejavu-core.
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// Bake `ttfPath` at `pixelHeight`; false (logged) if the file cannot be read or baked.
    bool load(const std::string& ttfPath = kDefaultFont, float pixelHeight = 48);
    bool loaded() const { return !pixels_.empty(); }

    int width() const { return width_; }
    int height() const { return height_; }
    /// Coverage, 0–255, rows from the top.
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    float pixelHeight() const { return pixelHeight_; }

    /// One glyph's rectangle (pixels, relative to the pen) and atlas coordinates.
    struct Quad {
        float x0, y0, x1, y1;
        float s0, t0, s1, t1;
    };
    /// The quad of `c` at pen position `x` (baseline y = 0); moves `x` on. False
    /// for characters the atlas has not (they take no room).
    bool glyph(char c, float& x, Quad& q) const;
    /// Width of `line` in pixels.
    float lineWidth(std::string_view line) const;

  private:
    struct Baked {
        std::uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance;
    };
    std::array<Baked, 96> chars_{};
    std::vector<std::uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float pixelHeight_ = 0;
};

}  // namespace ew
