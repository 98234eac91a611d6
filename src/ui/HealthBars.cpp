/*
 * Builds one mesh with a backing quad and a shaded fill for each shown bar of this object's world.
 * OnPopulateMesh reads the camera and canvas values once through view, then placeIn turns bars
 * down or gives their rectangle and opacity. The public place runs the same two steps for a single
 * bar, so both follow the same rules.
 */
#include "ui/HealthBars.h"

#include <algorithm>

#include "combat/HealthBar.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiAtlas.h"

namespace ew {

EW_REGISTER_COMPONENT(HealthBars)

namespace {

/// A bar at `maxDistance` is this much of its size close by.
constexpr float kFarScale = 0.7f;
/// The share of `maxDistance` over which a bar fades out.
constexpr float kFadeShare = 0.2f;

Color32 faded(const Color& c, const Color& tint, float opacity) {
    Color t{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * opacity};
    return Color32::FromColor(t);
}

}  // namespace

bool HealthBars::Raycast(Vec2 screenPoint) const {
    (void)screenPoint;
    return false;
}

bool HealthBars::view(const Camera& camera, View& out) const {
    const ui::Canvas* c = canvas();
    if (!c) return false;
    out.eye = camera.transform().position();
    out.pivot = transform().position();
    out.scale = c->scaleFactor();
    return true;
}

bool HealthBars::place(const HealthBar& bar, const Camera& camera, ui::Rect& outer,
                       float& opacity) const {
    View v;
    return view(camera, v) && placeIn(bar, camera, v, outer, opacity);
}

bool HealthBars::placeIn(const HealthBar& bar, const Camera& camera, const View& v,
                         ui::Rect& outer, float& opacity) const {
    const float fill = bar.fill();
    if (fill <= 0 || (fill >= 1 && !showFull)) return false;
    const Vec3 at = bar.transform().position();
    const float distance = Vec3::Distance(at, v.eye);
    // Written as a negation so that a NaN distance is turned down too.
    if (!(distance < maxDistance)) return false;
    const Vec3 screen = camera.WorldToScreenPoint(at);
    if (screen.z <= camera.nearClipPlane) return false;
    const float s = v.scale;
    if (!(s > 0)) return false;
    // From screen pixels to canvas units about the pivot: with the pivot at 960, a point at 1160
    // and a scale of 2, x is 100.
    const Vec2 anchor{(screen.x - v.pivot.x) / s, (screen.y - v.pivot.y) / s};
    // The floor of 1e-3 keeps the division valid when nearDistance is not below maxDistance. With
    // the defaults, a distance of 36 gives 24 / 48 = 0.5, hence k = 0.85.
    const float far = std::clamp(
        (distance - nearDistance) / std::max(maxDistance - nearDistance, 1e-3f), 0.0f, 1.0f);
    const float k = 1 - (1 - kFarScale) * far;
    const Vec2 sz{size.x * k * bar.length, size.y * k};
    outer = {anchor.x - sz.x * 0.5f, anchor.y + lift, sz.x, sz.y};
    // With maxDistance 60 the fade spans 12 units: full opacity up to 48, half at 54.
    opacity = std::clamp((maxDistance - distance) / (maxDistance * kFadeShare), 0.0f, 1.0f) *
              std::clamp(bar.opacity, 0.0f, 1.0f);
    return opacity > 0;
}

void HealthBars::OnPopulateMesh(ui::VertexBuilder& vb) {
    const Camera* camera = Camera::main();
    if (!camera) return;
    const Vec2 w = ui::UiAtlas::instance().whiteUv();
    // A rectangle of no size, so the backing's corners all sample the same white point.
    const ui::Rect uv{w.x, w.y, 0, 0};
    View v;
    if (!view(*camera, v)) return;
    const World* mine = &world();
    HealthBar::all().forEach([&](HealthBar& bar) {
        if (&bar.world() != mine || !bar.isActiveAndEnabled()) return;
        ui::Rect outer;
        float opacity = 0;
        if (!placeIn(bar, *camera, v, outer, opacity)) return;
        addQuad(vb, outer, uv, faded(backColor, color, opacity));
        // Capped at 30 % of the shorter side, so a thick border still leaves room for the fill.
        const float b = std::min(border, std::min(outer.width, outer.height) * 0.3f);
        const float innerW = outer.width - 2 * b, innerH = outer.height - 2 * b;
        if (innerW <= 0 || innerH <= 0) return;
        const float x0 = outer.x + b, y0 = outer.y + b;
        const float x1 = x0 + innerW * bar.fill(), y1 = y0 + innerH;
        const Color32 top = faded(fillTop, color, opacity),
                      bottom = faded(fillBottom, color, opacity);
        // Read after addQuad, as the backing's vertices come before the fill's in the same
        // builder.
        const auto first = static_cast<std::uint32_t>(vb.currentVertCount());
        vb.AddVert({x0, y0}, bottom, w);
        vb.AddVert({x0, y1}, top, w);
        vb.AddVert({x1, y1}, top, w);
        vb.AddVert({x1, y0}, bottom, w);
        vb.AddTriangle(first, first + 1, first + 2);
        vb.AddTriangle(first, first + 2, first + 3);
    });
}

}  // namespace ew
