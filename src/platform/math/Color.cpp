/*
 * Blends colours and converts them to and from hex text. Both text directions pass through
 * Color32, so a round trip keeps only byte precision and ToHex always writes alpha.
 */
#include "platform/math/Color.h"

#include <cstdint>

#include "platform/math/Color32.h"
#include "platform/math/Mathf.h"

namespace ew {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color Color::Lerp(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

std::optional<Color> Color::FromHex(std::string_view text) {
    if (text.empty() || text[0] != '#') return std::nullopt;
    const std::string_view digits = text.substr(1);
    // An even length also guarantees that digits[i + 1] below stays in range.
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int hi = HexDigit(digits[i]);
        const int lo = HexDigit(digits[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "#FF8000", i = 2 reads '8' and '0', giving 8 * 16 + 0 = 128 in bytes[1]; with six
        // digits bytes[3] keeps its 255.
        bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return Color32(bytes[0], bytes[1], bytes[2], bytes[3]).ToColor();
}

std::string Color::ToHex() const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const Color32 c = Color32::FromColor(*this);
    std::string out = "#";
    for (std::uint8_t v : {c.r, c.g, c.b, c.a}) {
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

}  // namespace ew
