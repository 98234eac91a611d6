#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Color32.h"
#include "platform/math/Vec2.h"
#include "platform/ui/UiDrawList.h"

namespace ew::ui {

/// The geometry of one UI graphic while it is built: vertices and triangles in
/// the graphic's own space (canvas units, y up, origin at its pivot). A graphic
/// fills it, then the mesh effects on its object may rewrite it, then the UI
/// places it on the screen. Vertices use UiVertex; here its position is in
/// canvas units, not window pixels.
class VertexBuilder {
  public:
    void Clear() {
        vertices_.clear();
        indices_.clear();
    }
    int currentVertCount() const { return static_cast<int>(vertices_.size()); }
    int currentIndexCount() const { return static_cast<int>(indices_.size()); }

    void AddVert(const UiVertex& v) { vertices_.push_back(v); }
    void AddVert(Vec2 position, Color32 color, Vec2 uv) {
        vertices_.push_back({position, uv, color});
    }
    /// A triangle of vertices already added, by index.
    void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// Four corners in order: bottom left, top left, top right, bottom right.
    void AddUIVertexQuad(const std::array<UiVertex, 4>& quad);

    /// Read or replace vertex `i` (0 ≤ i < currentVertCount()).
    void PopulateUIVertex(UiVertex& out, int i) const {
        out = vertices_[static_cast<std::size_t>(i)];
    }
    void SetUIVertex(const UiVertex& v, int i) { vertices_[static_cast<std::size_t>(i)] = v; }

    /// The geometry as a plain triangle list: three vertices per triangle, in
    /// triangle order (appended to `stream` after clearing it).
    void GetUIVertexStream(std::vector<UiVertex>& stream) const;
    /// Add a plain triangle list (a multiple of three vertices).
    void AddUIVertexTriangleStream(const std::vector<UiVertex>& stream);

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    std::vector<UiVertex>& vertices() { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }

  private:
    std::vector<UiVertex> vertices_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace ew::ui
