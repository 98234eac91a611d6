#pragma once

#include <cstdint>

#include "platform/math/Color.h"

namespace ew {

/// An RGBA colour in bytes: vertex colours, textures, anything stored compactly.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    /// Transparent black, (0, 0, 0, 0).
    constexpr Color32() = default;
    /// From bytes; alpha defaults to opaque.
    constexpr Color32(std::uint8_t red, std::uint8_t green, std::uint8_t blue,
                      std::uint8_t alpha = 255)
        : r(red), g(green), b(blue), a(alpha) {}

    /// Each channel clamped to [0, 1] and rounded to the nearest byte (halves to even).
    static Color32 FromColor(const Color& c);
    /// Each byte divided by 255.
    Color ToColor() const;

    /// Per-channel interpolation, t clamped to [0, 1]; channels are truncated toward zero.
    static Color32 Lerp(const Color32& from, const Color32& to, float t);
};

/// Exact channel-wise comparison.
constexpr bool operator==(const Color32& x, const Color32& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(const Color32& x, const Color32& y) {
    return !(x == y);
}

}  // namespace ew
