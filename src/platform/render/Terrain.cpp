/*
 * Generates a seeded height field, carves a river into it, colours it, scatters plants over it and
 * supplies the ground mesh for a given camera. generate shapes the noise, shelves the shore and
 * then cuts the river along the sections from courseThrough; heightmap() runs it once and keeps
 * the map, the course and the river field together. prepare() builds the colours, the detail
 * levels and the plants from that map, also once. meshFor then picks a level per chunk, and
 * drawnGroundRange answers from the levels it last built, so it can promise nothing before that.
 */
#include "platform/render/Terrain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer.h"

namespace ew {

// A river's course is checked as a whole when it is read: a single point makes
// no river, and a point on top of the one before has no direction to run in.
template <>
struct FieldType<std::vector<RiverPoint>> {
    static std::string name() { return "list of river points"; }
    static void load(std::vector<RiverPoint>& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) ctx.fail("expected a list of river points, got " + describeJson(j));
        // An empty list passes and leaves no river, since generate carves only from two points on.
        if (j.size() == 1) ctx.fail("a river needs at least two points, got one");
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            LoadContext::Scope scope(ctx, i);
            FieldType<RiverPoint>::load(v[i], j[i], ctx);
            if (i > 0 && (v[i].position - v[i - 1].position).magnitude() < 0.01f)
                ctx.fail("river point " + std::to_string(i) +
                         " lies on the one before it; a river needs a direction");
        }
    }
    static nlohmann::json save(const std::vector<RiverPoint>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (const RiverPoint& p : v) out.push_back(FieldType<RiverPoint>::save(p));
        return out;
    }
    static void copy(const std::vector<RiverPoint>& from, std::vector<RiverPoint>& to,
                     CloneContext&) {
        to = from;
    }
};

EW_REGISTER_COMPONENT(Terrain)

namespace {

/// Gradient noise on a lattice shuffled by the seed; about −1…1.
class Noise {
  public:
    // A shuffle of 0 to 255 driven by the seed. The second half of the table repeats the first, so
    // the nested lookup in at(), which reaches index 255 + 255 + 1 = 511 at most, needs no
    // wrapping.
    explicit Noise(std::uint32_t seed) {
        std::iota(perm_.begin(), perm_.begin() + 256, 0);
        Random rng(seed);
        for (int i = 255; i > 0; --i)
            std::swap(perm_[static_cast<std::size_t>(i)],
                      perm_[rng.NextBelow(static_cast<std::uint32_t>(i + 1))]);
        for (std::size_t i = 0; i < 256; ++i) perm_[i + 256] = perm_[i];
    }

    float at(float x, float y) const {
        const float fx = std::floor(x), fy = std::floor(y);
        // The mask makes the lattice repeat every 256 cells and also brings negative cells into
        // range: cell -1 becomes 255.
        const int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
        const float dx = x - fx, dy = y - fy;
        const float u = fade(dx), v = fade(dy);
        auto h = [&](int i, int j) {
            return perm_[static_cast<std::size_t>(perm_[static_cast<std::size_t>(xi + i)] + yi +
                                                  j)];
        };
        // Each corner contributes its gradient dotted with the offset from that corner, so the
        // noise is exactly zero at lattice points. The faded weights blend the four corners
        // without creases at cell borders.
        const float n00 = grad(h(0, 0), dx, dy), n10 = grad(h(1, 0), dx - 1, dy);
        const float n01 = grad(h(0, 1), dx, dy - 1), n11 = grad(h(1, 1), dx - 1, dy - 1);
        const float a = n00 + u * (n10 - n00), b = n01 + u * (n11 - n01);
        return (a + v * (b - a)) * 1.4f;
    }

