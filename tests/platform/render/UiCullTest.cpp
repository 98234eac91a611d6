#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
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
        UiCull cull;
        EXPECT_TRUE(cull.keepVisible(list)) << c.what;
        const auto& indices = cull.indices();
        const auto& runs = cull.runs();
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
    UiCull cull;
    const auto& indices = cull.indices();
    const auto& runs = cull.runs();
    ASSERT_TRUE(cull.keepVisible(list));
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
    EXPECT_FALSE(cull.keepVisible(broken));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].command.indexCount, 6u);
    EXPECT_EQ(runs[1].command.indexCount, 3u);
    EXPECT_TRUE(cull.keepVisible(list));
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
        UiCull cull;
        ASSERT_TRUE(cull.keepVisible(list));
        const auto& indices = cull.indices();
        const auto& runs = cull.runs();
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

// --- big sprites looked at in cells ---

/// A 256×256 atlas: a disc (white inside, a grey rim, transparent outside) in its top left
/// quarter, a ring (transparent inside and out) in its top right one; row 255 is opaque grey
/// all along.
Image discsAtlas() {
    Image image(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            const float cx = x < 128 ? 63.5f : 191.5f, dx = static_cast<float>(x) - cx,
                        dy = static_cast<float>(y) - 63.5f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const bool disc = x < 128;
            std::uint8_t alpha = 0, grey = 255;
            if (y == 255) {
                alpha = 255, grey = 90;
            } else if (r < 52 && (disc || r > 36)) {
                alpha = 255;  // opaque white
            } else if (r < 60 && (disc || r > 28)) {
                alpha = 140, grey = 200;  // the rim
            }
            p[0] = p[1] = p[2] = grey;
            p[3] = alpha;
        }
    }
    return image;
}

