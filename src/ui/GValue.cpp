/*
 * Converts the variant into the two forms widgets need, a float for bars and a text for labels, by
 * testing the held type in turn. toString is a wrapper over writeText, so both give the same text.
 */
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
    std::string out;
    writeText(out);
    return out;
}

void GValue::writeText(std::string& out) const {
    if (const std::string* s = getIf<std::string>()) {
        out.assign(*s);
    } else if (const int* i = getIf<int>()) {
        out.clear();
        appendInt(out, *i);
    } else if (const bool* b = getIf<bool>()) {
        out.assign(*b ? "True" : "False");
    } else if (const float* f = getIf<float>()) {
        // Handled apart because std::to_chars would write "nan" and "inf" here.
        if (std::isnan(*f)) {
            out.assign("NaN");
        } else if (std::isinf(*f)) {
            out.assign(*f > 0 ? "Infinity" : "-Infinity");
        } else {
            std::array<char, 32> buf{};
            // Without a format or precision, to_chars gives the shortest text that reads back the
            // same, so 2.5f becomes "2.5" and 3.0f becomes "3".
            auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), *f);
            (void)ec;  // 32 characters hold any float
            out.assign(buf.data(), end);
        }
    } else {
        out.clear();
    }
}

void appendInt(std::string& out, long long value) {
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    (void)ec;  // 24 characters hold any 64-bit integer
    // Appends and never clears, so callers can join parts such as "12", "/" and "34"; whoever
    // wants only the number clears first.
    out.append(buf.data(), end);
}

}  // namespace ew