  private:
    static float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
    static float grad(int hash, float x, float y) {
        switch (hash & 7) {
            case 0:
                return x + y;
            case 1:
                return -x + y;
            case 2:
                return x - y;
            case 3:
                return -x - y;
            case 4:
                return x;
            case 5:
                return -x;
            case 6:
                return y;
            default:
                return -y;
        }
    }
    std::array<int, 512> perm_{};
};

// Eases from 0 at e0 to 1 at e1 and stays flat outside. The edges must differ, as their difference
// is the divisor.
float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

Color32 bytes(const Color& c) {
    return Color32::FromColor(c);
}

bool isPowerOfTwo(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

/// Spacing of a river's cross-sections along its course.
constexpr float kCourseStep = 2;
/// The water surface sits this far under the ground along the middle of the course.
constexpr float kSurfaceBelowGround = 0.5f;
/// How much a bank rises per unit across, next to the water.
constexpr float kBankRise = 0.22f;
/// The steepest a river's water falls along its course, per unit.
constexpr float kSteepestFall = 0.25f;
/// Units of bank per unit the ground stands over the water: 1.5 / kBankPerCut is the
/// steepest a bank gets.
constexpr float kBankPerCut = 2;

// Passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents there, so
// neighbouring spans join smoothly.
Vec2 catmullRom(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2 + (p2 - p0) * t + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * t2 +
            (p1 * 3 - p0 - p2 * 3 + p3) * t3) *
           0.5f;
}

/// The course through the designer's points: a smooth curve, a section every
/// kCourseStep units, with the water surface following the ground downhill.
std::vector<RiverSection> courseThrough(const std::vector<RiverPoint>& points, const Heightmap& map,
                                      float waterLevel, float banks) {
    std::vector<RiverSection> course;
    const std::size_t n = points.size();
    if (n < 2) return course;
    // Clamping the index repeats the first and last points, which gives the end spans the outer
    // neighbours the spline asks for.
    auto at = [&](std::ptrdiff_t i) {
        return points[static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto k = static_cast<std::ptrdiff_t>(i);
        const float length = (points[i + 1].position - points[i].position).magnitude();
        const int steps = std::max(1, static_cast<int>(std::ceil(length / kCourseStep)));
        // A span leaves out its end point because the next span starts on it; only the last span
        // adds it. Two points 5 units apart give ceil(5 / 2) = 3 steps and therefore 4 sections.
        for (int s = 0; s < steps || (i + 2 == n && s == steps); ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            const Vec2 p = catmullRom(at(k - 1).position, at(k).position, at(k + 1).position,
                                      at(k + 2).position, t);
            RiverSection section;
            section.centre = Vec3(p.x, 0, p.y);
            section.halfWidth = 0.5f * (points[i].width + (points[i + 1].width - points[i].width) * t);
            course.push_back(section);
        }
    }
    // Directions and distances along the curve.
    float along = 0;
    for (std::size_t i = 0; i < course.size(); ++i) {
        // The direction is taken between the neighbours on both sides, or from the section itself
        // at an end of the course. For a course running along +z, side comes out as +x.
        const Vec3& a = course[i > 0 ? i - 1 : i].centre;
        const Vec3& b = course[i + 1 < course.size() ? i + 1 : i].centre;
        Vec3 dir = b - a;
        dir.y = 0;
        dir = dir.magnitude() > 1e-6f ? dir.normalized() : Vec3::forward();
        course[i].side = Vec3(dir.z, 0, -dir.x);
        if (i > 0) along += (course[i].centre - course[i - 1].centre).magnitude();
        course[i].distance = along;
    }
    // The surface: under the lowest ground met so far across the water, never rising
    // downstream, smoothed so that it slopes rather than steps, down to the lake's level.
    std::vector<float> level(course.size());
    // The running minimum is what stops the water from rising again: ground at 10, 12 and 9 gives
    // levels 9.5, 9.5 and 8.5. The ground is read in the middle and halfway out to each edge of
    // the water.
    float lowest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < course.size(); ++i) {
        const RiverSection& c = course[i];
        float ground = map.heightAt(c.centre.x, c.centre.z);
        for (float across : {-0.5f, 0.5f}) {
            const Vec3 q = c.centre + c.side * (across * c.halfWidth);
            ground = std::min(ground, map.heightAt(q.x, q.z));
        }
        lowest = std::min(lowest, ground - kSurfaceBelowGround);
        level[i] = lowest;
    }
    std::vector<float> smoothed(level.size());
    const std::ptrdiff_t reach = 6;
    const auto last = static_cast<std::ptrdiff_t>(level.size()) - 1;
    // Three passes of a 13-section average, with the end values repeated beyond the ends. Each
    // pass reads level and writes smoothed, so a section's neighbours are still unsmoothed when it
    // is computed; the swap makes the result the next pass's input.
    for (int pass = 0; pass < 3; ++pass) {
        for (std::ptrdiff_t i = 0; i <= last; ++i) {
            float sum = 0;
            for (std::ptrdiff_t k = i - reach; k <= i + reach; ++k)
                sum += level[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k, 0, last))];
            smoothed[static_cast<std::size_t>(i)] = sum / static_cast<float>(2 * reach + 1);
        }
        level.swap(smoothed);
    }
    for (std::size_t i = 0; i < course.size(); ++i) {
        // Averaging a falling series keeps it falling, so this mainly guards against rounding. The
        // lake's level is a floor applied after that, and it cannot make the water rise
        // downstream.
        if (i > 0) level[i] = std::min(level[i], level[i - 1]);
        level[i] = std::max(level[i], waterLevel);
    }
    // No fall steeper than a rapid: above a steep drop the bed is cut deeper instead.
    for (std::size_t i = course.size() - 1; i-- > 0;) {
        // Walks from the mouth upstream so that each limit builds on a level already settled. With
        // the next section at 10 and 2 units away, this one may stand at 10.5 at most. Levels are
        // only lowered here, and not below the next one, so the water still runs downhill.
        const float run = course[i + 1].distance - course[i].distance;
        level[i] = std::min(level[i], level[i + 1] + run * kSteepestFall);
    }
    for (std::size_t i = 0; i < course.size(); ++i) course[i].centre.y = level[i];
    // The levels were held at or above waterLevel, so this puts the last section exactly on it,
    // however high the ground there is.
    course.back().centre.y = std::min(course.back().centre.y, waterLevel);
    // Banks: wider where the ground beside the water stands high over it.
    std::vector<float> wanted(course.size());
    for (std::size_t i = 0; i < course.size(); ++i) {
        const RiverSection& c = course[i];
        float cut = 0;
        // Ground farther out counts for less, by banks / out, which is 1, 1/2 and 1/3. With banks
        // = 4, ground 3 over the water at 4 units and ground 6 over it at 8 units both give cut =
        // 3 and a bank 6 wide. The caller passes banks of at least 0.5, so out is not zero.
        for (float out : {banks, 2 * banks, 3 * banks}) {
            for (float across : {-1.0f, 1.0f}) {
                const Vec3 q = c.centre + c.side * (across * (c.halfWidth + out));
                cut = std::max(cut, (map.heightAt(q.x, q.z) - c.centre.y) * banks / out);
            }
        }
        wanted[i] = std::clamp(cut * kBankPerCut, banks, 3 * banks);
    }
    // The widest nearby, eased along the course, so banks widen and narrow gradually.
    auto around = [&](std::ptrdiff_t k) {
        return static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(k, 0, last));
    };
    std::vector<float> widest(wanted.size());
    for (std::ptrdiff_t i = 0; i <= last; ++i) {
        float w = 0;
        // Taking the maximum before the average matters: each of the 17 values averaged below
        // covers this section too, so the eased bank does not come out narrower than the one
        // wanted here, apart from rounding. Averaging alone would shave off the peaks.
        for (std::ptrdiff_t k = i - 8; k <= i + 8; ++k) w = std::max(w, wanted[around(k)]);
        widest[static_cast<std::size_t>(i)] = w;
    }
    for (std::ptrdiff_t i = 0; i <= last; ++i) {
        float sum = 0;
        for (std::ptrdiff_t k = i - 8; k <= i + 8; ++k) sum += widest[around(k)];
        course[static_cast<std::size_t>(i)].banks = sum / 17;
    }
    return course;
}