/// A quad from (x0, y0) to (x1, y1) over uvs (u0, v0)–(u1, v1), of one colour, in the order
/// the UI's vertex builder makes them (two triangles sharing the diagonal).
void addSprite(UiDrawList& list, const Image* image, float x0, float y0, float x1, float y1,
               float u0, float v0, float u1, float v1, Color32 colour = Color32(255, 255, 255, 255)) {
    const auto base = static_cast<std::uint32_t>(list.vertices.size());
    list.vertices.push_back({{x0, y0}, {u0, v0}, colour});
    list.vertices.push_back({{x1, y0}, {u1, v0}, colour});
    list.vertices.push_back({{x1, y1}, {u1, v1}, colour});
    list.vertices.push_back({{x0, y1}, {u0, v1}, colour});
    const auto first = static_cast<std::uint32_t>(list.indices.size());
    list.indices.insert(list.indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    list.commands.push_back({image, first, 6});
}

bool inside(const UiVertex& a, const UiVertex& b, const UiVertex& c, Vec2 p, Vec2& uv) {
    const auto cross = [](Vec2 o, Vec2 s, Vec2 t) {
        return (s.x - o.x) * (t.y - o.y) - (s.y - o.y) * (t.x - o.x);
    };
    const float area = cross(a.position, b.position, c.position);
    if (area == 0) return false;
    const float wa = cross(b.position, c.position, p) / area,
                wb = cross(c.position, a.position, p) / area, wc = 1 - wa - wb;
    // A centre on an edge the pieces share counts for both (the rasteriser gives it to one).
    constexpr float kOnEdge = -1e-5f;
    if (wa < kOnEdge || wb < kOnEdge || wc < kOnEdge) return false;
    uv = a.uv * wa + b.uv * wb + c.uv * wc;
    return true;
}

/// Whether linear filtering at `uv` reaches any texel that is not fully transparent, and
/// whether every texel it reaches is opaque white.
void footprint(const Image& image, Vec2 uv, bool& shows, bool& white) {
    shows = false;
    white = true;
    const int x = static_cast<int>(std::floor(uv.x * 256 - 0.5f)),
              y = static_cast<int>(std::floor(uv.y * 256 - 0.5f));
    for (int ty = y; ty <= y + 1; ++ty) {
        for (int tx = x; tx <= x + 1; ++tx) {
            const std::uint8_t* t = image.pixel(std::clamp(tx, 0, 255), std::clamp(ty, 0, 255));
            shows |= t[3] != 0;
            white &= t[0] == 255 && t[1] == 255 && t[2] == 255 && t[3] == 255;
        }
    }
}

TEST(UiCull, BigSpritesDrawEveryPixelOnceAndPlainOnlyOverWhite) {
    const Image atlas = discsAtlas();
    const struct {
        std::string what;
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;  // in texels
    } cases[] = {
        {"the disc, larger than its texels", 10, 20, 210, 220, 0, 0, 128, 128},
        {"the disc, smaller, at fractional pixels", 3.25f, 7.5f, 60.75f, 68.0f, 0, 0, 128, 128},
        {"the disc, stretched", 0, 0, 300, 90, 0, 0, 128, 128},
        {"the ring", 100, 100, 260, 260, 128, 0, 256, 128},
        {"the ring, mirrored in u and v", 100, 100, 260, 260, 256, 128, 128, 0},
        {"both, and the grey row below", 0, 0, 400, 400, 0, 0, 256, 256},
    };
    for (const auto& c : cases) {
        UiDrawList list;
        addSprite(list, &atlas, c.x0, c.y0, c.x1, c.y1, c.u0 / 256, c.v0 / 256, c.u1 / 256,
                  c.v1 / 256);
        UiCull cull;
        ASSERT_TRUE(cull.keepVisible(list)) << c.what;
        const auto& vertices = cull.vertices();
        const auto& indices = cull.indices();
        EXPECT_GT(vertices.size(), list.vertices.size()) << c.what << ": split";
        EXPECT_LE(cull.runs().size(), 2u) << c.what << ": one run of each kind at most";
        // The pieces (four vertices each, after the list's own) lie inside the quad and
        // never overlap, so no pixel is blended twice.
        std::vector<std::array<float, 4>> pieces;
        for (std::size_t v = list.vertices.size(); v + 3 < vertices.size(); v += 4) {
            const Vec2 lo = vertices[v].position, hi = vertices[v + 2].position;
            pieces.push_back({lo.x, lo.y, hi.x, hi.y});
            EXPECT_TRUE(lo.x >= c.x0 && lo.y >= c.y0 && hi.x <= c.x1 && hi.y <= c.y1) << c.what;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                const auto& a = pieces[i];
                const auto& b = pieces[j];
                const bool overlap = a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
                EXPECT_FALSE(overlap) << c.what << ": pieces " << i << " and " << j;
            }
        }
        // Every pixel centre that can show is drawn; plain only where the texture would
        // multiply by one; with the whole quad's uvs.
        for (float y = std::floor(c.y0) + 0.5f; y < c.y1; y += 1) {
            for (float x = std::floor(c.x0) + 0.5f; x < c.x1; x += 1) {
                if (x < c.x0 || y < c.y0) continue;
                const Vec2 p(x, y);
                const Vec2 expected((c.u0 + (c.u1 - c.u0) * (x - c.x0) / (c.x1 - c.x0)) / 256,
                                    (c.v0 + (c.v1 - c.v0) * (y - c.y0) / (c.y1 - c.y0)) / 256);
                bool shows = false, white = false;
                footprint(atlas, expected, shows, white);
                int covered = 0;
                for (const UiRun& run : cull.runs()) {
                    const UiDrawCommand& cmd = run.command;
                    for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount;
                         i += 3) {
                        Vec2 uv;
                        // Pieces share their edges: a centre on one counts for the first.
                        if (!inside(vertices[indices[i]], vertices[indices[i + 1]],
                                    vertices[indices[i + 2]], p, uv))
                            continue;
                        ++covered;
                        EXPECT_NEAR(uv.x, expected.x, 1e-5f) << c.what << " at " << x << "," << y;
                        EXPECT_NEAR(uv.y, expected.y, 1e-5f) << c.what << " at " << x << "," << y;
                        if (run.plain) {
                            EXPECT_TRUE(white) << c.what << ": plain over mixed texels at " << x
                                               << "," << y;
                        }
                    }
                }
                if (shows) {
                    ASSERT_GE(covered, 1) << c.what << ": a pixel that shows left out at " << x
                                          << "," << y;
                }
            }
        }
    }
}

