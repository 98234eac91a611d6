#pragma once

#include <string>
#include <utility>
#include <variant>

namespace ew {

/// A dynamically typed value passed between gameplay and UI widgets: nothing,
/// a bool, an int, a float or a text. Getters return one; actions take a list.
class GValue {
public:
    using Storage = std::variant<std::monostate, bool, int, float, std::string>;

    /// Nothing.
    GValue() = default;
    GValue(bool b) : v_(b) {}
    GValue(int i) : v_(i) {}
    GValue(float f) : v_(f) {}
    /// Stored as a float: game values are single precision.
    GValue(double d) : v_(static_cast<float>(d)) {}
    GValue(std::string s) : v_(std::move(s)) {}
    /// A text (not a bool, which a bare pointer would otherwise become).
    GValue(const char* s) : v_(std::string(s)) {}

    /// True when the value is nothing.
    bool empty() const { return std::holds_alternative<std::monostate>(v_); }
    /// True when the value is of type T.
    template <class T>
    bool is() const {
        return std::holds_alternative<T>(v_);
    }
    /// The value as T, or nullptr when it is of another type.
    template <class T>
    const T* getIf() const {
        return std::get_if<T>(&v_);
    }
    const Storage& storage() const { return v_; }

    /// The value as a number, for bars: floats as they are, ints converted,
    /// bools 1 or 0, nothing and texts 0.
    float asFloat() const;
    /// The text a UI text shows for the value: ints as "12", floats in the
    /// shortest form that reads back the same ("2.5", "3", "NaN", "Infinity"),
    /// bools "True" or "False", texts as they are, nothing as "".
    std::string toString() const;
    /// The same text into `out`, in the storage it already has (no allocation
    /// once it is large enough).
    void writeText(std::string& out) const;

    friend bool operator==(const GValue&, const GValue&) = default;

private:
    Storage v_;
};

/// Appends `value` in decimal to `out` (for text getters that format in place).
void appendInt(std::string& out, long long value);

}  // namespace ew
