#include <gtest/gtest.h>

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

/// One quad in window pixels over uv texels [u0, u1) × [v0, v1) of a 16-texel image.
void addQuad(UiDrawList& list, const Image* texture, float u0, float v0, float u1, float v1,
             std::uint8_t alpha) {
    const auto base = static_cast<std::uint32_t>(list.vertices.size());
    const Color32 c(255, 255, 255, alpha);
    list.vertices.push_back({{0, 0}, {u0 / 16, v0 / 16}, c});
    list.vertices.push_back({{40, 0}, {u1 / 16, v0 / 16}, c});
    list.vertices.push_back({{40, 40}, {u1 / 16, v1 / 16}, c});
    list.vertices.push_back({{0, 40}, {u0 / 16, v1 / 16}, c});
    const auto first = static_cast<std::uint32_t>(list.indices.size());
    list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    list.commands.push_back({texture, first, 6});
}

TEST(UiCull, LeavesOutOnlyTrianglesThatCannotChangeAPixel) {
    // The quad samples texels 4..7 × 4..7; linear filtering reaches one texel further.
    const struct {
        std::string what;
        int opaqueX, opaqueY;  // the image's one opaque texel
        bool textured;
        std::uint8_t alpha;  // the corners'
        bool kept;
    } cases[] = {
        {"untextured, fully transparent (a panel faded out)", -1, 0, false, 0, false},
        {"untextured, faded in a little", -1, 0, false, 1, true},
        {"over transparent texels only", -1, 0, true, 255, false},
        {"an opaque texel inside", 5, 6, true, 255, true},
        {"an opaque texel a filter's reach outside", 3, 8, true, 255, true},
        {"an opaque texel well outside", 11, 12, true, 255, false},
        {"an opaque texel inside, but the corners transparent", 5, 6, true, 0, false},
    };
    for (const auto& c : cases) {
        const Image image = picture(c.opaqueX, c.opaqueY);
        UiDrawList list;
        addQuad(list, c.textured ? &image : nullptr, 4, 4, 8, 8, c.alpha);
        std::vector<std::uint32_t> indices;
        std::vector<UiDrawCommand> commands;
        EXPECT_TRUE(KeepVisibleUiTriangles(list, indices, commands)) << c.what;
        EXPECT_EQ(indices.size(), c.kept ? 6u : 0u) << c.what;
        EXPECT_EQ(commands.size(), c.kept ? 1u : 0u) << c.what;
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
    std::vector<UiDrawCommand> commands;
    ASSERT_TRUE(KeepVisibleUiTriangles(list, indices, commands));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].texture, &ink);
    EXPECT_EQ(commands[1].texture, nullptr);
    EXPECT_EQ(commands[1].firstIndex, 6u);
    EXPECT_EQ(commands[1].clipW, 10);
    EXPECT_EQ(std::vector<std::uint32_t>(indices.begin() + 6, indices.end()),
              std::vector<std::uint32_t>(list.indices.begin() + 12, list.indices.end()));

    // A run past the end of the indices, a triangle past the end of the vertices: both
    // left out (reported), the rest still drawn; the next frame's lists are fresh.
    UiDrawList broken = list;
    broken.commands.push_back({nullptr, 15, 6});
    broken.indices[13] = 99;
    EXPECT_FALSE(KeepVisibleUiTriangles(broken, indices, commands));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].indexCount, 6u);
    EXPECT_EQ(commands[1].indexCount, 3u);
    EXPECT_TRUE(KeepVisibleUiTriangles(list, indices, commands));
    EXPECT_EQ(indices.size(), 12u);
}

}  // namespace
}  // namespace ew
