/*
 * Builds a closed tube mesh whose vertices carry bone indices and weights, and the chain of
 * transforms that can bend it. Tube lays rings of vertices from base to tip, joins them with
 * triangles, closes both ends with fans and computes the bounds once everything is in place.
 * BoneChain parents each new object under the last with the same spacing along +z, so the two fit
 * only when given the same bone count and bone length.
 */
#include "platform/render/SkinnedMeshBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace ew {

Mesh SkinnedMeshBuilder::Tube(const TubeSettings& settings) {
    const int bones = std::clamp(settings.bones, 1, Mesh::kMaxBones);
    const int sides = std::max(settings.sides, 3);
    const int rings = bones * std::max(settings.ringsPerBone, 1);
    const float boneLength = std::max(settings.boneLength, 1e-4f);
    const float length = boneLength * static_cast<float>(bones);

    Mesh mesh;
    auto addVertex = [&](const Vec3& p, const Vec3& n, const Vec2& uv) {
        const float u = p.z / boneLength;
        // Each bone holds most of its own middle and hands over to the next bone
        // linearly, so a bent chain bends the skin smoothly across the joint.
        const float s = std::clamp(u - 0.5f, 0.0f, static_cast<float>(bones - 1));
        // With 2 bones of length 1, z = 1 gives s = 0.5 and splits the weight evenly between bones
        // 0 and 1. z = 0.25 clamps to s = 0, all on bone 0, and z = 2 gives s = 1, where first and
        // second are both bone 1.
        const int first = std::min(static_cast<int>(std::floor(s)), bones - 1);
        const int second = std::min(first + 1, bones - 1);
        const float toSecond = second == first ? 0.0f : s - static_cast<float>(first);
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.colors.push_back(settings.color);
        mesh.uvs.push_back(uv);
        mesh.boneIndices.push_back(
            {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second), 0, 0});
        mesh.boneWeights.push_back(Vec4(1 - toSecond, toSecond, 0, 0));
    };

    constexpr float kTwoPi = 6.28318530718f;
    // Runs to rings inclusive, so there are rings + 1 rings of vertices. The index formula in
    // ring() relies on them being pushed first and in this order.
    for (int k = 0; k <= rings; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(rings);
        const float r = settings.radius + (settings.tipRadius - settings.radius) * t;
        for (int j = 0; j < sides; ++j) {
            const float a = kTwoPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 out(std::cos(a), std::sin(a), 0);
            addVertex(out * r + Vec3(0, 0, t * length), out,
                      Vec2(static_cast<float>(j) / static_cast<float>(sides), t));
        }
    }
    // The modulo joins the last side back to vertex 0 of the same ring.
    auto ring = [&](int k, int j) { return static_cast<std::uint32_t>(k * sides + (j % sides)); };
    // Clockwise seen from outside: around the ring goes toward +angle, then up +z.
    for (int k = 0; k < rings; ++k) {
        for (int j = 0; j < sides; ++j) {
            const std::uint32_t a = ring(k, j), b = ring(k, j + 1), c = ring(k + 1, j + 1),
                                d = ring(k + 1, j);
            mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
        }
    }
    // The two cap centres follow the ring vertices, at base and base + 1. The fans list the rim in
    // opposite directions so that both face outward.
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    addVertex(Vec3(0, 0, 0), Vec3(0, 0, -1), Vec2(0.5f, 0));
    addVertex(Vec3(0, 0, length), Vec3(0, 0, 1), Vec2(0.5f, 1));
    for (int j = 0; j < sides; ++j) {
        mesh.indices.insert(mesh.indices.end(), {base, ring(0, j + 1), ring(0, j)});
        mesh.indices.insert(mesh.indices.end(), {base + 1, ring(rings, j), ring(rings, j + 1)});
    }
    mesh.recalculateBounds();
    return mesh;
}

std::vector<Transform*> SkinnedMeshBuilder::BoneChain(Transform& parent, int count,
                                                      float boneLength, const std::string& name) {
    std::vector<Transform*> chain;
    World& world = parent.gameObject().world();
    Transform* up = &parent;
    for (int i = 0; i < count; ++i) {
        GameObject* bone = world.CreateGameObject(name + std::to_string(i), up);
        // Positions are local to the bone before: with boneLength 1 the chain reads 0, 1, 1
        // locally and sits at z = 0, 1, 2 along the parent.
        bone->transform().setLocalPosition(Vec3(0, 0, i == 0 ? 0.0f : boneLength));
        bone->transform().setLocalRotation(Quat::identity());
        chain.push_back(&bone->transform());
        up = &bone->transform();
    }
    return chain;
}

}  // namespace ew