/// The nearest point of the course to (x, z): distance across, and where along it.
struct CoursePoint {
    float distance = std::numeric_limits<float>::max();
    float surface = 0;
    float halfWidth = 0;
    float banks = 0;
};

// Projects the point onto the segment from section seg to seg + 1, holds it between the two ends
// and interpolates surface, width and banks there. seg + 1 must be a valid index. Two sections on
// the same spot give t = 0 instead of a division by zero.
CoursePoint nearestOnCourse(const std::vector<RiverSection>& course, std::size_t seg, float x,
                            float z) {
    const RiverSection& a = course[seg];
    const RiverSection& b = course[seg + 1];
    const float ex = b.centre.x - a.centre.x, ez = b.centre.z - a.centre.z;
    const float len2 = ex * ex + ez * ez;
    float t = len2 > 0 ? ((x - a.centre.x) * ex + (z - a.centre.z) * ez) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = x - (a.centre.x + ex * t), dz = z - (a.centre.z + ez * t);
    CoursePoint p;
    p.distance = std::sqrt(dx * dx + dz * dz);
    p.surface = a.centre.y + (b.centre.y - a.centre.y) * t;
    p.halfWidth = a.halfWidth + (b.halfWidth - a.halfWidth) * t;
    p.banks = a.banks + (b.banks - a.banks) * t;
    return p;
}

