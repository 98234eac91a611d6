/*
 * Turns a size, a segment count or a seed into flat-shaded triangles by computing corner positions
 * and adding them to a Mesh with a normal chosen per face. The sloped and curved faces mostly go
 * through solidTri, which turns each normal away from an inner point, so those loops need no
 * particular corner order to get it right. Lumpy shapes begin as a subdivided icosahedron whose
 * corners are pulled inward by random factors. Trees and grass append simpler solids under a
 * transform. Bounds are recalculated once the last position is in place, and Make maps an enum
 * value to its builder.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Random.h"

namespace ew {
namespace {

constexpr float kPi = 3.14159265358979f;

/// A face of a solid that is convex (or star-shaped) about `centre`: it faces away from it.
void solidTri(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& centre,
              Color32 color) {
    Vec3 n = Vec3::Cross(b - a, c - a);
    // The cross product is as long as twice the triangle's area, so this drops slivers as well as
    // exact zeros: a right triangle with legs of 0.001 sits right at the limit.
    if (n.sqrMagnitude() < 1e-12f) return;  // collapsed at a pole
    // The vector from the inner point to the triangle's centroid points outward. A normal on the
    // other side of it is negated, whatever order the corners came in.
    if (Vec3::Dot(n, (a + b + c) / 3.0f - centre) < 0) n = -n;
    m.addTriangle(a, b, c, n, color);
}

// A point on a horizontal ellipse at height `y`: angle 0 lies on +x and a quarter turn lies on +z.
Vec3 ring(float angle, float rx, float rz, float y) {
    return {std::cos(angle) * rx, y, std::sin(angle) * rz};
}

/// A unit icosahedron split `levels` times, as triangles of unit vectors.
std::vector<std::array<Vec3, 3>> icosphere(int levels) {
    // The golden ratio, about 1.618. With it the twelve corners are equally far from the origin
    // (about 1.902), and normalizing brings them to length 1.
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0},
                           {0, -1, t}, {0, 1, t}, {0, -1, -t}, {0, 1, -t},
                           {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& p : v) p = p.normalized();
    const int f[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                          {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                          {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                          {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    std::vector<std::array<Vec3, 3>> tris;
    for (const auto& face : f) tris.push_back({v[face[0]], v[face[1]], v[face[2]]});
    // Each pass replaces a triangle by three corner pieces and a middle one, so the count is 20
    // times 4 to the power `levels`: one pass gives 80. Midpoints are normalized because the
    // middle of a straight edge lies inside the sphere.
    for (int l = 0; l < levels; ++l) {
        std::vector<std::array<Vec3, 3>> next;
        for (const auto& tri : tris) {
            Vec3 ab = ((tri[0] + tri[1]) * 0.5f).normalized();
            Vec3 bc = ((tri[1] + tri[2]) * 0.5f).normalized();
            Vec3 ca = ((tri[2] + tri[0]) * 0.5f).normalized();
            next.push_back({tri[0], ab, ca});
            next.push_back({tri[1], bc, ab});
            next.push_back({tri[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        tris = std::move(next);
    }
    return tris;
}

/// Lumps: every distinct corner of the icosphere moves in or out by its own amount,
/// so neighbouring faces still meet.
Mesh lumpy(const Vec3& size, int levels, std::uint32_t seed, float lumpiness, Color32 color,
           const Vec3& offset = Vec3()) {
    Random rng(seed);
    // Factors already drawn, keyed by position in rounded thousandths. Triangles hold their own
    // copies of shared corners, and the key brings those copies back together: 0.5257 becomes 526
    // in each of them. Separate draws would tear the surface open.
    std::map<std::tuple<int, int, int>, float> scale;
    auto key = [](const Vec3& p) {
        return std::make_tuple(static_cast<int>(std::lround(p.x * 1000)),
                               static_cast<int>(std::lround(p.y * 1000)),
                               static_cast<int>(std::lround(p.z * 1000)));
    };
    auto place = [&](const Vec3& unit) {
        auto k = key(unit);
        auto it = scale.find(k);
        // The factor lies between 1 - lumpiness and 1, so corners only move toward the centre and
        // the shape stays within `size`. With 0.35 a corner keeps 65 to 100 percent of its
        // distance.
        if (it == scale.end()) it = scale.emplace(k, rng.Range(1.0f - lumpiness, 1.0f)).first;
        return Vec3::Scale(unit * it->second, size * 0.5f) + offset;
    };
    Mesh m;
    for (const auto& tri : icosphere(levels)) {
        // Corners slide along rays from `offset`, which keeps the solid star-shaped about that
        // point, as solidTri needs. Passing the origin instead could flip normals on a shifted
        // shape.
        solidTri(m, place(tri[0]), place(tri[1]), place(tri[2]), offset, color);
    }
    m.recalculateBounds();
    return m;
}

// Scales the three colour channels and keeps alpha. Clamping comes before the narrowing cast, so a
// factor above 1 saturates at 255 instead of leaving the byte's range; fractions are cut off, so
// 70 at 0.75 gives 52.
Color32 shade(Color32 c, float f) {
    auto ch = [f](std::uint8_t v) {
        return static_cast<std::uint8_t>(std::clamp(static_cast<float>(v) * f, 0.0f, 255.0f));
    };
    return Color32(ch(c.r), ch(c.g), ch(c.b), c.a);
}

}  // namespace

Mesh MeshBuilder::Box(const Vec3& size, Color32 color) {
    Mesh m;
    const Vec3 h = size * 0.5f;
    // Corners 0 to 3 go round the -z face, and 4 to 7 repeat them in the same order at +z, so
    // corner i + 4 lies straight across from corner i.
    const Vec3 c[8] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                       {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}};
    m.addQuad(c[0], c[1], c[2], c[3], Vec3::back(), color);
    m.addQuad(c[5], c[4], c[7], c[6], Vec3::forward(), color);
    m.addQuad(c[4], c[0], c[3], c[7], Vec3::left(), color);
    m.addQuad(c[1], c[5], c[6], c[2], Vec3::right(), color);
    m.addQuad(c[3], c[2], c[6], c[7], Vec3::up(), color);
    m.addQuad(c[4], c[5], c[1], c[0], Vec3::down(), color);
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Sphere(const Vec3& size, int segments, Color32 color) {
    segments = std::max(segments, 3);
    // Two rings is the least that encloses a volume: with one, every corner would lie on a pole
    // and solidTri would drop all the triangles.
    const int rings = std::max(segments / 2, 2);
    // Row `i` runs from the +y pole down to the -y pole and column `j` runs around the y axis.
    // Column `segments` is a full turn, so it meets column 0 again up to rounding.
    auto at = [&](int i, int j) {
        float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
        float phi = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        return Vec3(std::sin(theta) * std::cos(phi) * size.x * 0.5f,
                    std::cos(theta) * size.y * 0.5f,
                    std::sin(theta) * std::sin(phi) * size.z * 0.5f);
    };
    Mesh m;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            Vec3 a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
            // Each cell is cut along its a-c diagonal. In the top row a and b coincide and in the
            // bottom row c and d do, so one half there collapses and is skipped: 12 segments at
            // size 1 leave 120 of 144 triangles.
            solidTri(m, a, b, c, Vec3(), color);
            solidTri(m, a, c, d, Vec3(), color);
        }
    }
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Cylinder(const Vec3& size, int segments, Color32 color) {
    segments = std::max(segments, 3);
    const float rx = size.x * 0.5f, rz = size.z * 0.5f, y0 = -size.y * 0.5f, y1 = size.y * 0.5f;
    Mesh m;
    for (int j = 0; j < segments; ++j) {
        float a0 = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        float a1 = 2 * kPi * static_cast<float>(j + 1) / static_cast<float>(segments);
        Vec3 b0 = ring(a0, rx, rz, y0), b1 = ring(a1, rx, rz, y0), t0 = ring(a0, rx, rz, y1),
             t1 = ring(a1, rx, rz, y1);
        // Two triangles make one wall panel. With a height of 0 they collapse and are skipped,
        // while the caps below are still added.
        solidTri(m, b0, b1, t1, Vec3(), color);
        solidTri(m, b0, t1, t0, Vec3(), color);
        // The caps are fans around the y axis. Their direction is known beforehand, so they pass a
        // fixed normal instead of going through solidTri.
        m.addTriangle(Vec3(0, y1, 0), t0, t1, Vec3::up(), color);
        m.addTriangle(Vec3(0, y0, 0), b0, b1, Vec3::down(), color);
    }
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Cone(const Vec3& size, int segments, Color32 color) {
    segments = std::max(segments, 3);
    const float rx = size.x * 0.5f, rz = size.z * 0.5f, y0 = -size.y * 0.5f;
    const Vec3 apex(0, size.y * 0.5f, 0);
    Mesh m;
    for (int j = 0; j < segments; ++j) {
        float a0 = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
        float a1 = 2 * kPi * static_cast<float>(j + 1) / static_cast<float>(segments);
        Vec3 b0 = ring(a0, rx, rz, y0), b1 = ring(a1, rx, rz, y0);
        // The origin is halfway up the axis and therefore inside the cone, which makes it a valid
        // inner point for the sides.
        solidTri(m, b0, b1, apex, Vec3(), color);
        m.addTriangle(Vec3(0, y0, 0), b0, b1, Vec3::down(), color);
    }
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Plane(const Vec3& size, int segments, Color32 color) {
    segments = std::max(segments, 1);
    Mesh m;
    const float step = 1.0f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        for (int j = 0; j < segments; ++j) {
            // Cells are laid out in the 0 to 1 range and shifted by half to centre the plane. For
            // size 10 and 4 segments, i = 1 spans -2.5 to 0.
            float x0 = (static_cast<float>(i) * step - 0.5f) * size.x, x1 = x0 + step * size.x;
            float z0 = (static_cast<float>(j) * step - 0.5f) * size.z, z1 = z0 + step * size.z;
            m.addQuad({x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}, Vec3::up(), color);
        }
    }
    // Texture coordinates across the whole plane (water and ground patterns).
    for (std::size_t k = 0; k < m.positions.size(); ++k) {
        const Vec3& p = m.positions[k];
        // Replaces the per-quad coordinates, so a pattern spans the plane once instead of
        // repeating in each cell: for size 10, x = -5 maps to 0 and x = 5 to 1. A size of zero
        // gives 0 rather than a division by zero. `uvs` must hold one entry per position.
        m.uvs[k] = Vec2(size.x > 0 ? p.x / size.x + 0.5f : 0, size.z > 0 ? p.z / size.z + 0.5f : 0);
    }
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Pyramid(const Vec3& size, Color32 color) {
    const Vec3 h = size * 0.5f;
    const Vec3 b[4] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}};
    // The inner point is a quarter of the way up from the base, well inside the solid.
    const Vec3 apex(0, h.y, 0), centre(0, -h.y * 0.5f, 0);
    Mesh m;
    for (int i = 0; i < 4; ++i) solidTri(m, b[i], b[(i + 1) % 4], apex, centre, color);
    m.addQuad(b[0], b[1], b[2], b[3], Vec3::down(), color);
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Wedge(const Vec3& size, Color32 color) {
    const Vec3 h = size * 0.5f;
    const Vec3 b0(-h.x, -h.y, -h.z), b1(h.x, -h.y, -h.z), b2(h.x, -h.y, h.z), b3(-h.x, -h.y, h.z);
    const Vec3 t0(-h.x, h.y, -h.z), t1(h.x, h.y, -h.z);
    const Vec3 centre = (b0 + b1 + b2 + b3 + t0 + t1) / 6.0f;
    Mesh m;
    m.addQuad(b0, b1, b2, b3, Vec3::down(), color);
    m.addQuad(b0, b1, t1, t0, Vec3::back(), color);
    // The slope's tilt depends on the proportions, so its normal is computed and then turned away
    // from the centre. For size 2, 2, 2 the cross product is (0, -4, -4) and its dot product with
    // t0 - centre is negative, so (0, 4, 4) is used.
    const Vec3 slope = Vec3::Cross(t1 - t0, b3 - t0);
    m.addQuad(t0, t1, b2, b3, Vec3::Dot(slope, t0 - centre) > 0 ? slope : -slope, color);
    solidTri(m, b0, t0, b3, centre, color);
    solidTri(m, b1, t1, b2, centre, color);
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Rock(const Vec3& size, std::uint32_t seed, Color32 color) {
    return lumpy(size, 1, seed, 0.35f, color);
}

Mesh MeshBuilder::PineTree(const Vec3& size) {
    const Color32 bark(96, 64, 42);
    const Color32 leaves[3] = {Color32(44, 96, 52), Color32(54, 112, 58), Color32(68, 128, 64)};
    Mesh m;
    const float trunkH = size.y * 0.3f;
    // Solids are centred on the origin, so the trunk is raised by half its height to stand on y =
    // 0.
    m.append(Cylinder({size.x * 0.14f, trunkH, size.z * 0.14f}, 5, bark),
             Mat4::Translate({0, trunkH * 0.5f, 0}));
    // Three tiers with widths of 1, 0.75 and 0.5 start at 0.2, 0.4 and 0.6 of the height. Each is
    // 0.42 tall, so it overlaps the next, and the lowest hides the trunk's top at 0.3. The growing
    // turn keeps their seven-sided rims from lining up.
    for (int k = 0; k < 3; ++k) {
        const float f = 1.0f - 0.25f * static_cast<float>(k);
        const float h = size.y * 0.42f;
        const float base = size.y * (0.2f + 0.2f * static_cast<float>(k));
        m.append(Cone({size.x * f, h, size.z * f}, 7, leaves[k]),
                 Mat4::TRS({0, base + h * 0.5f, 0},
                           Quat::Euler(0, 20.0f * static_cast<float>(k), 0), Vec3::one()));
    }
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::RoundTree(const Vec3& size, std::uint32_t seed) {
    Mesh m;
    const float trunkH = size.y * 0.45f;
    m.append(Cylinder({size.x * 0.16f, trunkH, size.z * 0.16f}, 5, Color32(104, 72, 46)),
             Mat4::Translate({0, trunkH * 0.5f, 0}));
    // The crown's lowest corner ends between 0.35 and about 0.44 of the height, depending on its
    // random factor. That is below the trunk's top at 0.45, so the two parts always overlap.
    m.append(lumpy({size.x, size.y * 0.62f, size.z}, 1, seed, 0.3f, Color32(78, 124, 52)),
             Mat4::Translate({0, size.y * 0.66f, 0}));
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Bush(const Vec3& size, std::uint32_t seed) {
    Mesh m = lumpy(size, 1, seed, 0.35f, Color32(70, 112, 48), Vec3(0, size.y * 0.4f, 0));
    // Darker underneath, where the bush shades itself.
    for (std::size_t k = 0; k < m.positions.size(); ++k) {
        // Only colours change here, so the bounds computed in lumpy still hold.
        if (m.positions[k].y < size.y * 0.3f) m.colors[k] = shade(m.colors[k], 0.75f);
    }
    return m;
}

Mesh MeshBuilder::GrassTuft(const Vec3& size, Color32 color) {
    Mesh m;
    // Euler angles for each blade: the first stands upright, and the others lean by differing
    // amounts in differing directions.
    const float lean[5][3] = {{0, 0, 0}, {18, 0, 0}, {-16, 70, 0}, {14, 150, 0}, {-20, 230, 0}};
    const float height[5] = {1.0f, 0.8f, 0.85f, 0.7f, 0.75f};
    for (int k = 0; k < 5; ++k) {
        const float h = size.y * height[k];
        Mesh blade = Cone({size.x * 0.18f, h, size.z * 0.18f}, 3,
                          shade(color, 0.85f + 0.05f * static_cast<float>(k)));
        Quat q = Quat::Euler(lean[k][0], lean[k][1], lean[k][2]);
        // Rotating the half-height offset along with the blade makes it lean about its foot: the
        // base centre (0, -h/2, 0) turns to q * (0, -h/2, 0), and the translation brings it back
        // to the origin.
        m.append(blade, Mat4::TRS(q * Vec3(0, h * 0.5f, 0), q, Vec3::one()));
    }
    m.recalculateBounds();
    return m;
}

Mesh MeshBuilder::Make(MeshShape shape, const Vec3& size, int segments, Color32 color,
                       std::uint32_t seed) {
    switch (shape) {
        case MeshShape::Box:
            return Box(size, color);
        case MeshShape::Sphere:
            return Sphere(size, segments, color);
        case MeshShape::Cylinder:
            return Cylinder(size, segments, color);
        case MeshShape::Cone:
            return Cone(size, segments, color);
        case MeshShape::Plane:
            return Plane(size, segments, color);
        case MeshShape::Pyramid:
            return Pyramid(size, color);
        case MeshShape::Wedge:
            return Wedge(size, color);
        case MeshShape::Rock:
            return Rock(size, seed, color);
        case MeshShape::PineTree:
            return PineTree(size);
        case MeshShape::RoundTree:
            return RoundTree(size, seed);
        case MeshShape::Bush:
            return Bush(size, seed);
        case MeshShape::GrassTuft:
            return GrassTuft(size, color);
    }
    // Reached only by a value outside the enum, for instance one cast from a number. The switch
    // has no default label, which lets compilers warn when a new shape lacks a case.
    return Box(size, color);
}

}  // namespace ew
