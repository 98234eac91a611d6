/*
 * Turns a square grid of heights, stored row after row along z, into a continuous surface. Normals
 * are built from heightAt, which reads its corners through sample, so positions off the grid take
 * the border's values.
 */
#include "platform/core/Heightmap.h"

#include <algorithm>
#include <cmath>

namespace ew {

float Heightmap::sample(int ix, int iz) const {
    if (resolution < 1 || heights.empty()) return 0;
    ix = std::clamp(ix, 0, resolution - 1);
    iz = std::clamp(iz, 0, resolution - 1);
    return heights[static_cast<std::size_t>(iz) * static_cast<std::size_t>(resolution) + static_cast<std::size_t>(ix)];
}

float Heightmap::heightAt(float x, float z) const {
    const float step = spacing();
    if (step <= 0) return sample(0, 0);
    float gx = std::clamp(x / step, 0.0f, static_cast<float>(resolution - 1));
    float gz = std::clamp(z / step, 0.0f, static_cast<float>(resolution - 1));
    int x0 = static_cast<int>(std::floor(gx)), z0 = static_cast<int>(std::floor(gz));
    float fx = gx - static_cast<float>(x0), fz = gz - static_cast<float>(z0);
    // On the far border x0 + 1 is past the grid; sample clamps it back.
    float h00 = sample(x0, z0), h10 = sample(x0 + 1, z0);
    float h01 = sample(x0, z0 + 1), h11 = sample(x0 + 1, z0 + 1);
    // On the cell's two triangles, split from (x, z + 1) to (x + 1, z): the
    // surface the terrain is drawn with and collides on.
    if (fx + fz <= 1) return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    // Measured back from the far corner: with h10 = 2, h01 = 4, h11 = 10, fx = 0.75 and fz = 0.5
    // this gives 10 - 1.5 - 4 = 4.5.
    return h11 + (h01 - h11) * (1 - fx) + (h10 - h11) * (1 - fz);
}

Vec3 Heightmap::normalAt(float x, float z) const {
    const float step = spacing();
    if (step <= 0) return Vec3::up();
    float dx = heightAt(x + step, z) - heightAt(x - step, z);
    float dz = heightAt(x, z + step) - heightAt(x, z - step);
    // The differences span two steps, hence 2 * step as the upward part: step 1 and dx 2 give (-2,
    // 2, 0), a 45 degree slope.
    return Vec3(-dx, 2 * step, -dz).normalized();
}

float Heightmap::minHeight() const {
    return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end());
}

float Heightmap::maxHeight() const {
    return heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
}

}  // namespace ew