/// For every sample within `reach` units of the water: the nearest point of the course.
std::vector<CoursePoint> nearestPoints(const std::vector<RiverSection>& course,
                                       const Heightmap& map) {
    std::vector<CoursePoint> best(map.heights.size());
    const float step = map.spacing();
    if (course.size() < 2 || step <= 0) return best;
    const int res = map.resolution;
    for (std::size_t seg = 0; seg + 1 < course.size(); ++seg) {
        const RiverSection& a = course[seg];
        const RiverSection& b = course[seg + 1];
        // Only samples in the segment's box, grown by its widest water and banks and cut to the
        // map, are visited. Samples outside every box keep the default point with a huge distance
        // and zero banks, which generate passes over.
        const float reach = std::max(a.halfWidth, b.halfWidth) + std::max(a.banks, b.banks);
        const int x0 = std::max(0, static_cast<int>(std::floor((std::min(a.centre.x, b.centre.x) - reach) / step)));
        const int x1 = std::min(res - 1, static_cast<int>(std::ceil((std::max(a.centre.x, b.centre.x) + reach) / step)));
        const int z0 = std::max(0, static_cast<int>(std::floor((std::min(a.centre.z, b.centre.z) - reach) / step)));
        const int z1 = std::min(res - 1, static_cast<int>(std::ceil((std::max(a.centre.z, b.centre.z) + reach) / step)));
        for (int iz = z0; iz <= z1; ++iz) {
            for (int ix = x0; ix <= x1; ++ix) {
                const CoursePoint p = nearestOnCourse(course, seg, static_cast<float>(ix) * step,
                                                      static_cast<float>(iz) * step);
                CoursePoint& kept = best[static_cast<std::size_t>(iz * res + ix)];
                // Compared by distance to the water's edge, not to the middle. A sample 6 from the
                // middle of water with half width 5 is 1 from the edge, and so prefers it to a
                // middle only 4 away whose half width is 1.
                if (p.distance - p.halfWidth < kept.distance - kept.halfWidth) kept = p;
            }
        }
    }
    return best;
}

}  // namespace

Terrain::Terrain() = default;
Terrain::~Terrain() = default;

// Turns a depth below the water into a shallower one near the shore. Up to shelf the depth shrinks
// to a fifth, from 3 * shelf on it is unchanged, and a cubic joins the two. With shelf = 2, depth
// 2 becomes 0.4, depth 4 becomes 2.8 and depth 6 stays 6.
float Terrain::ShelvedDepth(float depth, float shelf) {
    constexpr float kShelfRatio = 0.2f;
    if (shelf <= 0 || depth <= 0) return depth;
    if (depth <= shelf) return depth * kShelfRatio;
    const float length = 2 * shelf;
    if (depth >= shelf + length) return depth;
    // From the shelf's edge down to the old ground, slopes matching at both ends.
    const float t = (depth - shelf) / length, t2 = t * t, t3 = t2 * t;
    const float p0 = shelf * kShelfRatio, p1 = shelf + length;
    const float m0 = kShelfRatio * length, m1 = length;
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * m0 + (-2 * t3 + 3 * t2) * p1 +
           (t3 - t2) * m1;
}

// Makes a fresh map on each call and leaves the cached map, course and river field alone.
Heightmap Terrain::generateHeightmap() const {
    return generate(nullptr, nullptr);
}

