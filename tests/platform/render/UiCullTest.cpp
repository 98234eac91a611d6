#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/UiCull.h"

namespace ew {
namespace {

/// A 16×16 image, transparent but for one opaque texel at (ox, oy) (none if negative).
Image picture(int ox, int oy) {
    Image image(16, 16);
    for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = i % 4 == 3 ? 0 : 255;
    if (ox >= 0) image.rgba[static_cast<std::size_t>(oy * 16 + ox) * 4 + 3] = 255;
    return image;
}

/// The same, opaque white but for one grey texel at (gx, gy) (none if negative).
Image whitePicture(int gx, int gy) {
    Image image(16, 16);
    std::fill(image.rgba.begin(), image.rgba.end(), std::uint8_t{255});
    if (gx >= 0) image.rgba[static_cast<std::size_t>(gy * 16 + gx) * 4] = 128;
    return image;
}

/// One quad `side` pixels square over uv texels [u0, u1) × [v0, v1) of a 16-texel image,
/// in a command of its own unless `join`.
void addQuad(UiDrawList& list, const Image* texture, float u0, float v0, float u1, float v1,
             std::uint8_t alpha, float side = 100, bool join = false) {
    const auto base = static_cast<std::uint32_t>(list.vertices.size());
    const Color32 c(255, 255, 255, alpha);
    list.vertices.push_back({{0, 0}, {u0 / 16, v0 / 16}, c});
    list.vertices.push_back({{side, 0}, {u1 / 16, v0 / 16}, c});
    list.vertices.push_back({{side, side}, {u1 / 16, v1 / 16}, c});
    list.vertices.push_back({{0, side}, {u0 / 16, v1 / 16}, c});
    const auto first = static_cast<std::uint32_t>(list.indices.size());
    list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    if (join) {
        list.commands.back().indexCount += 6;
    } else {
        list.commands.push_back({texture, first, 6});
    }
}

TEST(UiCull, LeavesOutOnlyTrianglesThatCannotChangeAPixel) {
    // The quad samples texels 4..7 × 4..7; linear filtering reaches one texel further.
    enum Shown { Dropped, Textured, Plain };
    const struct {
        std::string what;
        bool white;            // the image opaque white, else transparent
        int markX, markY;      // its one grey (white image) or opaque (transparent one) texel
        bool textured;
        std::uint8_t alpha;  // the corners'
        float side;
        Shown shown;
    } cases[] = {
        {"untextured, fully transparent (a panel faded out)", false, -1, 0, false, 0, 100, Dropped},
        {"untextured, faded in a little", false, -1, 0, false, 1, 100, Plain},
        {"untextured but small: not worth a call of its own", false, -1, 0, false, 255, 40, Textured},
        {"over transparent texels only", false, -1, 0, true, 255, 100, Dropped},
        {"an opaque texel inside", false, 5, 6, true, 255, 100, Textured},
        {"an opaque texel a filter's reach outside", false, 3, 8, true, 255, 100, Textured},
        {"an opaque texel well outside", false, 11, 12, true, 255, 100, Dropped},
        {"an opaque texel inside, but the corners transparent", false, 5, 6, true, 0, 100, Dropped},
        {"over opaque white texels only", true, -1, 0, true, 255, 100, Plain},
        {"a grey texel a filter's reach outside", true, 8, 3, true, 255, 100, Textured},
        {"a grey texel well outside", true, 12, 11, true, 255, 100, Plain},
    };
    for (const auto& c : cases) {
        const Image image = c.white ? whitePicture(c.markX, c.markY) : picture(c.markX, c.markY);
        UiDrawList list;
        addQuad(list, c.textured ? &image : nullptr, 4, 4, 8, 8, c.alpha, c.side);
        std::vector<std::uint32_t> indices;
        std::vector<UiRun> runs;
        EXPECT_TRUE(KeepVisibleUiTriangles(list, indices, runs)) << c.what;
        EXPECT_EQ(indices.size(), c.shown != Dropped ? 6u : 0u) << c.what;
        ASSERT_EQ(runs.size(), c.shown != Dropped ? 1u : 0u) << c.what;
        if (c.shown != Dropped) {
            EXPECT_EQ(runs[0].plain, c.shown == Plain) << c.what;
        }
    }
}

TEST(UiCull, KeepsTheRunsInOrderAndSkipsWhatPointsPastTheEnd) {
    const Image ink = picture(5, 5), blank = picture(-1, 0);
    UiDrawList list;
    addQuad(list, &ink, 4, 4, 8, 8, 255);
    addQuad(list, &blank, 4, 4, 8, 8, 255);  // nothing shows: the run goes
    addQuad(list, nullptr, 0, 0, 1, 1, 200);
    list.commands[2].clipW = list.commands[2].clipH = 10;
    std::vector<std::uint32_t> indices;
    std::vector<UiRun> runs;
    ASSERT_TRUE(KeepVisibleUiTriangles(list, indices, runs));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].command.texture, &ink);
    EXPECT_EQ(runs[1].command.texture, nullptr);
    EXPECT_EQ(runs[1].command.firstIndex, 6u);
    EXPECT_EQ(runs[1].command.clipW, 10);
    EXPECT_EQ(std::vector<std::uint32_t>(indices.begin() + 6, indices.end()),
              std::vector<std::uint32_t>(list.indices.begin() + 12, list.indices.end()));

    // A run past the end of the indices, a triangle past the end of the vertices: both
    // left out (reported), the rest still drawn; the next frame's lists are fresh.
    UiDrawList broken = list;
    broken.commands.push_back({nullptr, 15, 6});
    broken.indices[13] = 99;
    EXPECT_FALSE(KeepVisibleUiTriangles(broken, indices, runs));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].command.indexCount, 6u);
    EXPECT_EQ(runs[1].command.indexCount, 3u);
    EXPECT_TRUE(KeepVisibleUiTriangles(list, indices, runs));
    EXPECT_EQ(indices.size(), 12u);
}

TEST(UiCull, SplitsACommandWherePlainTrianglesBeginAndEnd) {
    const Image atlas = whitePicture(0, 0);  // white but for a grey corner texel
    for (const float middle : {100.0f, 40.0f}) {
        UiDrawList list;
        addQuad(list, &atlas, 0, 0, 4, 4, 255);                    // samples the grey texel
        addQuad(list, &atlas, 8, 8, 12, 12, 255, middle, true);    // white only
        addQuad(list, &atlas, 0, 0, 2, 2, 255, 100, true);         // grey again
        addQuad(list, &atlas, 8, 8, 12, 12, 255, 30, true);        // white, small, last
        std::vector<std::uint32_t> indices;
        std::vector<UiRun> runs;
        ASSERT_TRUE(KeepVisibleUiTriangles(list, indices, runs));
        EXPECT_EQ(indices, list.indices) << "every triangle, in order";
        if (middle == 100) {
            ASSERT_EQ(runs.size(), 3u);
            EXPECT_FALSE(runs[0].plain);
            EXPECT_TRUE(runs[1].plain);
            EXPECT_FALSE(runs[2].plain);
            EXPECT_EQ(runs[1].command.firstIndex, 6u);
            EXPECT_EQ(runs[1].command.indexCount, 6u);
            EXPECT_EQ(runs[2].command.indexCount, 12u);
        } else {
            ASSERT_EQ(runs.size(), 1u) << "small plain runs stay in the textured one";
            EXPECT_EQ(runs[0].command.indexCount, 24u);
        }
    }
}

}  // namespace
}  // namespace ew
