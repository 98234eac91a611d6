#pragma once

#include <algorithm>

#include "platform/core/Reflection.h"
#include "platform/math/Vec2.h"

namespace ew::ui {

/// An axis-aligned rectangle: its minimum corner (x, y) and its size. Which way
/// y grows depends on the space it is in (see docs/ui.md): canvas units and
/// screen points grow upwards, window pixels downwards.
struct Rect {
    EW_STRUCT()
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    constexpr Rect() = default;
    constexpr Rect(float xMinimum, float yMinimum, float w, float h)
        : x(xMinimum), y(yMinimum), width(w), height(h) {}
    /// The rectangle spanning two corners given in any order.
    static constexpr Rect MinMax(Vec2 a, Vec2 b) {
        Vec2 lo = Vec2::Min(a, b), hi = Vec2::Max(a, b);
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }

    constexpr float xMin() const { return x; }
    constexpr float yMin() const { return y; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    /// True when `p` lies inside, edges at the minimum included, at the maximum excluded.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    /// The common part of two rectangles (zero size when they do not meet).
    static constexpr Rect Intersect(const Rect& a, const Rect& b) {
        float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }

    template <class F>
    static void Describe(F& f) {
        f("x", &Rect::x);
        f("y", &Rect::y);
        f("width", &Rect::width);
        f("height", &Rect::height);
    }
};

constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace ew::ui
