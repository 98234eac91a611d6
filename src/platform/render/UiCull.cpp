/*
 * Filters a UI draw list down to the triangles that can change the screen and groups them into
 * plain and textured runs. keepVisible walks the commands in order: a pair of triangles forming a
 * large enough quad goes to split, which reads a cached grid of cell kinds from gridFor and
 * gathers pieces, while other triangles are judged by the box around their uvs. What is kept
 * passes through beginRun, which calls closeRun to settle the run before. Results and scratch
 * lists are members reused by each call, so what the accessors return holds only until the next
 * keepVisible.
 */
#include "platform/render/UiCull.h"

#include <algorithm>
#include <cmath>

namespace ew {

namespace {

// Alpha alone decides Transparent, while White needs all four channels at 255. A uniform opaque
// grey therefore counts as Mixed and keeps its texture.
enum class Texels { Transparent, White, Mixed };

/// `f` as a texel index in 0 … size − 1 (clamped in float first: uvs far out, or not numbers,
/// must not overflow the conversion).
int texelIndex(float f, int size) {
    // A NaN fails both comparisons below and gives 0; the cast is reached only by values between 0
    // and size − 1.
    const float top = static_cast<float>(size - 1);
    return f >= top ? size - 1 : f > 0 ? static_cast<int>(f) : 0;
}

/// How many cells of `kCellTexels` span `texels`: 1 … kMostCells.
int cellCount(float texels) {
    // 20 texels give 2.5, so 3 cells; 128 texels or more give 16. The upper limit is tested before
    // the cast so that a huge span cannot overflow it, and a NaN ends as 1.
    const float n = std::ceil(texels / kCellTexels);
    return n >= kMostCells ? kMostCells : n > 1 ? static_cast<int>(n) : 1;
}

/// What the texels that uvs within [uLo, uHi] × [vLo, vHi] can reach through linear filtering
/// (the two texels around each sample point, a texel more on each side for the rasteriser's
/// rounding) all are: fully transparent, opaque white, or anything else.
Texels texelsIn(const Image& image, float uLo, float uHi, float vLo, float vHi) {
    const auto range = [](float lo, float hi, int size, int& first, int& last) {
        const float s = static_cast<float>(size);
        // Texel centres lie at half positions, hence the − 0.5. With size 64 and uvs 0.25 … 0.5,
        // the floors are 15 and 31, so texels 14 … 33 are read: the + 2 is the right-hand filter
        // neighbour plus the spare texel.
        first = texelIndex(std::floor(lo * s - 0.5f) - 1, size);
        last = texelIndex(std::floor(hi * s - 0.5f) + 2, size);
    };
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    range(uLo, uHi, image.width, x0, x1);
    range(vLo, vHi, image.height, y0, y1);
    const auto row = static_cast<std::size_t>(image.width) * 4;
    const std::uint8_t* first =
        image.rgba.data() + static_cast<std::size_t>(y0) * row + static_cast<std::size_t>(x0) * 4;
    // The first texel settles which uniform answer is still possible, so the loop tests for one
    // kind only and stops at the first texel that differs.
    const bool white = first[0] == 255 && first[1] == 255 && first[2] == 255 && first[3] == 255;
    if (!white && first[3] != 0) return Texels::Mixed;
    for (int y = y0; y <= y1; ++y) {
        const std::uint8_t* p = image.rgba.data() + static_cast<std::size_t>(y) * row;
        for (int x = x0; x <= x1; ++x) {
            const std::uint8_t* t = p + static_cast<std::size_t>(x) * 4;
            // The four bytes ANDed together give 255 only when each of them is 255.
            if (white ? (t[0] & t[1] & t[2] & t[3]) != 255 : t[3] != 0) return Texels::Mixed;
        }
    }
    return white ? Texels::White : Texels::Transparent;
}

// The box around the three uvs can cover texels the triangle never touches. That errs towards
// Mixed, which costs a saving but never changes a pixel.
Texels sampledTexels(const Image& image, const UiVertex& a, const UiVertex& b,
                     const UiVertex& c) {
    return texelsIn(image, std::min({a.uv.x, b.uv.x, c.uv.x}), std::max({a.uv.x, b.uv.x, c.uv.x}),
                    std::min({a.uv.y, b.uv.y, c.uv.y}), std::max({a.uv.y, b.uv.y, c.uv.y}));
}

// Half the cross product of two sides; the absolute value makes either winding count the same.
float pixelArea(const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    const Vec2 u = b.position - a.position, v = c.position - a.position;
    return std::abs(u.x * v.y - u.y * v.x) * 0.5f;
}

bool sameColor(const Color32& a, const Color32& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

/// Where grid line `i` of `n` lies between `a` and `b`: every piece that meets the line works
/// it out the same way, so neighbouring pieces share their edges exactly.
float gridLine(float a, float b, int i, int n) {
    // The ends are returned as given, because the interpolation could round to a value slightly
    // off `b` and leave the outermost pieces short of the quad's edge.
    if (i == 0) return a;
    if (i == n) return b;
    return a + (b - a) * (static_cast<float>(i) / static_cast<float>(n));
}

}  // namespace

/// Two triangles over one axis-aligned rectangle, of one colour, their uvs following x and y.
struct UiCull::Quad {
    float x0, y0, x1, y1;  // x0 < x1, y0 < y1
    float u0, v0, u1, v1;  // the uvs at x0, y0 and at x1, y1
    UiVertex corner;       // for the colour
};

namespace {

/// The quad triangles `t` and `w` make, if they make one.
bool asQuad(const UiVertex* const t[3], const UiVertex* const w[3], float& x0, float& y0, float& x1,
            float& y1, float& u0, float& v0, float& u1, float& v1) {
    // Four corners: the two triangles share a diagonal.
    const UiVertex* corners[4] = {t[0], t[1], t[2], nullptr};
    // Corners are matched by address, that is by index into the list: two triangles that repeat a
    // position under different indices are not taken as a quad.
    int shared = 0;
    for (int k = 0; k < 3; ++k) {
        const UiVertex* v = w[k];
        if (v == t[0] || v == t[1] || v == t[2]) {
            ++shared;
        } else if (!corners[3]) {
            corners[3] = v;
        } else {
            return false;
        }
    }
    // Three shared corners would be the same triangle twice, and fewer than two leave no common
    // diagonal.
    if (shared != 2 || !corners[3]) return false;
    x0 = x1 = corners[0]->position.x;
    y0 = y1 = corners[0]->position.y;
    for (const UiVertex* c : corners) {
        x0 = std::min(x0, c->position.x);
        x1 = std::max(x1, c->position.x);
        y0 = std::min(y0, c->position.y);
        y1 = std::max(y1, c->position.y);
    }
    // Written as negated comparisons so that a NaN in the first corner is refused along with an
    // empty rectangle.
    if (!(x0 < x1) || !(y0 < y1)) return false;
    bool seen[4] = {false, false, false, false};
    for (const UiVertex* c : corners) {
        const bool right = c->position.x == x1, bottom = c->position.y == y1;
        // Each corner must sit exactly on one vertical and one horizontal side. A rotated or
        // skewed quad fails here, as does a NaN in a later corner, which min and max would have
        // passed over.
        if ((!right && c->position.x != x0) || (!bottom && c->position.y != y0)) return false;
        // Numbers the corners 0 … 3, bottom right being 1 + 2 = 3; a number met twice means two
        // vertices on one corner and another corner missing.
        const int at = (right ? 1 : 0) + (bottom ? 2 : 0);
        if (seen[at]) return false;
        seen[at] = true;
        if (!sameColor(c->color, corners[0]->color)) return false;
    }
    // The shared pair is a diagonal (a side would leave the two triangles overlapping).
    const UiVertex* a = nullptr;
    const UiVertex* b = nullptr;
    for (int k = 0; k < 3; ++k) {
        if (w[k] == corners[3]) continue;
        (a ? b : a) = w[k];
    }
    // This also refuses a second triangle that names one shared vertex twice, since both ends are
    // then the same point.
    if (a->position.x == b->position.x || a->position.y == b->position.y) return false;
    // u follows x alone and v follows y alone.
    bool haveU0 = false, haveU1 = false, haveV0 = false, haveV1 = false;
    for (const UiVertex* c : corners) {
        const bool right = c->position.x == x1, bottom = c->position.y == y1;
        float& u = right ? u1 : u0;
        bool& haveU = right ? haveU1 : haveU0;
        // The first corner on a side sets its u and the second must match it exactly. The output
        // values may be half written when this fails, so the caller may use them only after a true
        // result.
        if (haveU && u != c->uv.x) return false;
        u = c->uv.x;
        haveU = true;
        float& v = bottom ? v1 : v0;
        bool& haveV = bottom ? haveV1 : haveV0;
        if (haveV && v != c->uv.y) return false;
        v = c->uv.y;
        haveV = true;
    }
    return true;
}

}  // namespace

// Finds the grid for this image and uv rectangle, or classifies its cells into the least recently
// used slot. The reference points into grids_ and a later call may overwrite it, so split finishes
// with one grid before asking for another.
const UiCull::CellGrid& UiCull::gridFor(const Image& image, float u0, float v0, float u1,
                                        float v1) {
    const float texelsX = std::abs(u1 - u0) * static_cast<float>(image.width);
    const float texelsY = std::abs(v1 - v0) * static_cast<float>(image.height);
    const int cols = cellCount(texelsX), rows = cellCount(texelsY);
    // Pixels changed in place are noticed only through the image's version. A mirrored sprite has
    // its uvs swapped and gets a grid of its own, with cells still ordered along the quad's x and
    // y.
    const GridKey key{&image, image.version, image.rgba.data(), image.width, image.height,
                      u0, v0, u1, v1, cols, rows};
    // Unused slots have lastUsed 0 while frame_ is at least 1 by now, so they are filled before
    // any grid in use is replaced.
    CellGrid* oldest = &grids_[0];
    for (CellGrid& g : grids_) {
        if (g.key == key) {
            g.lastUsed = frame_;
            return g;
        }
        if (g.lastUsed < oldest->lastUsed) oldest = &g;
    }
    CellGrid& g = *oldest;
    g.key = key;
    g.lastUsed = frame_;
    for (int j = 0; j < rows; ++j) {
        const float va = gridLine(v0, v1, j, rows), vb = gridLine(v0, v1, j + 1, rows);
        for (int i = 0; i < cols; ++i) {
            const float ua = gridLine(u0, u1, i, cols), ub = gridLine(u0, u1, i + 1, cols);
            // Mirrored uvs run downwards, and texelsIn needs the lower bound first.
            const Texels t = texelsIn(image, std::min(ua, ub), std::max(ua, ub), std::min(va, vb),
                                      std::max(va, vb));
            // Rows are packed by `cols`, not by kMostCells: only the first cols * rows entries
            // belong to this grid, and those after them may be left from an earlier one.
            g.cells[static_cast<std::size_t>(j * cols + i)] =
                t == Texels::Transparent ? Cell::Transparent
                : t == Texels::White     ? Cell::White
                                         : Cell::Mixed;
        }
    }
    return g;
}

// Appends four vertices of its own and puts two triangles in the list for its kind. The indices
// count from the start of vertices_, so they are final and can be copied into indices_ unchanged.
void UiCull::addPiece(bool plain, const UiVertex& corner, float x0, float y0, float x1, float y1,
                      float u0, float v0, float u1, float v1) {
    const auto first = static_cast<std::uint32_t>(vertices_.size());
    vertices_.push_back({{x0, y0}, {u0, v0}, corner.color});
    vertices_.push_back({{x1, y0}, {u1, v0}, corner.color});
    vertices_.push_back({{x1, y1}, {u1, v1}, corner.color});
    vertices_.push_back({{x0, y1}, {u0, v1}, corner.color});
    std::vector<std::uint32_t>& to = plain ? plainPieces_ : texturedPieces_;
    to.insert(to.end(), {first, first + 1, first + 2, first + 2, first + 3, first});
    // Only plain area is summed, since only plain runs are measured against kPlainRunPixels.
    if (plain) plainPiecesPixels_ += (x1 - x0) * (y1 - y0);
}

UiCull::Split UiCull::split(const Quad& q, const Image& image) {
    const CellGrid& g = gridFor(image, q.u0, q.v0, q.u1, q.v1);
    const int cols = g.key.cols, rows = g.key.rows;
    const auto cellAt = [&](int i, int j) {
        return g.cells[static_cast<std::size_t>(j * cols + i)];
    };
    const auto count = static_cast<std::size_t>(cols * rows);
    const auto all = [&](Cell c) {
        return std::all_of(g.cells.begin(), g.cells.begin() + static_cast<std::ptrdiff_t>(count),
                           [c](Cell k) { return k == c; });
    };
    // A quad all of one kind is drawn whole, as its two triangles would be on their own.
    if (all(Cell::Transparent)) return Split::Hidden;
    if (all(Cell::White)) return Split::Plain;
    if (all(Cell::Mixed)) return Split::Textured;
    // The piece lists hold one quad at a time; keepVisible must append them before it splits the
    // next.
    plainPieces_.clear();
    texturedPieces_.clear();
    plainPiecesPixels_ = 0;
    for (int j = 0; j < rows; ++j) {
        const float ya = gridLine(q.y0, q.y1, j, rows), yb = gridLine(q.y0, q.y1, j + 1, rows);
        const float va = gridLine(q.v0, q.v1, j, rows), vb = gridLine(q.v0, q.v1, j + 1, rows);
        for (int i = 0; i < cols;) {
            const Cell c = cellAt(i, j);
            // Equal neighbours merge into one stretch. For cells Transparent, White, White, Mixed
            // over x 0 … 64, the row gives a plain piece from 16 to 48 and a textured one from 48
            // to 64.
            int end = i + 1;
            while (end < cols && cellAt(end, j) == c) ++end;
            if (c != Cell::Transparent) {
                addPiece(c == Cell::White, q.corner, gridLine(q.x0, q.x1, i, cols), ya,
                         gridLine(q.x0, q.x1, end, cols), yb, gridLine(q.u0, q.u1, i, cols),
                         va, gridLine(q.u0, q.u1, end, cols), vb);
            }
            i = end;
        }
    }
    return Split::Pieces;
}

// Settles the last run of the current command once nothing more will join it as it stands. Runs
// before firstRun_ belong to earlier commands and are left alone.
void UiCull::closeRun() {
    // A small plain run joins the textured run before it (or the next one).
    if (runs_.size() > firstRun_ && runs_.back().plain && plainPixels_ < kPlainRunPixels)
        runs_.back().plain = false;
    // Adding the counts is enough to merge, because the two runs' indices lie next to each other
    // in indices_.
    if (runs_.size() > firstRun_ + 1 && runs_[runs_.size() - 2].plain == runs_.back().plain) {
        runs_[runs_.size() - 2].command.indexCount += runs_.back().command.indexCount;
        runs_.pop_back();
    }
}

// Makes the last run one of the wanted kind, opening a new one if needed; it must come before the
// indices are appended, as firstIndex is taken from the present end of indices_.
void UiCull::beginRun(const UiDrawCommand& cmd, bool plain) {
    if (runs_.size() > firstRun_ && runs_.back().plain == plain) return;
    closeRun();
    // closeRun may have turned a small plain run into a textured one. For textured, 1000 plain
    // pixels, then textured again, all three end up in a single run.
    if (runs_.size() > firstRun_ && runs_.back().plain == plain) return;
    UiRun run{cmd, plain};
    run.command.firstIndex = static_cast<std::uint32_t>(indices_.size());
    run.command.indexCount = 0;
    runs_.push_back(run);
    plainPixels_ = 0;
}

bool UiCull::keepVisible(const UiDrawList& list, bool splitSprites) {
    ++frame_;
    indices_.clear();
    runs_.clear();
    // The list's vertices keep their positions at the front, so its own indices stay valid without
    // renumbering.
    vertices_.assign(list.vertices.begin(), list.vertices.end());
    bool whole = true;
    const std::size_t vertexCount = list.vertices.size();
    const auto append = [&](const UiDrawCommand& cmd, bool plain, float pixels,
                            const std::uint32_t* first, std::size_t count) {
        // An empty piece list must not open a run or close the one being gathered.
        if (count == 0) return;
        beginRun(cmd, plain);
        if (plain) plainPixels_ += pixels;
        indices_.insert(indices_.end(), first, first + count);
        runs_.back().command.indexCount += static_cast<std::uint32_t>(count);
    };
    for (const UiDrawCommand& cmd : list.commands) {
        // The sum is widened first so that it cannot wrap in 32 bits and pass the test.
        if (static_cast<std::size_t>(cmd.firstIndex) + cmd.indexCount > list.indices.size()) {
            whole = false;
            continue;
        }
        const Image* image = cmd.texture;
        // What the renderer draws without a usable image: its plain white texture.
        const bool sampled = image && image->width > 0 && image->height > 0 &&
                             image->rgba.size() == static_cast<std::size_t>(image->width) *
                                                       static_cast<std::size_t>(image->height) * 4;
        // Marks where this command's runs begin, so that runs with different draw state are never
        // merged.
        firstRun_ = runs_.size();
        plainPixels_ = 0;
        // One or two indices left over after the last whole triangle are ignored and do not make
        // the result false.
        const std::uint32_t end = cmd.firstIndex + cmd.indexCount / 3 * 3;
        const auto inRange = [&](std::uint32_t i) {
            return list.indices[i] < vertexCount && list.indices[i + 1] < vertexCount &&
                   list.indices[i + 2] < vertexCount;
        };
        for (std::uint32_t i = cmd.firstIndex; i < end; i += 3) {
            if (!inRange(i)) {
                whole = false;
                continue;
            }
            const std::uint32_t* tri = &list.indices[i];
            const UiVertex &a = list.vertices[tri[0]], &b = list.vertices[tri[1]],
                           &c = list.vertices[tri[2]];
            if (a.color.a == 0 && b.color.a == 0 && c.color.a == 0) continue;
            // The second triangle must belong to the same command. Without a usable image all is
            // plain already, and cells would gain nothing.
            if (splitSprites && sampled && i + 6 <= end && inRange(i + 3)) {
                const UiVertex* t[3] = {&a, &b, &c};
                const UiVertex* w[3] = {&list.vertices[tri[3]], &list.vertices[tri[4]],
                                        &list.vertices[tri[5]]};
                Quad q{};
                q.corner = a;
                if (asQuad(t, w, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1) &&
                    q.x1 - q.x0 >= kSplitQuadPixels && q.y1 - q.y0 >= kSplitQuadPixels) {
                    const Split s = split(q, *image);
                    if (s == Split::Pieces) {
                        // The pieces never overlap: those of the kind being gathered go first.
                        const bool plainFirst = runs_.size() > firstRun_ && runs_.back().plain;
                        // If a plain run is open, its pieces extend it and the textured ones open
                        // just one new run; the other order would need two.
                        for (const bool plain : {plainFirst, !plainFirst}) {
                            const std::vector<std::uint32_t>& pieces =
                                plain ? plainPieces_ : texturedPieces_;
                            append(cmd, plain, plain ? plainPiecesPixels_ : 0, pieces.data(),
                                   pieces.size());
                        }
                    } else if (s != Split::Hidden) {
                        const bool plain = s == Split::Plain;
                        append(cmd, plain, plain ? (q.x1 - q.x0) * (q.y1 - q.y0) : 0, tri, 6);
                    }
                    // With the loop's own step this passes both triangles, also when the quad was
                    // hidden and nothing was appended.
                    i += 3;
                    continue;
                }
            }
            const Texels texels = sampled ? sampledTexels(*image, a, b, c) : Texels::White;
            if (texels == Texels::Transparent) continue;
            const bool plain = texels == Texels::White;
            append(cmd, plain, plain ? pixelArea(a, b, c) : 0, tri, 3);
        }
        // The last run has no successor to settle it, and this must happen before firstRun_ moves
        // on to the next command.
        closeRun();
    }
    return whole;
}

}  // namespace ew