Heightmap Terrain::generate(std::vector<RiverSection>* courseOut, RiverField* field) const {
    int res = std::clamp(resolution, 3, 4097);
    // Rounds up to the next 2^k + 1, so 100 becomes 129. The upper clamp, 4097, is itself 2^12 +
    // 1, so rounding cannot pass it.
    if (!isPowerOfTwo(res - 1)) {
        int p = 2;
        while (p + 1 < res) p *= 2;
        log::warning(gameObject().name + ": Terrain resolution " + std::to_string(resolution) +
                     " is not 2^k + 1; using " + std::to_string(p + 1));
        res = p + 1;
    }
    Heightmap map;
    map.resolution = res;
    map.size = size;
    map.heights.resize(static_cast<std::size_t>(res) * static_cast<std::size_t>(res));
    const Noise noise(static_cast<std::uint32_t>(seed));
    const Noise detail(static_cast<std::uint32_t>(seed) * 7919u + 13u);
    const int layers = std::clamp(octaves, 1, 12);
    for (int iz = 0; iz < res; ++iz) {
        for (int ix = 0; ix < res; ++ix) {
            const float u = static_cast<float>(ix) / static_cast<float>(res - 1);
            const float v = static_cast<float>(iz) / static_cast<float>(res - 1);
            float sum = 0, amp = 1, norm = 0, freq = frequency;
            for (int o = 0; o < layers; ++o) {
                // Each layer reads the noise at its own offset, so the layers do not all have
                // their zero at the map's corner. Dividing by norm afterwards keeps the range the
                // same whatever the number of layers and the persistence.
                sum += amp * noise.at(u * freq + 17.3f * static_cast<float>(o),
                                      v * freq - 9.1f * static_cast<float>(o));
                norm += amp;
                amp *= persistence;
                freq *= lacunarity;
            }
            // 0…1, with broad flats low down and sharper tops.
            float n = std::clamp(sum / norm * 0.5f + 0.5f, 0.0f, 1.0f);
            n = std::pow(n, 1.4f);
            float h = n * height;
            if (shape == TerrainShape::Lake) {
                // Distances are shares of the map's side, measured from its middle. Where basin is
                // 1 and rim is 0, the two 0.35 terms cancel and the floor lies at exactly
                // -lakeDepth, free of the broad noise. The rim lifts the outer edge of the map by
                // up to half of height.
                const float d = std::hypot(u - 0.5f, v - 0.5f);
                const float basin = 1 - smoothstep(lakeRadius * 0.55f, lakeRadius, d);
                const float rim =
                    smoothstep(0.36f, 0.5f, std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f)));
                h = height * n *
                        (0.35f + 0.65f * smoothstep(lakeRadius * 0.6f, lakeRadius * 2.6f, d)) +
                    rim * height * 0.5f - basin * (lakeDepth + height * n * 0.35f);
            } else if (shape == TerrainShape::Valley) {
                // The valley runs along v and winds from side to side, with the seed shifting the
                // phase. The lower bound on lakeRadius in profile keeps its upper edge above 0.02,
                // so the smoothstep edges stay in order.
                const float centre =
                    0.5f + 0.08f * std::sin(v * 6.2831853f * 1.3f + static_cast<float>(seed));
                const float d = std::fabs(u - centre);
                const float profile = smoothstep(0.02f, std::max(lakeRadius, 0.03f) * 1.6f, d);
                const float channel = 1 - smoothstep(0.0f, 0.025f, d);
                h = height * n * (0.2f + 0.8f * profile) + height * 0.35f * profile * profile -
                    channel * lakeDepth;
            }
            map.heights[static_cast<std::size_t>(iz * res + ix)] =
                h + 0.6f * detail.at(u * 90.0f, v * 90.0f);
        }
    }
    if (shoreShelf > 0) {
        // Done before the river is laid, so the course and its banks are worked out from the
        // shelved ground.
        for (float& h : map.heights)
            if (h < waterLevel) h = waterLevel - ShelvedDepth(waterLevel - h, shoreShelf);
    }
    if (river.size() >= 2) {
        // Carve the river: its bed under the water, shelving to the water's edge, then
        // banks that rise gently to the ground as it was.
        std::vector<RiverSection> course =
            courseThrough(river, map, waterLevel, std::max(riverBanks, 0.5f));
        const std::vector<CoursePoint> near = nearestPoints(course, map);
        if (field) {
            // Samples off the river get the lake's level and an edge infinitely far for practical
            // purposes. Without a river both lists stay empty, and nearestSample falls back to the
            // same values.
            field->surface.assign(map.heights.size(), waterLevel);
            field->edge.assign(map.heights.size(), std::numeric_limits<float>::max());
        }
        for (std::size_t i = 0; i < map.heights.size(); ++i) {
            const CoursePoint& p = near[i];
            // Negative in the water, zero at its edge and positive on the bank. From banks outward
            // the ground is left as it was.
            const float out = p.distance - p.halfWidth;
            const float banks = p.banks;
            if (out >= banks) continue;
            float& h = map.heights[i];
            if (field) {
                field->surface[i] = p.surface;
                field->edge[i] = out;
            }
            if (out <= 0) {
                // The bed is a parabola across the water. With riverDepth 2 and half width 4, a
                // sample 2 from the middle has t = 0.5 and lies 1.5 under the surface; at the edge
                // the depth is 0. The min leaves ground that is already deeper alone.
                const float t = p.halfWidth > 0 ? p.distance / p.halfWidth : 1;
                h = std::min(h, p.surface - riverDepth * (1 - t * t));
                continue;
            }
            const float bank = p.surface + out * kBankRise;
            // Starts as the gentle bank at the water and ends as the old ground at banks, so there
            // is no step at either side. For surface 10, out 2, banks 4 and old ground 12, bank is
            // 10.44 and the result 11.22.
            const float carved = bank + (h - bank) * smoothstep(0, banks, out);
            if (h >= bank) {
                h = carved;
            } else {
                // Ground lower than the bank: raised into one upstream so the water
                // keeps to its bed; where the river has reached the lake it is left.
                const float raise = std::clamp(p.surface - waterLevel, 0.0f, 1.0f);
                h += (carved - h) * raise;
            }
        }
        if (courseOut) *courseOut = std::move(course);
    }
    return map;
}

