#pragma once

// Engine internal (includes Bullet): makes a collider's Bullet shape.

#include <string>

#include "platform/physics/ColliderRecord.h"

namespace ew::detail {

class ShapeBuilder {
public:
    /// Build `record`'s shape from `shape` at object scale `scale` (absolute
    /// values are used): fills shape, offset and volume, and keeps `keepAlive`
    /// (what the shape's mesh or heightmap lives in) while the shape exists. A shape that cannot be
    /// built (no mesh, a bad heightmap) is reported once and left empty. `forDynamicBody` turns
    /// triangle meshes into their convex hull.
    static void Build(ColliderRecord& record, const ColliderShape& shape,
                      std::shared_ptr<const void> keepAlive, const Vec3& scale, bool forDynamicBody,
                      const std::string& objectName);

    /// True when two descriptions give the same shape.
    static bool Same(const ColliderShape& a, const ColliderShape& b);
};

}  // namespace ew::detail
