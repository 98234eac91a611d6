#pragma once

// Engine internal (includes Bullet): exact ray and box tests against single
// collision shapes, used by the scene queries and the capsule contact
// algorithm. Boxes, spheres and capsules are solved directly; other shapes go
// through Bullet's general routines.

#include <btBulletCollisionCommon.h>

namespace ew::detail {

class ShapeTests {
public:
    /// The first point where the ray from `from` along unit `dir` enters the
    /// shape placed at `xf`, within `maxT`. A ray starting inside a box, sphere or
    /// capsule does not hit it. `object` is the collision object the shape belongs
    /// to (needed by Bullet's mesh and terrain routines).
    static bool Ray(const btCollisionShape& shape, const btTransform& xf,
                    const btCollisionObject& object, const btVector3& from, const btVector3& dir,
                    btScalar maxT, btScalar& t, btVector3& normal);

    /// Whether the box (`boxXf`, half extents `half`) overlaps the shape placed at `xf`.
    static bool OverlapBox(const btCollisionShape& shape, const btTransform& xf,
                           const btTransform& boxXf, const btVector3& half);

    /// Squared distance between segment p→q and the solid axis-aligned box
    /// [-half, half]; `t` is where on the segment (0 at p) and `onBox` the
    /// nearest point of the box.
    static btScalar SegmentBoxDistanceSq(const btVector3& p, const btVector3& q,
                                         const btVector3& half, btScalar& t, btVector3& onBox);

    /// Whether two boxes overlap (separating axes).
    static bool BoxBox(const btTransform& a, const btVector3& halfA, const btTransform& b,
                       const btVector3& halfB);

    /// Whether the triangle (in the box's frame) overlaps the box [-half, half].
    static bool TriangleBox(const btVector3& v0, const btVector3& v1, const btVector3& v2,
                            const btVector3& half);

    /// Closest points of segment p→q and triangle abc: returns the squared
    /// distance, `onSegment` and `onTriangle` the points (equal when they cross).
    static btScalar SegmentTriangleDistanceSq(const btVector3& p, const btVector3& q,
                                              const btVector3& a, const btVector3& b,
                                              const btVector3& c, btVector3& onSegment,
                                              btVector3& onTriangle);

    /// Squared distance from `p` to the segment a→b.
    static btScalar PointSegmentDistanceSq(const btVector3& p, const btVector3& a,
                                           const btVector3& b);

    /// The point of triangle abc nearest to `p`.
    static btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                                       const btVector3& c);

    /// A capsule's core segment end points and radius at `xf`.
    static void CapsuleSegment(const btCapsuleShape& capsule, const btTransform& xf, btVector3& a,
                               btVector3& b, btScalar& radius);
};

}  // namespace ew::detail
