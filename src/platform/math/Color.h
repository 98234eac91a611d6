#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ew {

/// A linear RGBA colour with float channels, nominally in [0, 1] (values outside are kept:
/// lighting and tints may go above 1). The default is (0, 0, 0, 0), fully transparent black.
/// Comparison with == is exact, like the vectors.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    /// Transparent black, (0, 0, 0, 0).
    constexpr Color() = default;
    /// From channels; alpha defaults to opaque.
    constexpr Color(float red, float green, float blue, float alpha = 1)
        : r(red), g(green), b(blue), a(alpha) {}

    /// Opaque named colours.
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    /// Transparent black.
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    /// A warm yellow, (255, 235, 4) in bytes, rather than pure (1, 1, 0).
    static constexpr Color yellow() { return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}; }

    /// a + (b − a)·t per channel, t clamped to [0, 1].
    static Color Lerp(const Color& a, const Color& b, float t);
    /// a + (b − a)·t per channel, for any t.
    static constexpr Color LerpUnclamped(const Color& from, const Color& to, float t) {
        return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
    }

    /// Parse "#RRGGBB" or "#RRGGBBAA" (hex digits in either case; alpha defaults to FF).
    /// Anything else, including a missing '#', gives no value.
    static std::optional<Color> FromHex(std::string_view text);
    /// "#RRGGBBAA" of the channels clamped and rounded to bytes.
    std::string ToHex() const;
};

/// Channel-wise sum and difference.
constexpr Color operator+(const Color& x, const Color& y) {
    return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a};
}
constexpr Color operator-(const Color& x, const Color& y) {
    return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a};
}
/// Channel-wise product (tinting).
constexpr Color operator*(const Color& x, const Color& y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
/// Every channel, alpha included, scaled.
constexpr Color operator*(const Color& c, float s) {
    return {c.r * s, c.g * s, c.b * s, c.a * s};
}
constexpr Color operator*(float s, const Color& c) {
    return c * s;
}
constexpr Color operator/(const Color& c, float s) {
    return {c.r / s, c.g / s, c.b / s, c.a / s};
}
/// Exact channel-wise comparison.
constexpr bool operator==(const Color& x, const Color& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
constexpr bool operator!=(const Color& x, const Color& y) {
    return !(x == y);
}

}  // namespace ew
