/*
 * Draws white pictures whose alpha channel holds the shape's coverage. A few distance helpers
 * (disc, rounded box, polygon, tapered and curved strokes) are joined with min, smoothUnion and
 * subtract into one function per icon, and render() samples such a function at each pixel's
 * centre. icon() picks the function by name, while the panel, frame, disc and ring build theirs
 * from pixel measures divided by the picture's size. The pictures depend on nothing but the
 * arguments, so calls may come in any order.
 */
#include "platform/ui/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/math/Vec2.h"

namespace ew::ui {
namespace {

// Shapes are signed distance functions in a unit square (x right, y down):
// negative inside, positive outside. Coverage comes from the distance in pixels,
// which gives every edge the same one-pixel soft ramp at any picture size.
using Shape = std::function<float(Vec2)>;

float length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float circleD(Vec2 p, Vec2 c, float r) {
    return length(p - c) - r;
}

// `half` is the whole half extent, rounded corners included: the box is shrunk by `radius` and its
// distance then reduced by the same amount. When `radius` equals the smaller half extent, as with
// {0.06, 0.18} and 0.06 in wings(), the ends become half circles.
float boxD(Vec2 p, Vec2 c, Vec2 half, float radius) {
    Vec2 q{std::abs(p.x - c.x) - half.x + radius, std::abs(p.y - c.y) - half.y + radius};
    Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    // One of the first two terms is zero at any point: the length counts outside the shrunken box,
    // the min term inside it.
    return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// A stroke from a to b whose half-width goes from ra to rb.
float taperedSegmentD(Vec2 p, Vec2 a, Vec2 b, float ra, float rb) {
    Vec2 pa = p - a, ba = b - a;
    // h is the nearest place along the stroke, 0 at a and 1 at b. The floor under the divisor
    // keeps a stroke of no length from dividing zero by zero; it then becomes a disc of radius ra.
    float h = std::clamp(Vec2::Dot(pa, ba) / std::max(Vec2::Dot(ba, ba), 1e-9f), 0.0f, 1.0f);
    return length(pa - ba * h) - (ra + (rb - ra) * h);
}

// A polygon of any shape (even-odd inside test, distance to the nearest edge).
float polygonD(Vec2 p, const std::vector<Vec2>& v) {
    // Distances stay squared until the return, so one square root serves all edges. The first
    // vertex seeds the minimum, hence v must not be empty.
    float d = Vec2::Dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        Vec2 e = v[j] - v[i], w = p - v[i];
        // The edge's squared length is the divisor, so neighbouring vertices must differ.
        Vec2 b = w - e * std::clamp(Vec2::Dot(w, e) / Vec2::Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Vec2::Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // The sign flips for each edge that crosses the horizontal line through p on one side of
        // it. Pairing >= with < counts a vertex shared by two edges once, and the winding
        // direction of the points does not matter.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// A curved stroke through `points` (a quadratic Bézier sampled into segments),
// thin at both ends and `width` at its middle.
float curvedStrokeD(Vec2 p, Vec2 a, Vec2 control, Vec2 b, float endWidth, float width) {
    constexpr int kSteps = 10;
    float d = 1e9f;
    auto at = [&](float t) {
        return a * ((1 - t) * (1 - t)) + control * (2 * (1 - t) * t) + b * (t * t);
    };
    // Both widths are half-widths, as taperedSegmentD takes them. The sine is 0 at the ends and 1
    // at t = 0.5, so claw()'s strokes go from 0.012 to 0.065 and back.
    auto w = [&](float t) { return endWidth + (width - endWidth) * std::sin(t * 3.14159265f); };
    for (int i = 0; i < kSteps; ++i) {
        float t0 = static_cast<float>(i) / kSteps, t1 = static_cast<float>(i + 1) / kSteps;
        // Neighbouring segments share an end point and its width, so the stroke has no gaps or
        // steps.
        d = std::min(d, taperedSegmentD(p, at(t0), at(t1), w(t0), w(t1)));
    }
    return d;
}

// k is the range of the blend and must not be zero. Where the distances differ by k or more this
// is a plain min; where they are equal the result is k/4 lower, which fills the joint: a = b =
// 0.02 with k = 0.12 gives -0.01, inside.
float smoothUnion(float a, float b, float k) {
    float h = std::clamp(0.5f + 0.5f * (b - a) / k, 0.0f, 1.0f);
    return b + (a - b) * h - k * h * (1 - h);
}

float subtract(float from, float cut) {
    // Negating `cut` swaps its inside and outside, so max keeps what is in `from` but not in
    // `cut`. The order of the arguments matters.
    return std::max(from, -cut);
}

ew::Image render(int size, const Shape& shape) {
    ew::Image img(size, size);
    const float px = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Vec2 p{(static_cast<float>(x) + 0.5f) * px, (static_cast<float>(y) + 0.5f) * px};
            // Dividing by px turns the distance into pixels: half a pixel outside gives 0, the
            // edge itself 0.5 (alpha 128) and half a pixel inside 1.
            float coverage = std::clamp(0.5f - shape(p) / px, 0.0f, 1.0f);
            std::uint8_t* o = img.pixel(x, y);
            // Transparent pixels are white too, so that mixing neighbouring pixels when the
            // picture is scaled brings no dark colour into the edge.
            o[0] = o[1] = o[2] = 255;
            o[3] = static_cast<std::uint8_t>(std::lround(coverage * 255.0f));
        }
    }
    return img;
}

float flame(Vec2 p) {
    float body = circleD(p, {0.5f, 0.64f}, 0.27f);
    float tip = polygonD(p, {{0.52f, 0.04f}, {0.78f, 0.56f}, {0.24f, 0.58f}});
    float side = polygonD(p, {{0.24f, 0.22f}, {0.42f, 0.5f}, {0.24f, 0.6f}});
    float outer = smoothUnion(smoothUnion(body, tip, 0.12f), side, 0.08f);
    float innerBody = circleD(p, {0.5f, 0.74f}, 0.12f);
    float innerTip = polygonD(p, {{0.5f, 0.4f}, {0.62f, 0.72f}, {0.38f, 0.72f}});
    // The inner flame is a hole. It is cut after the outer parts are blended, as a later
    // smoothUnion could fill it again.
    return subtract(outer, smoothUnion(innerBody, innerTip, 0.06f));
}

float claw(Vec2 p) {
    float d = 1e9f;
    for (int i = 0; i < 3; ++i) {
        // The same stroke three times, each 0.2 further right.
        float o = 0.2f * static_cast<float>(i);
        d = std::min(d, curvedStrokeD(p, {0.4f + o, 0.1f}, {0.16f + o, 0.42f}, {0.14f + o, 0.9f},
                                      0.012f, 0.065f));
    }
    return d;
}

float fangs(Vec2 p) {
    float jaw = boxD(p, {0.5f, 0.26f}, {0.4f, 0.1f}, 0.09f);
    // Taking a constant off a distance grows the shape by that much and rounds its outer corners.
    float left = polygonD(p, {{0.2f, 0.3f}, {0.44f, 0.3f}, {0.31f, 0.88f}}) - 0.015f;
    float right = polygonD(p, {{0.56f, 0.3f}, {0.8f, 0.3f}, {0.69f, 0.88f}}) - 0.015f;
    float middle = polygonD(p, {{0.44f, 0.3f}, {0.56f, 0.3f}, {0.5f, 0.52f}});
    float teeth = std::min(std::min(left, right), middle);
    return smoothUnion(jaw, teeth, 0.03f);
}

float grab(Vec2 p) {
    float palm = circleD(p, {0.5f, 0.24f}, 0.15f);
    float d = palm;
    // Three talons closing in below the palm.
    d = smoothUnion(
        d, curvedStrokeD(p, {0.38f, 0.34f}, {0.04f, 0.62f}, {0.38f, 0.9f}, 0.012f, 0.075f), 0.04f);
    d = smoothUnion(d, curvedStrokeD(p, {0.5f, 0.42f}, {0.5f, 0.66f}, {0.5f, 0.8f}, 0.012f, 0.07f),
                    0.04f);
    d = smoothUnion(
        d, curvedStrokeD(p, {0.62f, 0.34f}, {0.96f, 0.62f}, {0.62f, 0.9f}, 0.012f, 0.075f), 0.04f);
    return d;
}

// Describes the right wing alone; wings() mirrors it for the left.
float wing(Vec2 p) {
    // Leading edge up to the wing tip, then finger tips with scallops between them.
    float w = polygonD(p, {{0.54f, 0.52f},
                           {0.7f, 0.24f},
                           {0.98f, 0.1f},
                           {0.95f, 0.44f},
                           {0.84f, 0.66f},
                           {0.66f, 0.72f},
                           {0.56f, 0.64f}});
    w = subtract(w, circleD(p, {0.96f, 0.64f}, 0.11f));
    w = subtract(w, circleD(p, {0.75f, 0.8f}, 0.09f));
    return w;
}

float wings(Vec2 p) {
    float right = wing(p);
    // Sampling at 1 - x mirrors the shape about the picture's middle and leaves its distances
    // unchanged.
    float left = wing({1.0f - p.x, p.y});
    float body = boxD(p, {0.5f, 0.5f}, {0.06f, 0.18f}, 0.06f);
    return std::min(std::min(left, right), body);
}

float camera(Vec2 p) {
    float body = boxD(p, {0.5f, 0.58f}, {0.4f, 0.26f}, 0.07f);
    float bump = boxD(p, {0.5f, 0.3f}, {0.15f, 0.07f}, 0.04f);
    float shell = std::min(body, bump);
    float lensHole = circleD(p, {0.5f, 0.59f}, 0.17f);
    float lens = circleD(p, {0.5f, 0.59f}, 0.1f);
    // The lens is added after the hole is cut, otherwise the hole (radius 0.17) would remove it
    // (radius 0.1). A clear ring 0.07 wide stays between them.
    return std::min(subtract(shell, lensHole), lens);
}

float pause(Vec2 p) {
    return std::min(boxD(p, {0.35f, 0.5f}, {0.09f, 0.3f}, 0.04f),
                    boxD(p, {0.65f, 0.5f}, {0.09f, 0.3f}, 0.04f));
}

float heart(Vec2 p) {
    float l = circleD(p, {0.34f, 0.38f}, 0.19f);
    float r = circleD(p, {0.66f, 0.38f}, 0.19f);
    float bottom = polygonD(p, {{0.155f, 0.4f}, {0.845f, 0.4f}, {0.5f, 0.88f}});
    // The lobes meet in a plain min, which keeps the notch sharp; the blend applies where they
    // join the triangle.
    return smoothUnion(std::min(l, r), bottom, 0.1f);
}

float arrow(Vec2 p) {
    float head = polygonD(p, {{0.5f, 0.1f}, {0.86f, 0.5f}, {0.14f, 0.5f}}) - 0.02f;
    float stem = boxD(p, {0.5f, 0.66f}, {0.12f, 0.22f}, 0.03f);
    return std::min(head, stem);
}

float play(Vec2 p) {
    return polygonD(p, {{0.3f, 0.16f}, {0.84f, 0.5f}, {0.3f, 0.84f}}) - 0.04f;
}

float gear(Vec2 p) {
    constexpr int kTeeth = 8;
    constexpr float kPi = 3.14159265f;
    Vec2 q = p - Vec2{0.5f, 0.5f};
    // Fold every tooth onto the one pointing right.
    float angle = std::atan2(q.y, q.x);
    const float sector = 2 * kPi / kTeeth;
    // fmod keeps the sign of its first argument, so 2 * kPi is added to make it positive. The half
    // sector centres the result on zero: 50 degrees becomes 432.5, then 27.5 after the modulo by
    // 45, then 5, which is its offset from the tooth at 45.
    angle = std::fmod(angle + sector * 0.5f + 2 * kPi, sector) - sector * 0.5f;
    float r = length(q);
    Vec2 folded{r * std::cos(angle) + 0.5f, r * std::sin(angle) + 0.5f};
    // The tooth starts at x = 0.74, inside the disc's edge at 0.81, so that the two overlap
    // without a seam.
    float tooth = boxD(folded, {0.84f, 0.5f}, {0.1f, 0.075f}, 0.03f);
    float ring = circleD(p, {0.5f, 0.5f}, 0.31f);
    return subtract(std::min(ring, tooth), circleD(p, {0.5f, 0.5f}, 0.13f));
}

float star(Vec2 p) {
    constexpr float kPi = 3.14159265f;
    std::vector<Vec2> v;
    for (int i = 0; i < 10; ++i) {
        // Starts at the top, since y points down, and turns 36 degrees a step, outer and inner
        // points alternating. The centre at 0.54 leaves about 0.1 above the top point and below
        // the lowest ones.
        float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        float r = i % 2 == 0 ? 0.44f : 0.19f;
        v.push_back({0.5f + r * std::cos(a), 0.54f + r * std::sin(a)});
    }
    return polygonD(p, v) - 0.02f;
}

float power(Vec2 p) {
    constexpr float kStroke = 0.065f;
    // The absolute value measures the distance to the circle's line, so this is a band of radii
    // 0.235 to 0.365.
    float ring = std::abs(circleD(p, {0.5f, 0.55f}, 0.3f)) - kStroke;
    float gap = polygonD(p, {{0.5f, 0.55f}, {0.2f, 0.0f}, {0.8f, 0.0f}});
    float bar = taperedSegmentD(p, {0.5f, 0.12f}, {0.5f, 0.5f}, kStroke, kStroke);
    // `gap - 0.06f` widens the wedge that opens the ring. The bar lies in that wedge and so must
    // join after the cut.
    return std::min(subtract(ring, gap - 0.06f), bar);
}

float back(Vec2 p) {
    float head = polygonD(p, {{0.12f, 0.5f}, {0.5f, 0.16f}, {0.5f, 0.84f}}) - 0.02f;
    float stem = boxD(p, {0.62f, 0.5f}, {0.24f, 0.1f}, 0.03f);
    return std::min(head, stem);
}

float closeCross(Vec2 p) {
    return std::min(taperedSegmentD(p, {0.22f, 0.22f}, {0.78f, 0.78f}, 0.07f, 0.07f),
                    taperedSegmentD(p, {0.78f, 0.22f}, {0.22f, 0.78f}, 0.07f, 0.07f));
}

}  // namespace

ew::Image SpriteArt::roundedPanel(int size, float radius) {
    // The shape stops one pixel short of the picture's border, which leaves room for the soft
    // edge: at size 48 it reaches 23 pixels from the centre.
    float r = radius / static_cast<float>(size), h = 0.5f - 1.0f / static_cast<float>(size);
    return render(size, [r, h](Vec2 p) { return boxD(p, {0.5f, 0.5f}, {h, h}, r); });
}

ew::Image SpriteArt::roundedFrame(int size, float radius, float thickness) {
    float r = radius / static_cast<float>(size), t = thickness / static_cast<float>(size);
    float h = 0.5f - 1.0f / static_cast<float>(size);
    return render(size, [r, t, h](Vec2 p) {
        float d = boxD(p, {0.5f, 0.5f}, {h, h}, r);
        // The band lies wholly inside the box, from d = -t to d = 0, so its outer edge matches
        // roundedPanel() of the same size and radius.
        return std::abs(d + t * 0.5f) - t * 0.5f;
    });
}

ew::Image SpriteArt::circle(int size) {
    float r = 0.5f - 1.0f / static_cast<float>(size);
    return render(size, [r](Vec2 p) { return circleD(p, {0.5f, 0.5f}, r); });
}

ew::Image SpriteArt::ring(int size, float thickness) {
    float t = thickness / static_cast<float>(size), r = 0.5f - 1.0f / static_cast<float>(size);
    return render(size, [t, r](Vec2 p) {
        // Moving the middle line in by half the thickness puts the outer edge at r, where circle()
        // has its own.
        return std::abs(circleD(p, {0.5f, 0.5f}, r - t * 0.5f)) - t * 0.5f;
    });
}

const std::vector<std::string>& SpriteArt::iconNames() {
    // SpriteRegistry draws and registers an icon for each of these, in this order. A name added
    // here also needs a branch in icon(), or its picture comes out empty.
    static const std::vector<std::string> names = {
        "flame", "claw", "fangs", "grab", "wings", "camera", "pause", "heart", "arrow",
        "play",  "gear", "star",  "power", "back", "close"};
    return names;
}

ew::Image SpriteArt::icon(std::string_view name, int size) {
    float (*shape)(Vec2) = nullptr;
    if (name == "flame")
        shape = flame;
    else if (name == "claw")
        shape = claw;
    else if (name == "fangs")
        shape = fangs;
    else if (name == "grab")
        shape = grab;
    else if (name == "wings")
        shape = wings;
    else if (name == "camera")
        shape = camera;
    else if (name == "pause")
        shape = pause;
    else if (name == "heart")
        shape = heart;
    else if (name == "arrow")
        shape = arrow;
    else if (name == "play")
        shape = play;
    else if (name == "gear")
        shape = gear;
    else if (name == "star")
        shape = star;
    else if (name == "power")
        shape = power;
    else if (name == "back")
        shape = back;
    else if (name == "close")
        shape = closeCross;
    if (!shape) return {};
    return render(size, shape);
}

}  // namespace ew::ui
