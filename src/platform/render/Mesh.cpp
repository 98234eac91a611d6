/*
 * Builds and merges triangle lists in memory. addQuad() goes through addTriangle(), and append()
 * copies a whole transformed mesh in behind the existing vertices. Only append() refreshes the
 * bounds, so call recalculateBounds() after adding triangles or quads. Nothing here changes
 * `version`; that is left to the caller.
 */
#include "platform/render/Mesh.h"

#include <atomic>

namespace ew {
namespace {
// Atomic, so meshes constructed on different threads still get different ids.
std::atomic<std::uint64_t> gNextMeshId{1};
}

Mesh::Mesh() : id_(gNextMeshId++) {}

void Mesh::addTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal,
                       Color32 color) {
    auto base = static_cast<std::uint32_t>(positions.size());
    // Clockwise seen from the front means Cross(b - a, c - a) points along the front normal.
    const bool flip = Vec3::Dot(Vec3::Cross(b - a, c - a), normal) < 0;
    // For a (0,0,0), b (1,0,0), c (0,1,0) the cross product is (0,0,1); with normal (0,0,-1) the
    // dot product is -1 and the order stored is a, c, b.
    positions.push_back(a);
    positions.push_back(flip ? c : b);
    positions.push_back(flip ? b : c);
    const Vec3 n = normal.normalized();
    for (int i = 0; i < 3; ++i) {
        normals.push_back(n);
        colors.push_back(color);
        uvs.push_back(Vec2());
    }
    indices.push_back(base);
    indices.push_back(base + 1);
    indices.push_back(base + 2);
}

void Mesh::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec3& normal,
                   Color32 color) {
    // The halves share the diagonal a-c but no vertices, and each settles its own winding, so
    // either loop direction works.
    addTriangle(a, b, c, normal, color);
    addTriangle(a, c, d, normal, color);
}

void Mesh::append(const Mesh& other, const Mat4& transform, Color32 tint) {
    auto base = static_cast<std::uint32_t>(positions.size());
    // Must run before positions grows: the resize pads this mesh's existing vertices, including
    // those addTriangle() added without bone data, so the bone arrays stay in step with the
    // positions.
    if (skinned() || other.skinned()) {
        const std::array<std::uint8_t, 4> none{0, 0, 0, 0};
        boneIndices.resize(positions.size(), none);
        boneWeights.resize(positions.size(), Vec4(1, 0, 0, 0));
        for (std::size_t k = 0; k < other.positions.size(); ++k) {
            boneIndices.push_back(k < other.boneIndices.size() ? other.boneIndices[k] : none);
            boneWeights.push_back(k < other.boneWeights.size() ? other.boneWeights[k]
                                                               : Vec4(1, 0, 0, 0));
        }
    }
    // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2 turns
    // the direction (1,1,0) into (0.5,1,0), not (2,1,0).
    const Mat4 normalMatrix = transform.inverse().transpose();
    for (int i = 0; i < other.vertexCount(); ++i) {
        auto k = static_cast<std::size_t>(i);
        positions.push_back(transform.MultiplyPoint3x4(other.positions[k]));
        normals.push_back(k < other.normals.size()
                              ? normalMatrix.MultiplyVector(other.normals[k]).normalized()
                              : Vec3::up());
        Color32 c = k < other.colors.size() ? other.colors[k] : Color32(255, 255, 255);
        // 255 in the tint leaves a channel unchanged; 128 tinted by 128 gives 16384 / 255, cut
        // down to 64.
        colors.push_back(Color32(static_cast<std::uint8_t>(c.r * tint.r / 255),
                                 static_cast<std::uint8_t>(c.g * tint.g / 255),
                                 static_cast<std::uint8_t>(c.b * tint.b / 255),
                                 static_cast<std::uint8_t>(c.a * tint.a / 255)));
        uvs.push_back(k < other.uvs.size() ? other.uvs[k] : Vec2());
    }
    for (std::uint32_t i : other.indices) indices.push_back(base + i);
    // A mirroring transform turns every triangle inside out; put the winding back.
    const Vec3 x = transform.MultiplyVector(Vec3::right()),
               y = transform.MultiplyVector(Vec3::up()),
               z = transform.MultiplyVector(Vec3::forward());
    // Scale (-1,1,1) gives Cross(x, y) = (0,0,-1), whose dot product with z is -1: a mirror.
    if (Vec3::Dot(Vec3::Cross(x, y), z) < 0) {
        // Starts at the first index just appended, so triangles already in the mesh keep their
        // winding.
        for (std::size_t t = indices.size() - other.indices.size(); t + 2 < indices.size();
             t += 3) {
            std::swap(indices[t + 1], indices[t + 2]);
        }
    }
    recalculateBounds();
}

void Mesh::recalculateBounds() {
    if (positions.empty()) {
        boundsMin_ = boundsMax_ = Vec3();
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    boundsMin_ = boundsMax_ = positions[0];
    for (const Vec3& p : positions) {
        boundsMin_ = Vec3::Min(boundsMin_, p);
        boundsMax_ = Vec3::Max(boundsMax_, p);
    }
}

}  // namespace ew