TEST(UiCull, DrawsWholeWhatIsNoSpriteOrAllOfOneKind) {
    Image atlas = discsAtlas();
    const Color32 kWhite(255, 255, 255, 255);
    enum Shown { Dropped, Textured, Plain };
    const struct {
        std::string what;
        std::vector<UiVertex> corners;  // in the builder's order
        Shown shown;
    } cases[] = {
        {"too small to be worth it", {{{0, 0}, {0, 0}, kWhite}, {{40, 0}, {0.5f, 0}, kWhite},
                                      {{40, 40}, {0.5f, 0.5f}, kWhite}, {{0, 40}, {0, 0.5f}, kWhite}},
         Textured},
        {"corners of two colours", {{{0, 0}, {0, 0}, kWhite}, {{200, 0}, {0.5f, 0}, kWhite},
                                    {{200, 200}, {0.5f, 0.5f}, kWhite},
                                    {{0, 200}, {0, 0.5f}, Color32(255, 0, 0, 255)}},
         Textured},
        {"not axis-aligned", {{{0, 0}, {0, 0}, kWhite}, {{200, 10}, {0.5f, 0}, kWhite},
                              {{200, 200}, {0.5f, 0.5f}, kWhite}, {{0, 200}, {0, 0.5f}, kWhite}},
         Textured},
        {"uvs turned a quarter", {{{0, 0}, {0, 0}, kWhite}, {{200, 0}, {0, 0.5f}, kWhite},
                                  {{200, 200}, {0.5f, 0.5f}, kWhite}, {{0, 200}, {0.5f, 0}, kWhite}},
         Textured},
        {"the disc's white middle, large", {{{0, 0}, {0.2f, 0.2f}, kWhite}, {{200, 0}, {0.3f, 0.2f}, kWhite},
                                            {{200, 200}, {0.3f, 0.3f}, kWhite},
                                            {{0, 200}, {0.2f, 0.3f}, kWhite}},
         Plain},
        {"the ring's empty middle, large", {{{0, 0}, {0.72f, 0.2f}, kWhite},
                                            {{200, 0}, {0.78f, 0.2f}, kWhite},
                                            {{200, 200}, {0.78f, 0.28f}, kWhite},
                                            {{0, 200}, {0.72f, 0.28f}, kWhite}},
         Dropped},
    };
    for (const auto& c : cases) {
        UiDrawList list;
        list.vertices = c.corners;
        list.indices = {0, 1, 2, 2, 3, 0};
        list.commands.push_back({&atlas, 0, 6});
        UiCull cull;
        ASSERT_TRUE(cull.keepVisible(list)) << c.what;
        EXPECT_EQ(cull.vertices().size(), 4u) << c.what << ": nothing added";
        if (c.shown == Dropped) {
            EXPECT_TRUE(cull.indices().empty()) << c.what;
            continue;
        }
        EXPECT_EQ(cull.indices(), list.indices) << c.what;
        ASSERT_EQ(cull.runs().size(), 1u) << c.what;
        EXPECT_EQ(cull.runs()[0].plain, c.shown == Plain) << c.what;
    }

    // Two triangles on one side of the square (they overlap): not a sprite, drawn as they are.
    UiDrawList overlapping;
    addSprite(overlapping, &atlas, 0, 0, 200, 200, 0, 0, 0.5f, 0.5f);
    overlapping.indices = {0, 1, 2, 0, 1, 3};
    UiCull cull;
    ASSERT_TRUE(cull.keepVisible(overlapping));
    EXPECT_EQ(cull.vertices().size(), 4u);
    EXPECT_EQ(cull.indices(), overlapping.indices);

    // What is remembered of an image goes with its version.
    UiDrawList disc;
    addSprite(disc, &atlas, 0, 0, 200, 200, 0, 0, 0.5f, 0.5f);
    ASSERT_TRUE(cull.keepVisible(disc, false));
    EXPECT_EQ(cull.indices(), disc.indices) << "not asked to split: drawn whole";
    ASSERT_TRUE(cull.keepVisible(disc));
    EXPECT_GT(cull.vertices().size(), 4u);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) atlas.pixel(x, y)[3] = 0;
    ++atlas.version;
    ASSERT_TRUE(cull.keepVisible(disc));
    EXPECT_TRUE(cull.indices().empty()) << "the disc was rubbed out";
}

TEST(UiCull, UvsFarOutOrNotNumbersDrawNothingOutOfRange) {
    const Image atlas = discsAtlas();
    const float nan = std::numeric_limits<float>::quiet_NaN(),
                inf = std::numeric_limits<float>::infinity();
    for (const auto& [u0, u1] : {std::pair{-1e30f, 1e30f}, std::pair{nan, 0.5f},
                                 std::pair{0.0f, inf}, std::pair{-inf, nan}}) {
        UiDrawList list;
        addSprite(list, &atlas, 0, 0, 200, 200, u0, 0, u1, 0.5f);
        addSprite(list, &atlas, 10, 10, 20, 20, u0, u1, u1, u0);  // small: triangle by triangle
        UiCull cull;
        EXPECT_TRUE(cull.keepVisible(list));
        for (std::uint32_t i : cull.indices()) EXPECT_LT(i, cull.vertices().size());
    }
}

}  // namespace
}  // namespace ew
