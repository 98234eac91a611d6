#include "ui/XHGradient.h"

#include <algorithm>
#include <string>

#include "platform/core/Register.h"
#include "platform/math/Mathf.h"
#include "ui/tween/XTweenAlpha.h"
#include "ui/tween/XTweenColor.h"

namespace ew {

EW_REGISTER_COMPONENT(XHGradient)

const char* FieldType<Color32, void>::name() {
    return "colour in bytes";
}

void FieldType<Color32, void>::load(Color32& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        auto c = Color::FromHex(j.get<std::string>());
        if (!c) {
            ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" +
                     j.get<std::string>() + "\"");
        }
        v = Color32::FromColor(*c);
        return;
    }
    const char* expected = "a colour \"#RRGGBBAA\" or [r, g, b(, a)] with bytes 0..255";
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        ctx.fail(std::string("expected ") + expected + ", got " + describeJson(j));
    }
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number_integer() || j[i].get<long long>() < 0 || j[i].get<long long>() > 255) {
            ctx.fail(std::string("expected ") + expected + ", got " + j.dump());
        }
        bytes[i] = static_cast<std::uint8_t>(j[i].get<long long>());
    }
    v = Color32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

nlohmann::json FieldType<Color32, void>::save(const Color32& v) {
    return {v.r, v.g, v.b, v.a};
}

namespace {

// Tween values reach the gradient truncated, as the vertex bytes do: alpha 0.5 is 127.
std::uint8_t toByte(float channel) {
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
        v.color = Color32::Lerp(bottomColor, topColor, t);
    }
}

}  // namespace ew
