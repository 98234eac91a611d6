#pragma once

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Heightmap.h"
#include "platform/core/Image.h"
#include "platform/core/Reflection.h"
#include "platform/math/Vec2.h"

namespace ew {

class GameObject;
namespace ui {
class RectTransform;
}

/// A marker over a fixed map (its parent): it sits at the tracked object's
/// offset from `center`, in map units (`scale` per world unit), held to
/// `size` world units from the centre on each axis. World x is map x, world z
/// is map y; the marker's anchors are the map's centre.
///
/// Set `terrainPicture` to paint the map (a RawImage, the marker's parent) with
/// the active terrain, that many pixels square.
class MinimapStatic : public Component {
    EW_COMPONENT(MinimapStatic, Component)
  public:
    /// The tracked object; empty: the human player's character.
    Ref<GameObject> targ;
    /// The world point at the map's centre; empty: the middle of the active terrain.
    Ref<GameObject> center;
    /// Map units per world unit.
    float scale = 0.1f;
    /// Pixels per side of the terrain picture painted on the map; 0: none.
    int terrainPicture = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("targ", &MinimapStatic::targ);
        f("center", &MinimapStatic::center);
        f("scale", &MinimapStatic::scale, Range{0.0001, 1000});
        f("terrainPicture", &MinimapStatic::terrainPicture, Range{0, 2048});
    }

    void Start() override;
    void Update() override;

    /// Twice the map's size, and the clamp range made from it.
    Vec2 parsize() const { return parsize_; }
    float size() const { return size_; }

    /// A map of `heights`, `pixels` square, drawn by code: water below
    /// `waterLevel`, sand along it, grass, rock and snow by height, lit from the
    /// north-west by the slopes. Row 0 is the far (+z) edge, as a map is read.
    static ew::Image TerrainMap(const Heightmap& heights, float waterLevel, int pixels);

  private:
    void paintTerrain();

    Vec2 parsize_;
    float size_ = 0;
    Ref<ui::RectTransform> rect_;
};

}  // namespace ew
