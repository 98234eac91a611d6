#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Reflection.h"
#include "platform/math/Vec2.h"
#include "platform/ui/Font.h"
#include "platform/ui/Rect.h"

namespace ew::ui {

/// Where a text block sits in its rectangle: vertically upper, middle or
/// lower, and each line left, centre or right.
enum class TextAnchor : std::uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// What happens to a line wider than the rectangle.
enum class HorizontalWrapMode : std::uint8_t { Wrap, Overflow };
/// What happens to lines below the rectangle.
enum class VerticalWrapMode : std::uint8_t { Truncate, Overflow };

/// How to lay out a text.
struct TextSettings {
    Font* font = nullptr;
    /// Em size in canvas units.
    float fontSize = 24;
    /// Pixels per canvas unit (the canvas scale factor): glyphs are drawn at
    /// fontSize × this many pixels so that they stay sharp.
    float pixelsPerUnit = 1;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    /// Line height as a multiple of the font's.
    float lineSpacing = 1;
    /// The rectangle to fill, in canvas units with y up.
    Rect rect;
};

/// One drawn glyph: its box in canvas units (y up) and its atlas uvs (y down:
/// uvMin is the top left).
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
    int line = 0;
};

/// The result of laying out a text.
struct TextLayoutResult {
    std::vector<GlyphQuad> glyphs;
    /// The width of each line shown (without trailing spaces), canvas units.
    std::vector<float> lineWidths;
    /// The size of the whole block as laid out (before truncation: all lines).
    Vec2 preferredSize;
    /// The atlas generation the uvs belong to.
    std::uint64_t atlasGeneration = 0;
};

/// Lays out UTF-8 text: line breaks at "\n", word wrapping at spaces (a word
/// wider than the line is broken between letters), kerning, alignment, line
/// spacing and truncation. Invalid UTF-8 shows as U+FFFD.
class TextLayout {
  public:
    static void layout(std::string_view utf8, const TextSettings& settings, TextLayoutResult& out);
    /// The code points of a UTF-8 string.
    static std::u32string decodeUtf8(std::string_view utf8);
    /// The same into `out` (its storage is reused).
    static void decodeUtf8(std::string_view utf8, std::u32string& out);
};

}  // namespace ew::ui

namespace ew {
template <>
struct EnumNames<ui::TextAnchor> {
    static constexpr std::string_view names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                 "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                 "LowerLeft",  "LowerCenter",  "LowerRight"};
};
template <>
struct EnumNames<ui::HorizontalWrapMode> {
    static constexpr std::string_view names[] = {"Wrap", "Overflow"};
};
template <>
struct EnumNames<ui::VerticalWrapMode> {
    static constexpr std::string_view names[] = {"Truncate", "Overflow"};
};
}  // namespace ew
