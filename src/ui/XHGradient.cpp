/*
 * Recolours a graphic's vertices along one axis. ModifyMesh takes the triangles out of the builder
 * as a plain list, hands them to ModifyVertices and puts them back in place of the old geometry.
 * Tween colours are written into the public colour fields, so the last ones stay when a tween is
 * gone.
 */
#include "ui/XHGradient.h"

#include <algorithm>
#include <string>

#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "ui/tween/XTweenAlpha.h"
#include "ui/tween/XTweenColor.h"

namespace ew {

EW_REGISTER_COMPONENT(XHGradient)

namespace {

// Tween values reach the gradient truncated, as the vertex bytes do: alpha 0.5 is 127.
std::uint8_t toByte(float channel) {
    // The clamp comes first because converting a float that does not fit the byte is undefined.
    return static_cast<std::uint8_t>(Mathf::Clamp01(channel) * 255.0f);
}

}  // namespace

void XHGradient::ModifyMesh(ui::VertexBuilder& vh) {
    if (!IsActive()) return;
    std::vector<UiVertex> list;
    vh.GetUIVertexStream(list);
    ModifyVertices(list);
    vh.Clear();
    vh.AddUIVertexTriangleStream(list);
}

void XHGradient::ModifyVertices(std::vector<UiVertex>& vertexList) {
    if (const auto* tween = GetComponent<XTweenColor>()) {
        const Color& c = tween->value;
        topColor = Color32(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a));
    }
    // Runs after the colour tween so that, with both present, this alpha replaces the one just set
    // on the top colour.
    if (const auto* tween = GetComponent<XTweenAlpha>()) {
        topColor.a = bottomColor.a = toByte(tween->value);
    }
    if (!IsActive() || vertexList.empty()) return;

    auto along = [this](const UiVertex& v) { return hor ? v.position.x : v.position.y; };
    float lowest = along(vertexList.front());
    float highest = lowest;
    for (const UiVertex& v : vertexList) {
        lowest = std::min(lowest, along(v));
        highest = std::max(highest, along(v));
    }
    const float span = highest - lowest;
    for (UiVertex& v : vertexList) {
        // A flat list (nothing to span) takes the bottom colour rather than dividing by zero.
        const float t = span > 0 ? (along(v) - lowest) / span : 0.0f;
        // With positions from 10 to 30, a vertex at 15 has t = 0.25, a quarter of the way from
        // bottomColor to topColor.
        v.color = Color32::Lerp(bottomColor, topColor, t);
    }
}

}  // namespace ew
