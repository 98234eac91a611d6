#include "platform/render/Water.h"

#include <algorithm>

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

Mesh Water::RiverRibbon(const std::vector<RiverSection>& course, const Vec3& terrainOrigin,
                        const Vec3& origin, int columns, float overlap) {
    Mesh m;
    if (course.size() < 2) return m;
    columns = std::max(columns, 1);
    const Vec3 shift = terrainOrigin - origin;
    auto point = [&](const RiverSection& s, int column) {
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
        builtSegments_ = segments;
    }
    return mesh_;
}

}  // namespace ew
