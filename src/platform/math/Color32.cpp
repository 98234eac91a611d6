/*
 * Converts between float and byte colours and blends bytes. Converting to bytes rounds, while
 * blending truncates.
 */
#include "platform/math/Color32.h"

#include "platform/math/Mathf.h"

namespace ew {
namespace {

std::uint8_t ToByte(float channel) {
    // Clamping first keeps the product within 0–255 before the narrowing cast; 0.5 gives 127.5,
    // which rounds to 128.
    return static_cast<std::uint8_t>(Mathf::Round(Mathf::Clamp01(channel) * 255.0f));
}

std::uint8_t LerpByte(std::uint8_t from, std::uint8_t to, float t) {
    // The difference is taken as int, so it may be negative when fading down.
    return static_cast<std::uint8_t>(static_cast<float>(from) + static_cast<float>(to - from) * t);
}

}  // namespace

Color32 Color32::FromColor(const Color& c) {
    return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Color Color32::ToColor() const {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

Color32 Color32::Lerp(const Color32& from, const Color32& to, float t) {
    t = Mathf::Clamp01(t);
    return {LerpByte(from.r, to.r, t), LerpByte(from.g, to.g, t), LerpByte(from.b, to.b, t),
            LerpByte(from.a, to.a, t)};
}

}  // namespace ew
