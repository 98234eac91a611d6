/*
 * Builds the water's surface, a flat sheet or a ribbon along the terrain's river, and registers it
 * with the renderer while enabled. mesh() makes the full surface and keeps it until its shape
 * settings call for another. drawnMesh() starts from that surface and keeps a second mesh with the
 * same vertices but without the triangles lying wholly under the ground, refilled only when
 * something it depends on has changed.
 */
#include "platform/render/Water.h"

#include <algorithm>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer.h"

namespace ew {

EW_REGISTER_COMPONENT(Water)

void Water::OnEnable() {
    world().service<Renderer>().add(this);
}

void Water::OnDisable() {
    if (auto* r = world().findService<Renderer>()) r->remove(this);
}

// Lays `columns` quads between each two neighbouring sections. The course is relative to the
// terrain, so `shift` moves it to the water's origin; only the translation is accounted for.
Mesh Water::RiverRibbon(const std::vector<RiverSection>& course, const Vec3& terrainOrigin,
                        const Vec3& origin, int columns, float overlap) {
    Mesh m;
    if (course.size() < 2) return m;
    columns = std::max(columns, 1);
    const Vec3 shift = terrainOrigin - origin;
    auto point = [&](const RiverSection& s, int column) {
        // Maps columns to −1 … 1 across the river: with 4 columns, halfWidth 10 and overlap 2, the
        // points lie at −12, −6, 0, 6 and 12 along the side.
        const float across =
            (static_cast<float>(column) / static_cast<float>(columns) * 2 - 1) * (s.halfWidth + overlap);
        return s.centre + s.side * across + shift;
    };
    for (std::size_t i = 0; i + 1 < course.size(); ++i) {
        for (int c = 0; c < columns; ++c) {
            // Wound like a sheet's squares: seen from above, clockwise.
            m.addQuad(point(course[i], c), point(course[i], c + 1), point(course[i + 1], c + 1),
                      point(course[i + 1], c), Vec3::up(), Color32(255, 255, 255));
        }
    }
    // Taking uvs from x and z keeps them continuous where quads meet, whatever the river's bends.
    for (std::size_t k = 0; k < m.positions.size(); ++k)
        m.uvs[k] = Vec2(m.positions[k].x, m.positions[k].z);
    m.recalculateBounds();
    return m;
}

const std::shared_ptr<Mesh>& Water::mesh() {
    if (shape == WaterShape::River) {
        if (!mesh_ || builtShape_ != WaterShape::River) {
            Terrain* terrain = Terrain::activeTerrain();
            if (!terrain || terrain->riverCourse().size() < 2) {
                log::warning(gameObject().name +
                             ": Water follows a river, but there is no terrain with a river");
                // The empty mesh is kept like a real one, so the warning is not logged again on
                // each call.
                mesh_ = std::make_shared<Mesh>();
            } else {
                mesh_ = std::make_shared<Mesh>(RiverRibbon(
                    terrain->riverCourse(), terrain->transform().position(),
                    transform().position(), std::clamp(segments, 1, 256), bankOverlap));
            }
            builtShape_ = WaterShape::River;
        }
        return mesh_;
    }
    if (!mesh_ || builtShape_ != shape || builtSize_ != size || builtSegments_ != segments) {
        builtShape_ = shape;
        mesh_ = std::make_shared<Mesh>(
            MeshBuilder::Plane(Vec3(size.x, 0, size.y), std::clamp(segments, 1, 256)));
        builtSize_ = size;
        // The unclamped value is stored because the test above compares unclamped values; a stored
        // clamp would rebuild on every call for 300 segments.
        builtSegments_ = segments;
    }
    return mesh_;
}

const std::shared_ptr<Mesh>& Water::drawnMesh(const Terrain* ground, const Mat4& toWorld) {
    const std::shared_ptr<Mesh>& whole = mesh();
    if (!ground) return whole;
    // The waves lift a vertex by up to waveHeight (two sines of half that each).
    const float rise = std::max(waveHeight, 0.0f);
    // The height test below depends on each of these values, so a change in any one makes the kept
    // triangles stale.
    if (drawn_ && drawnGround_ == ground && drawnFrom_ == whole.get() &&
        drawnFromVersion_ == whole->version && drawnRise_ == rise && drawnToWorld_ == toWorld &&
        drawnLevels_ == ground->chunkLevels()) {
        return drawn_;
    }
    if (!drawn_) drawn_ = std::make_shared<Mesh>();
    Mesh& out = *drawn_;
    const Mesh& in = *whole;
    // The same vertices; only the triangles that can show.
    if (drawnFrom_ != whole.get() || drawnFromVersion_ != whole->version) {
        out.positions = in.positions;
        out.normals = in.normals;
        out.colors = in.colors;
        out.uvs = in.uvs;
    }
    out.indices.clear();
    for (std::size_t i = 0; i + 2 < in.indices.size(); i += 3) {
        constexpr float kFar = std::numeric_limits<float>::infinity();
        Vec3 lo(kFar, kFar, kFar), hi(-kFar, -kFar, -kFar);
        for (std::size_t k = 0; k < 3; ++k) {
            const Vec3 p = toWorld.MultiplyPoint3x4(in.positions[in.indices[i + k]]);
            lo = Vec3::Min(lo, p);
            hi = Vec3::Max(hi, p);
        }
        // A hair of room for rounding: the depth test decides ties, not this.
        const float crest = hi.y + rise + 0.01f;
        // The lowest ground under the triangle's x–z box is compared with its highest point. With
        // hi.y 2 and a rise of 0.5 the crest is 2.51: ground at 2.6 drops the triangle, ground at
        // 2.5 keeps it.
        if (ground->lowestDrawnGround(lo.x, lo.z, hi.x, hi.z) > crest) continue;
        out.indices.insert(out.indices.end(), in.indices.begin() + static_cast<std::ptrdiff_t>(i),
                           in.indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    out.recalculateBounds();
    // The same mesh object is refilled, so its version is what shows a holder of the pointer that
    // the triangles changed.
    ++out.version;
    drawnGround_ = ground;
    drawnFrom_ = whole.get();
    drawnFromVersion_ = whole->version;
    drawnLevels_ = ground->chunkLevels();
    drawnToWorld_ = toWorld;
    drawnRise_ = rise;
    return drawn_;
}

}  // namespace ew
