#include "ui/HitFlash.h"

#include <algorithm>
#include <array>

#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "flow/PlayerSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiAtlas.h"

namespace ew {

EW_REGISTER_COMPONENT(HitFlash)

namespace {

/// Unscaled frames are held to this, so a stall does not skip a flash.
constexpr float kLongestFrame = 0.1f;
/// Where the fade to nothing has its knee: the opacity there is kKneeAlpha of the edge's.
constexpr float kKnee = 0.4f;
constexpr float kKneeAlpha = 0.35f;

}  // namespace

float HitFlash::strengthFor(float damage, float maxhp) const {
    if (!(damage > 0) || !(maxhp > 0)) return 0;
    const float share = damage / maxhp / fullShare;
    return std::clamp(leastStrength + (1 - leastStrength) * share, 0.0f, 1.0f);
}

float HitFlash::strength() const {
    if (length_ <= 0 || age_ >= length_) return 0;
    const float left = 1 - age_ / length_;
    return strength_ * left * left;
}

float HitFlash::alpha() const {
    return peakAlpha * strength();
}

void HitFlash::flash(float damage, float maxhp) {
    if (PlayerSettings::reducedMotion()) return;
    const float s = std::max(strength(), strengthFor(damage, maxhp));
    if (s <= 0) return;
    strength_ = s;
    age_ = 0;
    length_ = shortest + (longest - shortest) * s;
}

void HitFlash::Update() {
    age_ += std::min(Time::unscaledDeltaTime(), kLongestFrame);
    if (PlayerSettings::reducedMotion()) strength_ = 0;
    Player* p = BasicPlayerController::pl.get();
    if (p != watched_.get()) {
        // A new character (a spawn, a retry): its health starts afresh.
        watched_ = p;
        if (p) lastHP_ = p->HP;
        return;
    }
    if (!p) return;
    if (p->HP < lastHP_) flash(lastHP_ - p->HP, static_cast<float>(p->maxhp));
    lastHP_ = p->HP;
}

bool HitFlash::Raycast(Vec2 screenPoint) const {
    (void)screenPoint;
    return false;
}

void HitFlash::OnPopulateMesh(ui::VertexBuilder& vb) {
    const float a = alpha();
    ui::RectTransform* rt = rectTransform();
    if (a <= 0 || !rt) return;
    const ui::Rect r = rt->rect();
    // The red recedes toward the edge as it fades.
    const float reach = std::min(r.width, r.height) * depth * (0.6f + 0.4f * strength());
    Color32 edge = vertexColor();
    const float edgeAlpha = static_cast<float>(edge.a) * a;
    auto withAlpha = [&](float alphaShare) {
        Color32 c = edge;
        c.a = static_cast<std::uint8_t>(std::clamp(edgeAlpha * alphaShare, 0.0f, 255.0f));
        return c;
    };
    const Vec2 uv = ui::UiAtlas::instance().whiteUv();
    // Three nested rectangles: the edge, the knee, the inside where the red is gone.
    const std::array<float, 3> inset{0, reach * kKnee, reach};
    const std::array<Color32, 3> colors{withAlpha(1), withAlpha(kKneeAlpha), withAlpha(0)};
    const auto first = static_cast<std::uint32_t>(vb.currentVertCount());
    for (int ring = 0; ring < 3; ++ring) {
        const float d = inset[static_cast<std::size_t>(ring)];
        const Color32 c = colors[static_cast<std::size_t>(ring)];
        const float x0 = r.x + d, y0 = r.y + d, x1 = r.x + r.width - d, y1 = r.y + r.height - d;
        vb.AddVert({x0, y0}, c, uv);  // bottom left
        vb.AddVert({x0, y1}, c, uv);  // top left
        vb.AddVert({x1, y1}, c, uv);  // top right
        vb.AddVert({x1, y0}, c, uv);  // bottom right
    }
    // Each band between two rectangles is four trapezoids, one per side.
    for (std::uint32_t ring = 0; ring < 2; ++ring) {
        const std::uint32_t outer = first + ring * 4, inner = outer + 4;
        for (std::uint32_t side = 0; side < 4; ++side) {
            const std::uint32_t next = (side + 1) % 4;
            vb.AddTriangle(outer + side, outer + next, inner + next);
            vb.AddTriangle(outer + side, inner + next, inner + side);
        }
    }
}

}  // namespace ew
