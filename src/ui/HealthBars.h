#pragma once

#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Rect.h"

namespace ew {

class Camera;
class HealthBar;

/// The monsters' health bars, drawn by the HUD: for every HealthBar of the world a
/// flat bar facing the screen, its lower edge `lift` canvas units above the point where
/// the main camera sees the bar's object, so it sits over its monster's head
/// whichever way the monster or the camera turns. A dark backing with a warm amber
/// fill, in colours of their own (not the dragon's red), the same size on any
/// screen and shrinking only a little with distance. A bar shows once its monster
/// is hurt (`showFull` shows unhurt ones too), not after its death, not behind the
/// camera and not beyond `maxDistance`; it fades out over the last fifth of that.
///
/// Drawn with the HUD, over the 3D scene and under the HUD's controls: never hidden
/// by its own monster's body, a club or a tree, and never in the shadows. All bars
/// are one graphic, so they cost one batch of the UI's draw list together.
class HealthBars : public ui::Graphic {
    EW_COMPONENT(HealthBars, ui::Graphic)
  public:
    /// A bar's outer size in canvas units, close by.
    Vec2 size{92, 13};
    /// The backing's rim around the fill, in canvas units.
    float border = 2.5f;
    /// Canvas units from the bar's object up to the bar's lower edge.
    float lift = 6;
    Color backColor = {0.07f, 0.055f, 0.04f, 0.85f};
    /// The fill's top and bottom: warm amber that reads against grass and sky.
    Color fillTop = {1, 0.82f, 0.35f, 1};
    Color fillBottom = {0.94f, 0.55f, 0.12f, 1};
    /// Full size up to this distance from the camera; 70 % at `maxDistance`.
    float nearDistance = 12;
    float maxDistance = 60;
    bool showFull = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("size", &HealthBars::size, Range{1, 1000});
        f("border", &HealthBars::border, Range{0, 100});
        f("lift", &HealthBars::lift, Range{-1000, 1000});
        f("backColor", &HealthBars::backColor);
        f("fillTop", &HealthBars::fillTop);
        f("fillBottom", &HealthBars::fillBottom);
        f("nearDistance", &HealthBars::nearDistance, Range{0, 100000});
        f("maxDistance", &HealthBars::maxDistance, Range{0.01, 100000});
        f("showFull", &HealthBars::showFull);
    }

    /// Where `bar` is drawn as `camera` sees it: its outer rectangle in this graphic's
    /// own space (canvas units, y up, origin at the pivot) and its opacity. False when
    /// it is not drawn.
    bool place(const HealthBar& bar, const Camera& camera, ui::Rect& outer, float& opacity) const;

    void OnPopulateMesh(ui::VertexBuilder& vb) override;
    bool Raycast(Vec2 screenPoint) const override;

  private:
    /// What every bar of a frame is placed with, found once for all of them.
    struct View {
        Vec3 eye;    // the camera's position
        Vec3 pivot;  // this graphic's pivot on the screen
        float scale = 0;
    };
    /// False when nothing can be drawn (no canvas).
    bool view(const Camera& camera, View& out) const;
    bool placeIn(const HealthBar& bar, const Camera& camera, const View& v, ui::Rect& outer,
                 float& opacity) const;
};

}  // namespace ew