// Built on first use together with course_ and riverField_, and kept from then on: settings
// changed later do not alter it.
const Heightmap& Terrain::heightmap() {
    if (!mapBuilt_) {
        map_ = generate(&course_, &riverField_);
        mapBuilt_ = true;
    }
    return map_;
}

const std::vector<RiverSection>& Terrain::riverCourse() {
    // Called for its side effect: it fills course_.
    heightmap();
    return course_;
}

namespace {
/// The sample nearest to local (x, z) of a per-sample list, or `otherwise`.
float nearestSample(const Heightmap& map, const std::vector<float>& values, float x, float z,
                    float otherwise) {
    const float step = map.spacing();
    if (values.empty() || step <= 0) return otherwise;
    // Positions off the map take the value of the nearest edge sample.
    const int ix = std::clamp(static_cast<int>(std::lround(x / step)), 0, map.resolution - 1);
    const int iz = std::clamp(static_cast<int>(std::lround(z / step)), 0, map.resolution - 1);
    return values[static_cast<std::size_t>(iz * map.resolution + ix)];
}
}  // namespace

float Terrain::waterSurfaceAt(float x, float z) {
    // The list goes in by reference and is read only inside the call, after heightmap() has filled
    // it, so the order in which the arguments are evaluated does not matter.
    return nearestSample(heightmap(), riverField_.surface, x, z, waterLevel);
}

float Terrain::riverEdgeDistance(float x, float z) {
    return nearestSample(heightmap(), riverField_.edge, x, z, std::numeric_limits<float>::max());
}

// Only the terrain's position is taken off, not its rotation or scale. The result is measured from
// the terrain's origin: o.y is not added, unlike in drawnGroundRange.
float Terrain::SampleHeight(const Vec3& worldPosition) {
    const Vec3 o = transform().position();
    return heightmap().heightAt(worldPosition.x - o.x, worldPosition.z - o.z);
}

// Searches the world on each call and returns the first enabled terrain it finds, or null when
// there is no world or no such terrain.
Terrain* Terrain::activeTerrain() {
    World* w = World::currentOrNull();
    if (!w) return nullptr;
    std::vector<Terrain*> all;
    w->FindObjectsOfType<Terrain>(all);
    for (Terrain* t : all) {
        if (t->isActiveAndEnabled()) return t;
    }
    return nullptr;
}

void Terrain::Awake() {
    prepare();
}

void Terrain::OnEnable() {
    world().service<Renderer>().add(this);
}

void Terrain::OnDisable() {
    if (auto* r = world().findService<Renderer>()) r->remove(this);
}

