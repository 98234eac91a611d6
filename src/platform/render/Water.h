#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/render/Mesh.h"

namespace ew {

/// A translucent sheet of water centred on its object, in its local x-z plane,
/// with waves that roll by game time.
class Water : public Component {
    EW_COMPONENT(Water, Component)
  public:
    Vec2 size = Vec2(100, 100);
    /// Squares per side of the wave grid.
    int segments = 48;
    Color color = Color(0.16f, 0.38f, 0.46f, 0.72f);
    float waveHeight = 0.25f;
    float waveLength = 9;
    float waveSpeed = 1.2f;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("size", &Water::size, Range{0.01, 100000});
        f("segments", &Water::segments, Range{1, 256});
        f("color", &Water::color);
        f("waveHeight", &Water::waveHeight, Range{0, 100});
        f("waveLength", &Water::waveLength, Range{0.01, 100000});
        f("waveSpeed", &Water::waveSpeed, Range{-1000, 1000});
    }

    void OnEnable() override;
    void OnDisable() override;
    /// The wave grid (rebuilt when size or segments change).
    const std::shared_ptr<Mesh>& mesh();

  private:
    std::shared_ptr<Mesh> mesh_;
    Vec2 builtSize_;
    int builtSegments_ = 0;
};

}  // namespace ew
