#pragma once

// Engine internal (includes Bullet): Bullet's height field with a direct walk
// over the cells in a box, for the capsule contact algorithm (Bullet's own walk
// fetches every vertex through a virtual call).

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

namespace ew::detail {

class TerrainShape : public btHeightfieldTerrainShape {
public:
    /// `heights` (width × length floats, row by row along z) must outlive the shape.
    TerrainShape(int width, int length, const float* heights, float minHeight, float maxHeight)
        : btHeightfieldTerrainShape(width, length, heights, minHeight, maxHeight, 1, false) {}

    /// A ray straight down (shape frame) from `from`, at most `maxT` long: where it
    /// meets the surface. False off the grid or out of reach.
    bool RayDown(const btVector3& from, btScalar maxT, btScalar& t, btVector3& normal) const {
        const btScalar sx = m_localScaling.x(), sy = m_localScaling.y(), sz = m_localScaling.z();
        const btScalar gx = from.x() / sx + m_width / 2, gz = from.z() / sz + m_length / 2;
        if (!(gx >= 0 && gx <= m_width && gz >= 0 && gz <= m_length)) return false;
        const int i = std::min(static_cast<int>(gx), m_heightStickWidth - 2);
        const int j = std::min(static_cast<int>(gz), m_heightStickLength - 2);
        const btScalar u = gx - static_cast<btScalar>(i), v = gz - static_cast<btScalar>(j);
        const btScalar origin = m_localOrigin.y();
        auto height = [&](int x, int z) {
            return (m_heightfieldDataFloat[z * m_heightStickWidth + x] - origin) * sy;
        };
        const btScalar h00 = height(i, j), h10 = height(i + 1, j), h01 = height(i, j + 1),
                       h11 = height(i + 1, j + 1);
        btScalar h, dx, dz;  // height and its slopes per cell along x and z
        if (u + v <= 1) {    // the triangle (x, z), (x, z + 1), (x + 1, z)
            dx = h10 - h00;
            dz = h01 - h00;
            h = h00 + u * dx + v * dz;
        } else {  // the triangle (x + 1, z), (x, z + 1), (x + 1, z + 1)
            dx = h11 - h01;
            dz = h11 - h10;
            h = h11 - (1 - u) * dx - (1 - v) * dz;
        }
        t = from.y() - h;
        if (t < 0 || t > maxT) return false;
        normal = btVector3(-dx / sx, 1, -dz / sz).normalized();
        return true;
    }

    /// The largest coordinate (x, y or z) of any point of the field in the shape frame.
    btScalar Extent() const {
        const btVector3 half = (m_localAabbMax - m_localAabbMin) * m_localScaling * btScalar(0.5);
        return std::max({std::abs(half.x()), std::abs(half.y()), std::abs(half.z())});
    }

    /// One cell of the grid in the shape frame: its corners' x and z, and their heights.
    struct Cell {
        btScalar x0, x1, z0, z1;
        btScalar h00, h10, h01, h11;  // at (x0, z0), (x1, z0), (x0, z1), (x1, z1)
    };

    /// Calls f(cell) for the cells under the box [lo, hi] (shape frame) whose heights
    /// reach into it, row by row along z. Cell (x, z) is split into the triangles
    /// (x, z), (x, z + 1), (x + 1, z) and (x + 1, z), (x, z + 1), (x + 1, z + 1), wound
    /// as Bullet's own walk does.
    template <class F>
    void ForEachCell(const btVector3& lo, const btVector3& hi, F&& f) const {
        const btScalar sx = m_localScaling.x(), sy = m_localScaling.y(), sz = m_localScaling.z();
        const btScalar halfW = m_width / 2, halfL = m_length / 2;
        auto cell = [](btScalar v, int last) {
            return std::clamp(static_cast<int>(std::floor(v)), 0, last);
        };
        if (hi.x() / sx + halfW < 0 || lo.x() / sx + halfW > m_width || hi.z() / sz + halfL < 0 ||
            lo.z() / sz + halfL > m_length) {
            return;
        }
        const int i0 = cell(lo.x() / sx + halfW, m_heightStickWidth - 2);
        const int i1 = cell(hi.x() / sx + halfW, m_heightStickWidth - 2);
        const int j0 = cell(lo.z() / sz + halfL, m_heightStickLength - 2);
        const int j1 = cell(hi.z() / sz + halfL, m_heightStickLength - 2);
        const btScalar origin = m_localOrigin.y();
        auto height = [&](int i, int j) {
            return (m_heightfieldDataFloat[j * m_heightStickWidth + i] - origin) * sy;
        };
        Cell c;
        for (int j = j0; j <= j1; ++j) {
            c.z0 = (static_cast<btScalar>(j) - halfL) * sz;
            c.z1 = c.z0 + sz;
            for (int i = i0; i <= i1; ++i) {
                c.h00 = height(i, j);
                c.h10 = height(i + 1, j);
                c.h01 = height(i, j + 1);
                c.h11 = height(i + 1, j + 1);
                if (std::min({c.h00, c.h10, c.h01, c.h11}) > hi.y() ||
                    std::max({c.h00, c.h10, c.h01, c.h11}) < lo.y())
                    continue;
                c.x0 = (static_cast<btScalar>(i) - halfW) * sx;
                c.x1 = c.x0 + sx;
                f(static_cast<const Cell&>(c));
            }
        }
    }
};

}  // namespace ew::detail