// Runs once. The accessors below call it as well as Awake, so asking for a mesh or for plants
// before Awake also works.
void Terrain::prepare() {
    if (prepared_) return;
    prepared_ = true;
    const Heightmap& map = heightmap();
    int quads = std::clamp(chunkQuads, 1, map.resolution - 1);
    // Rounds down, so 100 becomes 64. As resolution - 1 is a power of two as well, a whole number
    // of chunks fits along each side.
    if (!isPowerOfTwo(quads)) {
        int p = 1;
        while (p * 2 <= quads) p *= 2;
        log::warning(gameObject().name + ": Terrain chunkQuads " + std::to_string(chunkQuads) +
                     " is not a power of two; using " + std::to_string(p));
        quads = p;
    }
    lod_ = std::make_unique<TerrainLod>(map, quads);

    // Colours per sample: sand by the water, rock on steep slopes, grass between, patchy.
    const Noise patches(static_cast<std::uint32_t>(seed) + 101u);
    colors_.resize(map.heights.size());
    const float step = map.spacing();
    for (int iz = 0; iz < map.resolution; ++iz) {
        for (int ix = 0; ix < map.resolution; ++ix) {
            const float x = static_cast<float>(ix) * step, z = static_cast<float>(iz) * step;
            const float h = map.sample(ix, iz);
            // 0 on level ground and about 0.29 at 45 degrees. Rock therefore starts at a slope of
            // about 35 degrees and covers the ground fully from about 47.
            const float slope = 1 - map.normalAt(x, z).y;
            const float p = patches.at(x * 0.02f, z * 0.02f) * 0.5f + 0.5f;
            Color c = Color::Lerp(
                grassColor, dryGrassColor,
                smoothstep(0.35f, 0.8f, p) * 0.8f + 0.2f * smoothstep(height * 0.4f, height, h));
            c = Color::Lerp(c, rockColor, smoothstep(0.18f, 0.32f, slope));
            const float water = riverField_.surface.empty()
                                    ? waterLevel
                                    : riverField_.surface[static_cast<std::size_t>(iz * map.resolution + ix)];
            // Blended last, so sand covers both grass and rock by the water: fully up to 0.8 over
            // the local water surface, fading out at 2.2. Near the river that surface is the
            // river's own.
            c = Color::Lerp(c, sandColor, 1 - smoothstep(water + 0.8f, water + 2.2f, h));
            colors_[static_cast<std::size_t>(iz * map.resolution + ix)] = bytes(c);
        }
    }
    mesh_ = std::make_shared<Mesh>();
    scatter();
}

void Terrain::scatter() {
    const Heightmap& map = heightmap();
    // One sequence serves all the kinds in turn, so changing the number of trees also moves the
    // bushes and the grass that are placed after them.
    Random rng(static_cast<std::uint32_t>(seed) * 2654435761u + 7u);
    kindMeshes_[PineTrees] = std::make_shared<Mesh>(MeshBuilder::PineTree({4.5f, 10, 4.5f}));
    kindMeshes_[RoundTrees] = std::make_shared<Mesh>(
        MeshBuilder::RoundTree({5.5f, 8, 5.5f}, static_cast<std::uint32_t>(seed)));
    kindMeshes_[Bushes] = std::make_shared<Mesh>(
        MeshBuilder::Bush({2.2f, 1.5f, 2.2f}, static_cast<std::uint32_t>(seed) + 3));
    kindMeshes_[Grass] =
        std::make_shared<Mesh>(MeshBuilder::GrassTuft({0.9f, 0.9f, 0.9f}, bytes(grassColor)));
    auto place = [&](Kind kind, int count, float maxSlope, float minScale, float maxScale) {
        auto& out = instances_[kind];
        out.clear();
        // A bounded number of tries: steep or wet ground may refuse many spots.
        for (int tries = 0; tries < count * 6 && static_cast<int>(out.size()) < count; ++tries) {
            const float x = rng.Range(0.0f, size), z = rng.Range(0.0f, size);
            const float h = map.heightAt(x, z);
            // Plants keep 1.2 over the local water surface and 2 units from the river's edge. A
            // refused spot uses up a try, so fewer than count may be placed.
            if (h < waterSurfaceAt(x, z) + 1.2f || riverEdgeDistance(x, z) < 2 ||
                1 - map.normalAt(x, z).y > maxSlope)
                continue;
            // The values in braces are evaluated left to right, which fixes the order of the two
            // random draws.
            out.push_back(
                {Vec3(x, h - 0.15f, z), rng.Range(0.0f, 360.0f), rng.Range(minScale, maxScale)});
        }
    };
    const int trees = std::max(treeCount, 0);
    // Taking the pines as the remainder keeps the total exact: 100 trees give 67 pines and 33
    // round ones.
    place(PineTrees, trees - trees / 3, 0.25f, 0.7f, 1.35f);
    place(RoundTrees, trees / 3, 0.2f, 0.75f, 1.25f);
    place(Bushes, std::max(bushCount, 0), 0.3f, 0.6f, 1.4f);
    place(Grass, std::max(grassCount, 0), 0.35f, 0.7f, 1.4f);
}

