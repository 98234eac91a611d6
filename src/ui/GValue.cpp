#include "ui/GValue.h"

#include <array>
#include <charconv>
#include <cmath>

namespace ew {

float GValue::asFloat() const {
    if (const float* f = getIf<float>()) return *f;
    if (const int* i = getIf<int>()) return static_cast<float>(*i);
    if (const bool* b = getIf<bool>()) return *b ? 1.0f : 0.0f;
    return 0.0f;
}

std::string GValue::toString() const {
    if (const std::string* s = getIf<std::string>()) return *s;
    if (const int* i = getIf<int>()) return std::to_string(*i);
    if (const bool* b = getIf<bool>()) return *b ? "True" : "False";
    if (const float* f = getIf<float>()) {
        if (std::isnan(*f)) return "NaN";
        if (std::isinf(*f)) return *f > 0 ? "Infinity" : "-Infinity";
        std::array<char, 32> buf{};
        auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), *f);
        (void)ec;  // 32 characters hold any float
        return std::string(buf.data(), end);
    }
    return {};
}

}  // namespace ew
