/*
 * Turns UTF-8 text into positioned glyph quads and the size the text needs. layout() decodes the
 * text, then layoutOnce() fetches the glyphs at a whole pixel size, breaks the text into lines,
 * measures them, and places the quads by alignment in the rectangle. Measures are in canvas units,
 * y upward, while glyph boxes come in pixels. The quads hold atlas coordinates, so a result is
 * good for the atlas generation stored with it, and layout() runs a second pass if the first one
 * changed that generation.
 */
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ew::ui {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x00A0 || c == 0x3000;
}

struct Line {
    std::size_t begin = 0, end = 0;  // [begin, end) of the code points
};

/// The working lists of a layout, kept from one to the next (the UI lays out on the main thread
/// only), so that a text that changes every frame costs no allocation.
struct Scratch {
    std::u32string text;
    std::vector<Font::Glyph> glyphs;
    std::vector<float> advance, kern, x, widths;
    std::vector<Line> lines;
};

// One instance shared by all layouts. layout() decodes into its `text` and passes that to
// layoutOnce() by reference, so layoutOnce() may overwrite the other lists but not `text`.
Scratch& scratch() {
    static Scratch s;
    return s;
}

// Needs a font and a fontSize above zero, both checked by layout().
void layoutOnce(const std::u32string& text, const TextSettings& s, TextLayoutResult& out) {
    out.glyphs.clear();
    out.lineWidths.clear();
    out.preferredSize = {};
    Font& font = *s.font;
    UiAtlas& atlas = UiAtlas::instance();
    const int px = std::max(1, static_cast<int>(std::lround(s.fontSize * s.pixelsPerUnit)));
    // Taken from the rounded px, not from pixelsPerUnit, so that glyph measures scale back to
    // fontSize exactly: size 24 at 1.3 pixels per unit gives px 31 and k = 31/24.
    const float k = static_cast<float>(px) / s.fontSize;  // pixels per canvas unit of the glyphs
    const std::size_t n = text.size();

    Scratch& work = scratch();
    std::vector<Font::Glyph>& glyphs = work.glyphs;
    std::vector<float>& advance = work.advance;
    std::vector<float>& kern = work.kern;
    glyphs.assign(n, Font::Glyph{});
    advance.assign(n, 0);
    kern.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == U'\n') continue;
        glyphs[i] = font.glyph(text[i], px);
        advance[i] = glyphs[i].advance / k;
        // kern[i] is the gap adjustment between i - 1 and i, so the steps below skip it for the
        // first character of a line.
        if (i > 0 && text[i - 1] != U'\n') kern[i] = font.kerning(text[i - 1], text[i], px) / k;
    }

    // Break into lines: at "\n", and (when wrapping) before the word that would
    // cross the right edge, or inside a word that is wider than a whole line.
    const float maxWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap
                               ? s.rect.width + 1e-3f
                               : std::numeric_limits<float>::infinity();
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<Line>& lines = work.lines;
    lines.clear();
    // breakEnd is where the line would end, before the spaces, and breakStart where the next would
    // begin, after them. For "ab  cd" they are 2 and 4, and the spaces between belong to neither
    // line.
    std::size_t lineStart = 0, breakEnd = kNone, breakStart = kNone;
    float pen = 0;
    for (std::size_t i = 0; i <= n; ++i) {
        // Running to i == n closes the last line the same way as a "\n". Empty text therefore has
        // one empty line, and "a\n" has two lines.
        if (i == n || text[i] == U'\n') {
            lines.push_back({lineStart, i});
            lineStart = i + 1;
            pen = 0;
            breakEnd = breakStart = kNone;
            continue;
        }
        const char32_t c = text[i];
        const float step = advance[i] + (i > lineStart ? kern[i] : 0);
        if (isSpace(c)) {
            // Spaces may run past the edge without causing a break. Those at the start of a line
            // set no break point, which would leave an empty line behind.
            if (i > lineStart && !isSpace(text[i - 1])) breakEnd = i;
            pen += step;
            continue;
        }
        if (i > lineStart && isSpace(text[i - 1]) && breakEnd != kNone) breakStart = i;
        // The i > lineStart test gives each line at least one character, even in a rectangle
        // narrower than that character.
        if (pen + advance[i] > maxWidth && i > lineStart) {
            if (breakStart != kNone) {
                lines.push_back({lineStart, breakEnd});
                lineStart = breakStart;
                pen = 0;
                // The start of the word was measured on the old line, so its characters before i
                // are added up again for the new one.
                for (std::size_t j = lineStart; j < i; ++j)
                    pen += advance[j] + (j > lineStart ? kern[j] : 0);
            } else {
                lines.push_back({lineStart, i});
                lineStart = i;
                pen = 0;
            }
            breakEnd = breakStart = kNone;
        }
        pen += advance[i] + (i > lineStart ? kern[i] : 0);
    }

    // Pen positions and widths per line.
    std::vector<float>& x = work.x;
    std::vector<float>& widths = work.widths;
    x.assign(n, 0);
    widths.clear();
    for (const Line& l : lines) {
        float p = 0, w = 0;
        for (std::size_t j = l.begin; j < l.end; ++j) {
            if (j > l.begin) p += kern[j];
            x[j] = p;
            p += advance[j];
            // Trailing spaces move the pen but not the width, so centred and right-aligned lines
            // are placed by their last visible character.
            if (!isSpace(text[j])) w = p;
        }
        widths.push_back(w);
    }

    const float ascent = font.ascent(px) / k, descent = font.descent(px) / k;
    const float lineHeight = (ascent - descent + font.lineGap(px) / k) * s.lineSpacing;
    auto blockHeight = [&](std::size_t count) {
        // lineSpacing acts between lines and not on the first: with ascent - descent = 28 and
        // lineHeight = 30, three lines take 88.
        return count == 0 ? 0.0f : (ascent - descent) + static_cast<float>(count - 1) * lineHeight;
    };
    float widest = 0;
    for (float w : widths) widest = std::max(widest, w);
    // Set before truncation, so it reports the size of the whole text even when lines are dropped
    // below.
    out.preferredSize = {widest, blockHeight(lines.size())};

    std::size_t shown = lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        while (shown > 0 && blockHeight(shown) > s.rect.height + 1e-3f) --shown;
    }
    const float height = blockHeight(shown);
    // Relies on the anchors being numbered row by row from the top left: 5 gives row 1, column 2,
    // the middle right.
    const int row = static_cast<int>(s.alignment) / 3, column = static_cast<int>(s.alignment) % 3;
    float top = row == 0 ? s.rect.yMax()
                         : (row == 1 ? s.rect.center().y + height * 0.5f : s.rect.yMin() + height);
    // Whole pixels keep the glyphs as sharp as they were drawn.
    auto snap = [k](float v) { return std::round(v * k) / k; };

    for (std::size_t li = 0; li < shown; ++li) {
        const Line& l = lines[li];
        const float w = widths[li];
        const float left =
            snap(column == 0 ? s.rect.xMin()
                             : (column == 1 ? s.rect.center().x - w * 0.5f : s.rect.xMax() - w));
        const float baseline = snap(top - ascent - static_cast<float>(li) * lineHeight);
        out.lineWidths.push_back(w);
        for (std::size_t j = l.begin; j < l.end; ++j) {
            const Font::Glyph& g = glyphs[j];
            // Glyphs with nothing to draw, such as spaces, get no quad; their advance is already
            // in x.
            if (g.x1 <= g.x0 || g.y1 <= g.y0) continue;
            const float gx = left + snap(x[j]);
            GlyphQuad q;
            // Glyph boxes count y downward from the baseline and the canvas counts it upward, so
            // y1 gives the lower edge.
            q.min = {gx + static_cast<float>(g.x0) / k, baseline - static_cast<float>(g.y1) / k};
            q.max = {gx + static_cast<float>(g.x1) / k, baseline - static_cast<float>(g.y0) / k};
            q.uvMin = atlas.uv(static_cast<float>(g.place.x), static_cast<float>(g.place.y));
            q.uvMax = atlas.uv(static_cast<float>(g.place.x + g.place.w),
                               static_cast<float>(g.place.y + g.place.h));
            q.line = static_cast<int>(li);
            out.glyphs.push_back(q);
        }
    }
}

}  // namespace

