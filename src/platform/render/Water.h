#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Mat4.h"
#include "platform/math/Vec2.h"
#include "platform/render/Mesh.h"
#include "platform/render/Terrain.h"

namespace ew {

/// What a Water's surface covers: a square sheet, or the river of the terrain.
enum class WaterShape : std::uint8_t { Sheet, River };
template <>
struct EnumNames<WaterShape> {
    static constexpr std::string_view names[] = {"Sheet", "River"};
};

/// Translucent water with waves that roll by game time. A Sheet is centred on its
/// object, in its local x-z plane, `size` across. A River is one ribbon along the
/// course of the active terrain's river, level across, sloping with the water
/// down the valley and reaching `bankOverlap` units under the banks on each side
/// so that no edge shows (its object is not turned or scaled).
class Water : public Component {
    EW_COMPONENT(Water, Component)
  public:
    WaterShape shape = WaterShape::Sheet;
    Vec2 size = Vec2(100, 100);
    /// Squares per side of the wave grid.
    int segments = 48;
    Color color = Color(0.16f, 0.38f, 0.46f, 0.72f);
    float waveHeight = 0.25f;
    float waveLength = 9;
    float waveSpeed = 1.2f;
    float bankOverlap = 4;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("size", &Water::size, Range{0.01, 100000});
        f("segments", &Water::segments, Range{1, 256});
        f("color", &Water::color);
        f("waveHeight", &Water::waveHeight, Range{0, 100});
        f("waveLength", &Water::waveLength, Range{0.01, 100000});
        f("waveSpeed", &Water::waveSpeed, Range{-1000, 1000});
        f("shape", &Water::shape);
        f("bankOverlap", &Water::bankOverlap, Range{0, 1000});
    }

    void OnEnable() override;
    void OnDisable() override;
    /// The wave grid (rebuilt when size or segments change); a River's is made
    /// once, from the terrain's course.
    const std::shared_ptr<Mesh>& mesh();
    /// What of mesh() can show over `ground` as it was last drawn, the object at `toWorld`:
    /// every triangle but those lying wholly under the ground even at the waves' crests
    /// (the ground, drawn first, would hide them pixel by pixel anyway). Worked out again
    /// when the ground's detail, the object's place or the waves change; the whole mesh
    /// without a ground.
    const std::shared_ptr<Mesh>& drawnMesh(const Terrain* ground, const Mat4& toWorld);
    /// The ribbon over a river's course, in the frame of an object at `origin`
    /// (world), for a terrain at `terrainOrigin`: a row every section, `columns`
    /// squares across, reaching `overlap` beyond the water's edges.
    static Mesh RiverRibbon(const std::vector<RiverSection>& course, const Vec3& terrainOrigin,
                            const Vec3& origin, int columns, float overlap);

  private:
    std::shared_ptr<Mesh> mesh_;
    // What drawnMesh found, and what it was worked out from.
    std::shared_ptr<Mesh> drawn_;
    const Terrain* drawnGround_ = nullptr;
    const Mesh* drawnFrom_ = nullptr;
    std::uint64_t drawnFromVersion_ = 0;
    std::vector<int> drawnLevels_;
    Mat4 drawnToWorld_;
    float drawnRise_ = -1;
    Vec2 builtSize_;
    int builtSegments_ = 0;
    WaterShape builtShape_ = WaterShape::Sheet;
};

}  // namespace ew
