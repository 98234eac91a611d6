#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ui/UiDrawList.h"

namespace ew {

/// A run of UI triangles to draw; `plain` ones sample nothing but opaque white texels (or no
/// image), so their vertex colour alone gives the same pixels without the texture's cost.
struct UiRun {
    UiDrawCommand command;
    bool plain = false;
};

/// Plain runs smaller than this many pixels stay with the textured triangles around them:
/// another draw call costs more than the sampling it saves.
constexpr float kPlainRunPixels = 4096;

/// A sprite quad at least this many pixels wide and high is looked at in cells (below).
constexpr float kSplitQuadPixels = 48;
/// At most this many cells a side; a cell spans at least kCellTexels texels of its image.
constexpr int kMostCells = 16;
constexpr int kCellTexels = 8;

/// The UI's triangles that would leave the screen as it is, left out before drawing: those
/// whose three corners are fully transparent, and those that can sample only fully
/// transparent texels of their image (a blend of alpha 0 keeps the pixel as it was). The
/// rest go to `indices()`, under `runs()`: each command's triangles in their order, split
/// where they go from plain to textured and back.
///
/// A large sprite quad (two triangles over an axis-aligned rectangle of one colour, its uvs
/// following x and y) whose texels are mixed is looked at in cells: a disc or a ring drawn
/// from a square of texels is mostly opaque white inside and transparent in the corners, and
/// only the cells along its edges need the texture. Each row of cells becomes one rectangle
/// for every stretch of plain or of textured cells, made of vertices added after the list's
/// own; the transparent cells are left out. Which cells are which is remembered per image
/// and uv rectangle, so a sprite seen again (even at another size) costs no texel reads.
/// The textured pieces interpolate their uvs from their own corners: the odd pixel on a
/// sprite's edge may come out one level of 255 apart from the whole quad's.
class UiCull {
public:
    /// Returns false if a command or a triangle points past the end of the list's indices or
    /// vertices (they are left out). Large sprites are split only with `splitSprites`.
    bool keepVisible(const UiDrawList& list, bool splitSprites = true);

    /// What the indices point at: the list's own vertices, then the split quads' pieces'.
    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<UiRun>& runs() const { return runs_; }

private:
    enum class Cell : std::uint8_t { Transparent, White, Mixed };

    /// What a grid's cells depend on: the image as it is now, and the uv rectangle.
    struct GridKey {
        const Image* image = nullptr;
        std::uint64_t version = 0;
        const std::uint8_t* pixels = nullptr;
        int imageWidth = 0, imageHeight = 0;
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        int cols = 0, rows = 0;
        bool operator==(const GridKey&) const = default;
    };
    /// The cells of one image's uv rectangle, as classified last.
    struct CellGrid {
        GridKey key;
        std::uint64_t lastUsed = 0;
        std::array<Cell, kMostCells * kMostCells> cells{};
    };
    static constexpr std::size_t kGrids = 64;

    struct Quad;
    /// What a quad's cells say: nothing shows, it is drawn whole (plain or textured), or
    /// its pieces were gathered.
    enum class Split : std::uint8_t { Hidden, Plain, Textured, Pieces };
    const CellGrid& gridFor(const Image& image, float u0, float v0, float u1, float v1);
    Split split(const Quad& q, const Image& image);
    void addPiece(bool plain, const UiVertex& corner, float x0, float y0, float x1, float y1,
                  float u0, float v0, float u1, float v1);
    void beginRun(const UiDrawCommand& cmd, bool plain);
    void closeRun();

    std::vector<std::uint32_t> indices_;
    std::vector<UiRun> runs_;
    std::vector<UiVertex> vertices_;
    // The split quad's pieces, gathered before they join the runs.
    std::vector<std::uint32_t> plainPieces_, texturedPieces_;
    float plainPiecesPixels_ = 0;
    // The command being gathered.
    std::size_t firstRun_ = 0;
    float plainPixels_ = 0;  // of the run being gathered, if it is plain
    std::array<CellGrid, kGrids> grids_{};
    std::uint64_t frame_ = 0;
};

}  // namespace ew
