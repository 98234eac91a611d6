#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/Color32.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

namespace ew {

/// Triangles with per-vertex positions, normals, colours and texture
/// coordinates. Triangles are clockwise when seen from their front (the side
/// their normals point to), as the renderer culls. Meshes are made by code
/// (MeshBuilder) and shared between renderers through std::shared_ptr; the
/// renderer uploads a mesh once and again whenever `version` changes.
///
/// A skinned mesh also has up to four bones per vertex: `boneIndices[v]` name
/// them (into the drawing SkinnedMeshRenderer's bone list) and `boneWeights[v]`
/// say how much each one moves the vertex (the GPU divides by their sum).
class Mesh {
  public:
    Mesh();

    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color32> colors;         // white where empty
    std::vector<Vec2> uvs;               // (0, 0) where empty
    std::vector<std::uint32_t> indices;  // three per triangle
    std::vector<std::array<std::uint8_t, 4>> boneIndices;  // bone 0 where empty
    std::vector<Vec4> boneWeights;                         // (1, 0, 0, 0) where empty

    /// The largest bone index a skinned mesh can use (the skinning shader's
    /// bone array holds kMaxBones matrices).
    static constexpr int kMaxBones = 64;

    /// Unique for the life of the program: the renderer's key for the GPU copy.
    std::uint64_t id() const { return id_; }
    /// Bump after changing the data so the renderer uploads it again.
    std::uint64_t version = 0;

    int vertexCount() const { return static_cast<int>(positions.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }
    /// True when the mesh carries bone weights (and can be drawn skinned).
    bool skinned() const { return !boneWeights.empty(); }

    /// Add one triangle with its own three vertices (flat-shaded, facing `normal`:
    /// the winding is turned if needed so the front faces that way).
    void addTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal,
                     Color32 color);
    /// Add a flat quad a-b-c-d (a planar loop in either direction) facing `normal`.
    void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal,
                 Color32 color);
    /// Append `other` moved by `transform`, its colours multiplied by `tint`. Bone
    /// data is kept when either mesh has some (the other's vertices go to bone 0).
    void append(const Mesh& other, const Mat4& transform, Color32 tint = Color32(255, 255, 255));

    /// The box around every vertex (zero for an empty mesh).
    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }
    void recalculateBounds();

  private:
    std::uint64_t id_;
    Vec3 boundsMin_, boundsMax_;
};

}  // namespace ew