void TextLayout::layout(std::string_view utf8, const TextSettings& settings,
                        TextLayoutResult& out) {
    out.glyphs.clear();
    out.lineWidths.clear();
    out.preferredSize = {};
    // Set before the early return too, so that a caller comparing generations, as Text does, can
    // keep the empty result.
    out.atlasGeneration = UiAtlas::instance().generation();
    if (!settings.font || settings.fontSize <= 0) return;
    std::u32string& text = scratch().text;
    decodeUtf8(utf8, text);
    // Drawing a glyph may rebuild the atlas and move the glyphs placed before
    // it; a second pass then finds them all in the new atlas.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint64_t before = UiAtlas::instance().generation();
        layoutOnce(text, settings, out);
        out.atlasGeneration = UiAtlas::instance().generation();
        // An unchanged generation means that no glyph moved during the pass, so its coordinates
        // all belong to the same atlas.
        if (out.atlasGeneration == before) break;
    }
}

std::u32string TextLayout::decodeUtf8(std::string_view s) {
    std::u32string out;
    decodeUtf8(s, out);
    return out;
}

// Bad input never stops the decoding early except at a cut-off end: a wrong byte becomes U+FFFD
// and reading resumes at the next byte, so the valid characters after it survive.
void TextLayout::decodeUtf8(std::string_view s, std::u32string& out) {
    out.clear();
    // Each byte yields at most one code point, so the byte count is enough room.
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        if ((b0 & 0xE0) == 0xC0) {
            cp = b0 & 0x1F;
            extra = 1;
        } else if ((b0 & 0xF0) == 0xE0) {
            cp = b0 & 0x0F;
            extra = 2;
        } else if ((b0 & 0xF8) == 0xF0) {
            cp = b0 & 0x07;
            extra = 3;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        if (i + static_cast<std::size_t>(extra) >= s.size()) {  // cut off at the end
            // One U+FFFD stands for the whole unfinished rest: "a" followed by E2 82 gives two
            // code points.
            out.push_back(kReplacement);
            break;
        }
        bool ok = true;
        for (int e = 1; e <= extra; ++e) {
            const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(e)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each following byte adds six bits: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not characters.
        static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        // kMin is the smallest value that needs that many extra bytes. C0 80 decodes to 0, below
        // 0x80, and is refused; its second byte is then read on its own and gives another U+FFFD.
        if (!ok || cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

}  // namespace ew::ui
