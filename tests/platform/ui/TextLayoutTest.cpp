/*
 * Lays out short texts and checks the resulting glyph quads, line widths and preferred size. Most
 * tests fill a TextSettings through settings(), pass it to TextLayout::layout with a result to
 * fill, and measure that result with bounds() and lineCount(). The last test goes through a Text
 * component instead, which derives its layout from its own fields and rectangle. Coordinates have
 * y pointing up, so a later line has smaller y values. The expected glyph counts leave out spaces
 * and newlines, which produce no quads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "UiFixture.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"

namespace ew::test {
namespace {

using ui::TextAnchor;
using ui::TextLayout;
using ui::TextLayoutResult;
using ui::TextSettings;

// Fields not set here keep their defaults, with which text wraps at the rectangle's width. The
// font pointer is stored unchecked; TheGamesFontsAreThere is the test that reports a missing font.
TextSettings settings(ui::Rect rect, TextAnchor alignment = TextAnchor::UpperLeft) {
    TextSettings s;
    s.font = ui::Font::get(ui::FontStyle::Normal);
    s.fontSize = 24;
    s.alignment = alignment;
    s.rect = rect;
    return s;
}

// Grows a box around the glyph quads, starting from an inside-out one so that the first quad sets
// both corners. A result without glyphs leaves it inside out, so call this for visible text.
ui::Rect bounds(const TextLayoutResult& r) {
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const ui::GlyphQuad& g : r.glyphs) {
        lo = Vec2::Min(lo, g.min);
        hi = Vec2::Max(hi, g.max);
    }
    return ui::Rect::MinMax(lo, hi);
}

int lineCount(const TextLayoutResult& r) {
    return static_cast<int>(r.lineWidths.size());
}

TEST(TextLayout, TheGamesFontsAreThere) {
    ASSERT_NE(ui::Font::get(ui::FontStyle::Normal), nullptr)
        << "fonts-dejavu-core must be installed";
    ASSERT_NE(ui::Font::get(ui::FontStyle::Bold), nullptr);
}

TEST(TextLayout, WrapsAtSpacesWithinTheWidth) {
    const std::string sentence = "The dragon spreads its wings over the valley at dusk";
    TextLayoutResult r;
    TextLayout::layout(sentence, settings({0, 0, 200, 300}), r);
    ASSERT_GT(lineCount(r), 2);
    for (float w : r.lineWidths) EXPECT_LE(w, 200.0f);
    // The sentence has 52 characters, 9 of them spaces, which leaves 43 quads.
    EXPECT_EQ(r.glyphs.size(), 43u) << "every letter once, no spaces";
    // The quads are the drawn boxes, not the measured widths, so they get half a unit of leeway.
    EXPECT_LE(bounds(r).xMax(), 200.5f);

    auto overflow = settings({0, 0, 200, 300});
    overflow.horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    // The same result object is filled again: the single line expected below also shows that
    // layout replaces the old lines instead of adding to them.
    TextLayout::layout(sentence, overflow, r);
    EXPECT_EQ(lineCount(r), 1);
    EXPECT_GT(r.lineWidths[0], 200.0f);
}

TEST(TextLayout, EachLayoutIsTheSameWhateverWasLaidOutBefore) {
    // Layouts share their working lists; a short text after a long one, or after one of
    // more lines, must come out as it did the first time.
    const std::string texts[] = {"Health 200 / 200",
                                 "The dragon spreads its wings\nover the valley at dusk\nand sleeps",
                                 "", "Level 12", "Experience 99 / 148 \u0416"};
    const auto s = settings({0, 0, 200, 300}, TextAnchor::MiddleCenter);
    std::vector<TextLayoutResult> first;
    for (const std::string& t : texts) {
        first.emplace_back();
        TextLayout::layout(t, s, first.back());
    }
    for (int round = 0; round < 2; ++round) {
        // Runs from the last text to the first, so each text now mostly follows a different one
        // than in the first pass: "Level 12" came after the empty text and now comes after
        // "Experience". The decrement inside the condition lets the unsigned index reach 0 without
        // wrapping round in the body.
        for (std::size_t i = std::size(texts); i-- > 0;) {
            TextLayoutResult again;
            TextLayout::layout(texts[i], s, again);
            // Must be an ASSERT, since the loop below uses one index for both glyph lists.
            ASSERT_EQ(again.glyphs.size(), first[i].glyphs.size()) << texts[i];
            EXPECT_EQ(again.lineWidths, first[i].lineWidths) << texts[i];
            EXPECT_EQ(again.preferredSize, first[i].preferredSize) << texts[i];
            for (std::size_t g = 0; g < again.glyphs.size(); ++g) {
                EXPECT_EQ(again.glyphs[g].min, first[i].glyphs[g].min) << texts[i];
                EXPECT_EQ(again.glyphs[g].uvMax, first[i].glyphs[g].uvMax) << texts[i];
            }
        }
    }
}

TEST(TextLayout, BreaksWordsWiderThanALineAndKeepsNewlines) {
    TextLayoutResult r;
    TextLayout::layout("Feuerdrachenschwingen", settings({0, 0, 80, 300}), r);
    EXPECT_GT(lineCount(r), 2);
    // All 21 letters are still there: breaking inside the word neither drops a letter nor adds a
    // hyphen.
    EXPECT_EQ(r.glyphs.size(), 21u);
    for (float w : r.lineWidths) EXPECT_LE(w, 80.0f);

    TextLayout::layout("Fly\nLand", settings({0, 0, 500, 300}), r);
    ASSERT_EQ(lineCount(r), 2);
    EXPECT_EQ(r.glyphs.size(), 7u);
}

TEST(TextLayout, NineAnchorsPlaceTheBlock) {
    const ui::Rect box{0, 0, 300, 120};
    TextLayoutResult upperLeft;
    TextLayout::layout("Ember", settings(box, TextAnchor::UpperLeft), upperLeft);
    const ui::Rect ul = bounds(upperLeft);
    for (int a = 0; a < 9; ++a) {
        TextLayoutResult r;
        TextLayout::layout("Ember", settings(box, static_cast<TextAnchor>(a)), r);
        const ui::Rect b = bounds(r);
        // The anchors are numbered row by row from the upper left, so 5 gives row 1 and column 2,
        // the middle of the right edge.
        const int row = a / 3, column = a % 3;
        SCOPED_TRACE(EnumNames<TextAnchor>::names[a]);
        EXPECT_NEAR(b.width, ul.width, 0.01f);
        switch (column) {
            case 0:
                // Letters need not touch the ends of their line box, hence the few units of
                // tolerance in each column.
                EXPECT_NEAR(b.xMin(), box.xMin(), 3);
                break;
            case 1:
                EXPECT_NEAR(b.center().x, box.center().x, 3);
                break;
            case 2:
                EXPECT_NEAR(b.xMax(), box.xMax(), 3);
                break;
        }
        // The line box is ascent plus descent tall; letters sit inside it.
        switch (row) {
            case 0:
                // Both sides measure from the same top edge, so this demands the very height that
                // the upper-left layout had.
                EXPECT_NEAR(box.yMax() - b.yMax(), box.yMax() - ul.yMax(), 0.01f);
                break;
            case 1:
                EXPECT_NEAR(b.center().y, box.center().y, 6);
                break;
            case 2:
                // "Ember" has no letter reaching below the baseline, so the space for descenders
                // stays free under it: 24 * 0.24 is 5.76 units, give or take 4.
                EXPECT_NEAR(b.yMin() - box.yMin(), 24 * 0.24f, 4);
                break;
        }
        EXPECT_GE(b.yMin(), box.yMin() - 0.5f);
        EXPECT_LE(b.yMax(), box.yMax() + 0.5f);
    }
}

TEST(TextLayout, CyrillicAndAccentedLettersAllHaveGlyphs) {
    const std::string text = "Привет, дракон! Größe, ça, señor, ação";
    const std::u32string points = TextLayout::decodeUtf8(text);
    // The count relies on accented letters being stored as single code points. Saving the literal
    // with separate combining marks would raise it above 38.
    ASSERT_EQ(points.size(), 38u);
    ui::Font* font = ui::Font::get(ui::FontStyle::Normal);
    ASSERT_NE(font, nullptr);
    // This includes the spaces, which the font must know even though they draw nothing.
    for (char32_t c : points) EXPECT_TRUE(font->has(c)) << "U+" << std::hex << static_cast<int>(c);
    TextLayoutResult r;
    TextLayout::layout(text, settings({0, 0, 1000, 100}), r);
    EXPECT_EQ(r.glyphs.size(), 33u) << "every character but the five spaces";
    for (const ui::GlyphQuad& g : r.glyphs) {
        EXPECT_GT(g.max.x, g.min.x);
        EXPECT_GT(g.uvMax.x, g.uvMin.x);
    }
}

TEST(TextLayout, BadUtf8ShowsReplacementCharacters) {
    // The literal is split because a hex escape takes in every hex digit that follows, and "b" is
    // one. The bad byte costs one replacement character and decoding goes on with the next byte.
    EXPECT_EQ(TextLayout::decodeUtf8("a\xff"
                                     "b"),
              (std::u32string{U'a', 0xFFFD, U'b'}));
    EXPECT_EQ(TextLayout::decodeUtf8("\xc3"), (std::u32string{0xFFFD})) << "cut off";
    // Each of the two bytes is replaced by itself, not the pair as a whole.
    EXPECT_EQ(TextLayout::decodeUtf8("\xc0\xaf"), (std::u32string{0xFFFD, 0xFFFD})) << "overlong";
    // A valid three-byte sequence for contrast: 0x2000 + 0x80 + 0x2C gives 0x20AC.
    EXPECT_EQ(TextLayout::decodeUtf8("\xe2\x82\xac"), (std::u32string{0x20AC}));
}

TEST(TextLayout, LineSpacingAndTruncation) {
    TextLayoutResult single, doubled;
    auto s = settings({0, 0, 500, 300});
    TextLayout::layout("A\nA", s, single);
    s.lineSpacing = 2;
    TextLayout::layout("A\nA", s, doubled);
    ASSERT_EQ(single.glyphs.size(), 2u);
    ASSERT_EQ(doubled.glyphs.size(), 2u);
    // The same letter stands on both lines, so its offset within the line cancels out and the
    // difference is the line distance. With y up, the first line minus the second is positive.
    const float gap1 = single.glyphs[0].min.y - single.glyphs[1].min.y;
    const float gap2 = doubled.glyphs[0].min.y - doubled.glyphs[1].min.y;
    EXPECT_NEAR(gap2, 2 * gap1, 1.01f);

    auto t = settings({0, 0, 500, 60});
    t.verticalOverflow = ui::VerticalWrapMode::Truncate;
    TextLayout::layout("one\ntwo\nthree\nfour", t, single);
    EXPECT_EQ(lineCount(single), 2) << "two lines fit in 60 units, three do not";
    EXPECT_GT(single.preferredSize.y, 60) << "the preferred size counts every line";
}

TEST(TextLayout, ATextStaysTheSameSizeOnSharperScreens) {
    // At 1.5 pixels per unit the glyphs are drawn larger but laid out in the same units.
    auto s = settings({0, 0, 500, 100});
    TextLayoutResult at1, at15;
    TextLayout::layout("Wings of fire", s, at1);
    s.pixelsPerUnit = 1.5f;
    TextLayout::layout("Wings of fire", s, at15);
    // The widths may differ by up to one unit, since glyphs drawn at another size need not measure
    // exactly the same.
    EXPECT_NEAR(at15.lineWidths[0], at1.lineWidths[0], 1.0f);
}

TEST(TextLayout, ATextComponentLaysOutInItsRectangleAndFollowsChanges) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* o = f.makeBox("Label", canvas, {0, 0}, {150, 40}, false);
    auto* text = o->AddComponent<ui::Text>();
    text->text = "Level 10";
    text->alignment = TextAnchor::MiddleCenter;
    // No frame is run in this test: currentLayout has to notice the changed fields when it is
    // asked.
    EXPECT_EQ(text->currentLayout().glyphs.size(), 7u);
    EXPECT_NEAR(bounds(text->currentLayout()).center().x, 0, 3) << "centred on the pivot";
    text->text = "Level 10 reached";
    EXPECT_EQ(lineCount(text->currentLayout()), 2) << "wraps in 150 units";
    text->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
    EXPECT_EQ(lineCount(text->currentLayout()), 1);
    EXPECT_GT(text->preferredSize().x, 150);
}

}  // namespace
}  // namespace ew::test