const std::vector<TerrainInstance>& Terrain::instances(Kind kind) {
    prepare();
    return instances_[kind];
}

const std::shared_ptr<Mesh>& Terrain::instanceMesh(Kind kind) {
    prepare();
    return kindMeshes_[kind];
}

const std::shared_ptr<Mesh>& Terrain::meshFor(const Vec3& cameraWorld, float pixelsPerUnit,
                                              float drawDistance) {
    prepare();
    const Vec3 local = cameraWorld - transform().position();
    lod_->select(local, heightmapPixelError, pixelsPerUnit, drawDistance, selected_);
    // The mesh is rebuilt only when some chunk changes level, or on the first call, when version
    // is still 0. It is rewritten in place, so everyone holding the pointer sees the new ground.
    if (selected_ != levels_ || mesh_->version == 0) {
        levels_.swap(selected_);
        lod_->build(levels_, colors_, *mesh_, &chunks_);
    }
    return mesh_;
}

float Terrain::lowestDrawnGround(float minX, float minZ, float maxX, float maxZ) const {
    return drawnGroundRange(minX, minZ, maxX, maxZ).first;
}

float Terrain::highestDrawnGround(float minX, float minZ, float maxX, float maxZ) const {
    return drawnGroundRange(minX, minZ, maxX, maxZ).second;
}

std::pair<float, float> Terrain::drawnGroundRange(float minX, float minZ, float maxX,
                                                  float maxZ) const {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // Stands for nothing known: the lowest is minus infinity and the highest plus infinity.
    // firstSkyRow relies on this, since either value makes it stop counting rows as hidden.
    const std::pair<float, float> kNone{-kInf, kInf};
    if (!lod_ || levels_.empty() || map_.resolution < 2) return kNone;
    const Vec3 o = transform().position();
    const float step = map_.spacing();
    const int last = map_.resolution - 1;
    // The samples of every grid cell the box touches: the ground between them is
    // made of flat triangles, so it lies between the lowest and the highest of them.
    const auto x0 = static_cast<int>(std::floor((minX - o.x) / step));
    const auto z0 = static_cast<int>(std::floor((minZ - o.z) / step));
    const auto x1 = static_cast<int>(std::ceil((maxX - o.x) / step));
    const auto z1 = static_cast<int>(std::ceil((maxZ - o.z) / step));
    // A box that reaches off the map gets no promise, because there is no ground there to speak
    // for.
    if (!(x0 >= 0 && z0 >= 0 && x1 <= last && z1 <= last)) return kNone;
    float lowest = kInf, highest = -kInf;
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            const float h = map_.sample(x, z);
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }
    // A coarser level leaves out samples: it lies within its error of the full grid.
    const int quads = lod_->chunkQuads(), chunks = lod_->chunksPerSide();
    float error = 0;
    // The last sample would fall one chunk too far: with 129 samples and 32 quads per chunk, 128 /
    // 32 = 4 while the last chunk is 3.
    const int cx0 = std::min(x0 / quads, chunks - 1), cx1 = std::min(x1 / quads, chunks - 1);
    const int cz0 = std::min(z0 / quads, chunks - 1), cz1 = std::min(z1 / quads, chunks - 1);
    // Goes one chunk beyond the box because neighbours share the samples on their common edge, so
    // their error counts too. Only chunks inside the box have to be drawn.
    for (int cz = cz0 - 1; cz <= cz1 + 1; ++cz) {
        for (int cx = cx0 - 1; cx <= cx1 + 1; ++cx) {
            if (cx < 0 || cz < 0 || cx >= chunks || cz >= chunks) continue;
            const int level = levels_[static_cast<std::size_t>(cz * chunks + cx)];
            const bool inside = cx >= cx0 && cx <= cx1 && cz >= cz0 && cz <= cz1;
            if (level < 0) {
                if (inside) return kNone;  // not drawn: nothing there hides anything
                continue;
            }
            error = std::max(error, lod_->error(cx, cz, level));
        }
    }
    // Widened by the largest error found, so the range also holds for the coarser triangles. With
    // the origin at 10, a lowest sample of 3 and an error of 0.5, the lower bound is 12.5.
    return {o.y + lowest - error, o.y + highest + error};
}

}  // namespace ew
