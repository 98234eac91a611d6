/*
 * Turns quads and plain triangle lists into indexed triangles and back. Each adding method takes
 * the vertex count before it appends as its base, so the new indices point at its own vertices and
 * the triangles already held stay valid.
 */
#include "platform/ui/VertexBuilder.h"

#include <cassert>

namespace ew::ui {

void VertexBuilder::AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    assert(a < vertices_.size() && b < vertices_.size() && c < vertices_.size());
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

void VertexBuilder::AddUIVertexQuad(const std::array<UiVertex, 4>& quad) {
    auto base = static_cast<std::uint32_t>(vertices_.size());
    for (const UiVertex& v : quad) vertices_.push_back(v);
    // With 4 vertices already held, the two triangles are 4 5 6 and 6 7 4, sharing the diagonal.
    AddTriangle(base, base + 1, base + 2);
    AddTriangle(base + 2, base + 3, base);
}

void VertexBuilder::GetUIVertexStream(std::vector<UiVertex>& stream) const {
    stream.clear();
    stream.reserve(indices_.size());
    for (std::uint32_t i : indices_) stream.push_back(vertices_[i]);
}

void VertexBuilder::AddUIVertexTriangleStream(const std::vector<UiVertex>& stream) {
    assert(stream.size() % 3 == 0);
    auto base = static_cast<std::uint32_t>(vertices_.size());
    for (std::size_t i = 0; i < stream.size(); ++i) {
        vertices_.push_back(stream[i]);
        indices_.push_back(base + static_cast<std::uint32_t>(i));
    }
}

}  // namespace ew::ui
