/*
 * Answers two questions about one Bullet shape at a given placement: where a ray first enters it,
 * and whether an oriented box overlaps it. Ray and OverlapBox switch on the shape type: spheres,
 * boxes and capsules are solved in closed form, while most other kinds go through Bullet's ray
 * test, triangle callbacks or GJK. A capsule is reduced by CapsuleSegment to a core segment and a
 * radius, so its tests become segment distance tests. Box tests are done in a box's own frame,
 * where the box is axis-aligned and centred on the origin. Nothing is kept between calls, and ray
 * directions must be unit length because t is used as a distance.
 */
#include "platform/physics/ShapeTests.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/TerrainShape.h"

namespace ew::detail {
namespace {

// Serves rayCylinderSide twice: as an absolute floor on the squared axis length, and, multiplied
// by that length, as the floor for the quadratic's leading term.
constexpr btScalar kParallel = btScalar(1e-12);

// Entry of a ray into a sphere; false if it misses or starts inside.
bool raySphere(const btVector3& from, const btVector3& dir, const btVector3& c, btScalar r,
               btScalar& t) {
    // With a unit dir the hit solves t² + 2bt + cc = 0, so no leading coefficient appears. From
    // (-5,0,0) along +x to a unit sphere at the origin: b = -5, cc = 24, disc = 1, t = 5 - 1 = 4.
    const btVector3 m = from - c;
    const btScalar b = m.dot(dir);
    const btScalar cc = m.length2() - r * r;
    // A start exactly on the surface gives cc = 0 and is treated like a start inside.
    if (cc <= 0) return false;
    if (b > 0) return false;  // outside and pointing away
    const btScalar disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    // With cc > 0 and b <= 0 the smaller root cannot be negative except by rounding.
    if (t < 0) t = 0;
    return true;
}

// Entry into the side of a finite cylinder p0→p1 (radius r), origin outside it.
bool rayCylinderSide(const btVector3& from, const btVector3& dir, const btVector3& p0,
                     const btVector3& p1, btScalar r, btScalar& t, btVector3& normal) {
    // The quadratic is multiplied through by len2 to avoid normalising the axis. For p0 = (0,0,0),
    // p1 = (0,2,0), r = 1, from (-3,1,0) along +x: a = 4, b = -12, c = 32, h = 16, so tt = (12 -
    // 4) / 4 = 2 and the normal is (-1,0,0).
    const btVector3 axis = p1 - p0;
    const btScalar len2 = axis.length2();
    if (len2 < kParallel) return false;
    const btVector3 oa = from - p0;
    const btScalar ad = axis.dot(dir), ao = axis.dot(oa);
    // Remove the axial parts: |(oa + t d)⊥|² = r².
    const btScalar a = len2 - ad * ad;
    // a equals len2 times the squared sine of the angle between ray and axis, so the bound is
    // relative to the cylinder's length. It also keeps the division by a below from blowing up.
    if (a < kParallel * len2) return false;  // parallel to the axis: only the caps can be hit
    const btScalar b = len2 * oa.dot(dir) - ao * ad;
    const btScalar c = len2 * oa.length2() - ao * ao - r * r * len2;
    const btScalar h = b * b - a * c;
    if (h < 0) return false;
    // The smaller root is where the ray enters the infinite cylinder; the larger one is where it
    // leaves.
    const btScalar tt = (-b - std::sqrt(h)) / a;
    if (tt < 0) return false;
    // Position along the axis scaled by len2: 0 at p0 and len2 at p1. Hits beyond either end are
    // rejected here, and for a capsule the end spheres deal with them.
    const btScalar y = ao + tt * ad;
    if (y < 0 || y > len2) return false;
    t = tt;
    // Subtracting the axial part leaves the radial vector, whose length is r, so dividing by r
    // makes it unit length without a square root.
    normal = (oa + dir * tt - axis * (y / len2)) / r;
    return true;
}

// Slab test in the box's own frame: the ray is inside the box while it is between all three pairs
// of face planes, so entry is the latest of the per-axis entries, provided it comes before the
// earliest exit.
bool rayBox(const btVector3& fromL, const btVector3& dirL, const btVector3& half, btScalar maxT,
            btScalar& t, btVector3& normalL) {
    if (std::abs(fromL.x()) <= half.x() && std::abs(fromL.y()) <= half.y() &&
        std::abs(fromL.z()) <= half.z()) {
        return false;  // starts inside
    }
    // Starting the interval at [0, maxT] rejects boxes behind the origin or out of reach with the
    // same tNear > tFar check.
    btScalar tNear = 0, tFar = maxT;
    int axisNear = -1;
    btScalar signNear = 0;
    for (int i = 0; i < 3; ++i) {
        const btScalar o = fromL[i], d = dirL[i], h = half[i];
        // The ray runs along this pair of planes: it either stays between them throughout, so the
        // axis sets no limit, or never gets there. Dividing by d would not be usable.
        if (std::abs(d) < btScalar(1e-12)) {
            if (o < -h || o > h) return false;
            continue;
        }
        // With h = 1, o = 3 and d = -1 this gives t0 = 4 and t1 = 2; the swap makes entry 2 and
        // exit 4, and sign = 1 because the +h face is met first.
        btScalar t0 = (-h - o) / d, t1 = (h - o) / d;
        btScalar sign = -1;  // entering through the -h face
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        // The strict comparison keeps the earlier axis on a tie, so a hit on an edge or corner
        // still yields a single face normal.
        if (t0 > tNear) {
            tNear = t0;
            axisNear = i;
            signNear = sign;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    // axisNear indexes the normal below, so it must name a real axis.
    if (axisNear < 0) return false;
    t = tNear;
    normalL.setZero();
    normalL[axisNear] = signNear;
    return true;
}

// Keeps the nearest hit that Bullet reports and turns its normal into world space. basis must be
// set before the ray test, since mesh-like shapes may report normals in their local frame.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    btVector3 normal{0, 0, 0};
    btTransform basis;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // The returned fraction tells Bullet how far it still needs to look, so farther candidates
        // can be skipped.
        if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        // hasHit() is decided by this pointer, so it has to be stored along with the fraction.
        m_collisionObject = r.m_collisionObject;
        normal = normalInWorldSpace ? r.m_hitNormalLocal : basis.getBasis() * r.m_hitNormalLocal;
        return m_closestHitFraction;
    }
};

// Receives triangles from a concave shape and tests each exactly against the box until one
// overlaps. toBox and half must be filled in before the traversal starts.
struct TriangleOverlap : btTriangleCallback {
    btTransform toBox;  // shape local → box frame
    btVector3 half;
    bool hit = false;
    void processTriangle(btVector3* tri, int, int) override {
        // The callback has no way to stop the traversal, so once a hit is found the remaining
        // triangles are merely skipped.
        if (hit) return;
        hit = ShapeTests::TriangleBox(toBox(tri[0]), toBox(tri[1]), toBox(tri[2]), half);
    }
};

// Runs GJK, with EPA for penetrating pairs, which reports a negative distance when the shapes
// interpenetrate. Touching counts as overlap, and a run that yields no result counts as none.
bool gjkOverlap(const btConvexShape& a, const btTransform& xa, const btConvexShape& b,
                const btTransform& xb) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&a, &b, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = xa;
    input.m_transformB = xb;
    btPointCollector out;
    gjk.getClosestPoints(input, out, nullptr);
    return out.m_hasResult && out.m_distance <= 0;
}

// Closest points of segments p1→q1 and p2→q2.
btScalar segmentSegmentDistanceSq(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                  const btVector3& q2, btVector3& c1, btVector3& c2) {
    const btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const btScalar a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    const btScalar eps = btScalar(1e-12);
    btScalar s = 0, t = 0;
    // Both segments are shorter than the tolerance, so they are compared as points; this also
    // keeps the divisions by a and e below away from zero.
    if (a <= eps && e <= eps) {
        c1 = p1;
        c2 = p2;
        return (c1 - c2).length2();
    }
    if (a <= eps) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (e <= eps) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            const btScalar b = d1.dot(d2);
            const btScalar denom = a * e - b * b;
            // For parallel segments denom is near zero and many pairs are equally near, so s = 0
            // is picked and t follows from it.
            s = denom > eps ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : 0;
            t = (b * s + f) / e;
            // Clamping t moves the point on the second segment, so s must be solved again for that
            // end. For (0,0,0)→(2,0,0) and (3,1,0)→(3,3,0): s = 1, t = -0.5 becomes 0, s is again
            // 1, and the squared distance is 2.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
    return (c1 - c2).length2();
}

}  // namespace

btVector3 ShapeTests::ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                                        const btVector3& c) {
    // By the region of the triangle's plane p projects into: a vertex, an edge or the face.
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    // d1 to d6 are the projections of p, seen from a, b and c in turn, onto the edges ab and ac.
    // The region tests below are built from these six numbers alone.
    const btScalar d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const btScalar d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    // vc, vb and va are unnormalised barycentric weights of c, b and a; a weight <= 0 means p
    // projects onto or beyond the opposite edge.
    const btScalar vc = d1 * d4 - d3 * d2;
    // d1 - d3 equals |ab|², so the ratio is the position along ab. For a = (0,0,0), b = (4,0,0), c
    // = (0,4,0), p = (1,-2,5): d1 = 4, d3 = -12, vc = -128, giving 4/16 and the point (1,0,0).
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const btScalar d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const btScalar vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const btScalar va = d3 * d6 - d5 * d4;
    // d4 - d3 and d5 - d6 measure how far p lies along bc from b and back from c; both must be
    // non-negative for the edge to be nearest.
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // Only the face region is left, so the weights are scaled to sum to 1.
    const btScalar denom = 1 / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

btScalar ShapeTests::PointSegmentDistanceSq(const btVector3& p, const btVector3& a,
                                            const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    // A zero-length segment takes s = 0, so the distance is measured to a instead of dividing by
    // zero.
    btScalar s = len2 > 0 ? (p - a).dot(ab) / len2 : 0;
    s = std::clamp(s, btScalar(0), btScalar(1));
    return (p - (a + ab * s)).length2();
}

btScalar ShapeTests::SegmentTriangleDistanceSq(const btVector3& p, const btVector3& q,
                                               const btVector3& a, const btVector3& b,
                                               const btVector3& c, btVector3& onSegment,
                                               btVector3& onTriangle) {
    // The whole triangle behind the plane through one end, across the segment: that end
    // is nearest (every other point of the segment is farther from every point of the
    // triangle). This is a capsule standing on the ground.
    const btVector3 u = q - p;
    // Flipping the sign lets one test serve both ends. For p = (0,1,0), q = (0,3,0) and a triangle
    // in y = 0, each product at p is -2, so p is the answer. A zero-length segment makes every
    // product 0 and also ends here, at p.
    for (const btVector3* end : {&p, &q}) {
        const btScalar side = end == &p ? 1 : -1;
        if (side * (a - *end).dot(u) <= 0 && side * (b - *end).dot(u) <= 0 &&
            side * (c - *end).dot(u) <= 0) {
            onSegment = *end;
            onTriangle = ClosestOnTriangle(*end, a, b, c);
            return (onSegment - onTriangle).length2();
        }
    }
    // n is left unnormalised: dp and dq are signed plane distances multiplied by |n|. A triangle
    // with almost no area has no usable plane and goes straight to the end and edge tests.
    const btVector3 n = (b - a).cross(c - a);
    const btScalar n2 = n.length2();
    const btScalar dp = n.dot(p - a), dq = n.dot(q - a);
    if (n2 > btScalar(1e-20)) {
        if ((dp <= 0 && dq >= 0) || (dp >= 0 && dq <= 0)) {
            // Crosses the plane: inside the triangle the distance is zero.
            const btScalar denom = dp - dq;
            // dp = 3 and dq = -1 put the crossing 3/4 of the way from p to q. When both ends lie
            // in the plane there is no single crossing, so p is tried, and the edge tests cover
            // the rest if p is outside the triangle.
            const btVector3 x = std::abs(denom) > btScalar(1e-20) ? p + (q - p) * (dp / denom) : p;
            const btVector3 on = ClosestOnTriangle(x, a, b, c);
            if ((on - x).length2() < btScalar(1e-12)) {
                onSegment = onTriangle = x;
                return 0;
            }
        } else {
            // Wholly on one side: the end nearer the plane, if it lies over the face, is the
            // answer.
            const btVector3& e = std::abs(dp) < std::abs(dq) ? p : q;
            const btVector3 on = ClosestOnTriangle(e, a, b, c);
            const btScalar plane = std::min(std::abs(dp), std::abs(dq));
            const btScalar d2 = (on - e).length2();
            // plane² / n2 is the squared distance from e to the plane. If the nearest triangle
            // point is no farther than that, e projects into the face and nothing can be closer;
            // the small factor and offset absorb rounding.
            if (d2 <= plane * plane / n2 * btScalar(1.000001) + btScalar(1e-12)) {
                onSegment = e;
                onTriangle = on;
                return d2;
            }
        }
    }
    // Otherwise the nearest pair involves an end point or an edge.
    btScalar best = BT_LARGE_FLOAT;
    // Replaces the pair only when it is strictly nearer, so on a tie the earlier candidate stays
    // and both output points always come from the same pair.
    auto consider = [&](const btVector3& s, const btVector3& t) {
        const btScalar d = (s - t).length2();
        if (d < best) {
            best = d;
            onSegment = s;
            onTriangle = t;
        }
    };
    consider(p, ClosestOnTriangle(p, a, b, c));
    consider(q, ClosestOnTriangle(q, a, b, c));
    btVector3 s, t;
    segmentSegmentDistanceSq(p, q, a, b, s, t);
    consider(s, t);
    segmentSegmentDistanceSq(p, q, b, c, s, t);
    consider(s, t);
    segmentSegmentDistanceSq(p, q, c, a, s, t);
    consider(s, t);
    return best;
}

void ShapeTests::CapsuleSegment(const btCapsuleShape& capsule, const btTransform& xf, btVector3& a,
                                btVector3& b, btScalar& radius) {
    // The half height excludes the round caps, so a and b are the centres of the end spheres, with
    // a on the negative side of the up axis.
    btVector3 axis(0, 0, 0);
    axis[capsule.getUpAxis()] = capsule.getHalfHeight();
    a = xf * (-axis);
    b = xf * axis;
    radius = capsule.getRadius();
}

// Picks the method by shape type. Use t and normal only when the result is true: a sphere beyond
// maxT, for instance, has already written t before it is rejected.
bool ShapeTests::Ray(const btCollisionShape& shape, const btTransform& xf,
                     const btCollisionObject& object, const btVector3& from, const btVector3& dir,
                     btScalar maxT, btScalar& t, btVector3& normal) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const auto& s = static_cast<const btSphereShape&>(shape);
            const btVector3 c = xf.getOrigin();
            if (!raySphere(from, dir, c, s.getRadius(), t) || t > maxT) return false;
            normal = (from + dir * t - c).normalized();
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const auto& b = static_cast<const btBoxShape&>(shape);
            const btMatrix3x3& basis = xf.getBasis();
            // Rotation keeps lengths, so the t found in the box's frame is also the world
            // distance; only the normal has to be rotated back.
            const btVector3 fromL = (from - xf.getOrigin()) * basis;  // basisᵀ · v
            const btVector3 dirL = dir * basis;
            btVector3 nL;
            if (!rayBox(fromL, dirL, b.getHalfExtentsWithMargin(), maxT, t, nL)) return false;
            normal = basis * nL;
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            btVector3 p0, p1;
            btScalar r;
            CapsuleSegment(static_cast<const btCapsuleShape&>(shape), xf, p0, p1, r);
            // The helpers cannot make this check themselves: a ray starting mid-capsule along the
            // axis is outside both end spheres and would otherwise report entering one of them
            // from within.
            if (ShapeTests::PointSegmentDistanceSq(from, p0, p1) <= r * r) return false;
            btScalar best = maxT;
            bool any = false;
            btScalar tt;
            btVector3 n;
            // The side and both end spheres are tried and the smallest t wins. Parts of the
            // spheres buried in the cylinder do no harm, because the ray meets the outer surface
            // first.
            if (rayCylinderSide(from, dir, p0, p1, r, tt, n) && tt <= best) {
                best = tt;
                normal = n;
                any = true;
            }
            for (const btVector3* c : {&p0, &p1}) {
                if (raySphere(from, dir, *c, r, tt) && tt <= best) {
                    best = tt;
                    normal = (from + dir * tt - *c) / r;
                    any = true;
                }
            }
            if (!any) return false;
            t = best;
            return true;
        }
        case TERRAIN_SHAPE_PROXYTYPE: {
            // Straight down onto a terrain (a ground probe): one cell to look at.
            const btVector3 dirL = dir * xf.getBasis();
            // Direction is judged in the terrain's frame, so a tilted terrain needs a ray along
            // its own down axis. RayDown's answer is then final, while other directions fall
            // through to Bullet's general test.
            if (dirL.y() < btScalar(-0.999999) && std::abs(dirL.x()) < btScalar(1e-6) &&
                std::abs(dirL.z()) < btScalar(1e-6)) {
                btVector3 nL;
                if (!static_cast<const TerrainShape&>(shape).RayDown(xf.invXform(from), maxT, t,
                                                                     nL))
                    return false;
                normal = xf.getBasis() * nL;
                return true;
            }
            [[fallthrough]];
        }
        default: {
            if (maxT <= 0) return false;
            const btVector3 to = from + dir * maxT;
            ClosestRay cb;
            cb.basis = xf;
            // Triangles facing away from the ray are ignored, so a mesh is hit only from its front
            // side.
            cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
            a.setOrigin(from);
            b.setOrigin(to);
            btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(&object), &shape,
                                            xf, cb);
            if (!cb.hasHit()) return false;
            // The fraction runs from 0 at from to 1 at maxT, so a fraction of 0.25 with maxT = 8
            // means a distance of 2.
            t = cb.m_closestHitFraction * maxT;
            normal = cb.normal.safeNormalize();
            return true;
        }
    }
}

btScalar ShapeTests::SegmentBoxDistanceSq(const btVector3& p, const btVector3& q,
                                          const btVector3& half, btScalar& t, btVector3& onBox) {
    // The squared distance to the box is a convex, piecewise quadratic function
    // of t; its pieces change where a coordinate crosses a face plane. Minimise
    // each piece exactly.
    const btVector3 u = q - p;
    // Room for 0, 1 and at most two face crossings on each of three axes.
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(u[i]) < btScalar(1e-12)) continue;
        for (btScalar plane : {-half[i], half[i]}) {
            const btScalar c = (plane - p[i]) / u[i];
            if (c > 0 && c < 1) cuts[n++] = c;
        }
    }
    cuts[n++] = 1;
    for (int i = 1; i < n; ++i) {  // at most eight: an insertion sort
        for (int k = i; k > 0 && cuts[k] < cuts[k - 1]; --k) std::swap(cuts[k], cuts[k - 1]);
    }
    btScalar best = BT_LARGE_FLOAT;
    btScalar bestT = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const btScalar lo = cuts[k], hi = cuts[k + 1];
        // No coordinate crosses a face plane within a piece, so the midpoint tells which side
        // holds for all of it.
        const btScalar mid = (lo + hi) / 2;
        // On this piece every coordinate stays on one side of its slab: sum the outside ones.
        btScalar A = 0, B = 0;
        // Builds the squared distance as A t² + B t + constant; coordinates within their slab add
        // nothing.
        for (int i = 0; i < 3; ++i) {
            const btScalar x = p[i] + u[i] * mid;
            btScalar plane;
            if (x > half[i]) {
                plane = half[i];
            } else if (x < -half[i]) {
                plane = -half[i];
            } else {
                continue;
            }
            A += u[i] * u[i];
            B += 2 * u[i] * (p[i] - plane);
        }
        // The vertex -B / 2A is clamped to the piece. For (-3,2,0)→(3,2,0) and half = (1,1,1), the
        // first piece is [0, 1/3] with A = 36, B = -24, giving t = 1/3 and squared distance 1. A =
        // 0 means the distance is constant there, so lo serves.
        btScalar tt = A > 0 ? std::clamp(-B / (2 * A), lo, hi) : lo;
        btVector3 x = p + u * tt;
        btVector3 c(std::clamp(x.x(), -half.x(), half.x()), std::clamp(x.y(), -half.y(), half.y()),
                    std::clamp(x.z(), -half.z(), half.z()));
        const btScalar d = (x - c).length2();
        if (d < best) {
            best = d;
            bestT = tt;
            onBox = c;
        }
    }
    t = bestT;
    return best;
}

// Boxes are disjoint exactly when some axis separates them; the candidates are three face normals
// of each box and nine edge cross products. Each test compares the centre distance along an axis
// with the sum of the projected half extents.
bool ShapeTests::BoxBox(const btTransform& a, const btVector3& ha, const btTransform& b,
                        const btVector3& hb) {
    // B's axes in A's frame, and B's centre in A's frame.
    const btMatrix3x3 R = a.getBasis().transposeTimes(b.getBasis());
    const btVector3 T = (b.getOrigin() - a.getOrigin()) * a.getBasis();
    btMatrix3x3 AR;
    // Nearly parallel edges give a cross product close to zero, where rounding alone could look
    // like a gap. The padding enlarges the projected extents slightly, so boxes that barely miss
    // can count as overlapping.
    const btScalar eps = btScalar(1e-6);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) AR[i][j] = std::abs(R[i][j]) + eps;
    }
    for (int i = 0; i < 3; ++i) {
        const btScalar rb = hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2];
        if (std::abs(T[i]) > ha[i] + rb) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const btScalar ra = ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j];
        // Column j of R is B's axis j in A's frame, so this is the centre offset measured along
        // that axis.
        const btScalar d = T[0] * R[0][j] + T[1] * R[1][j] + T[2] * R[2][j];
        if (std::abs(d) > ra + hb[j]) return false;
    }
    // Cross products of an axis of A (i) and one of B (j).
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const btScalar ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
            const btScalar rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
            const btScalar d = T[i2] * R[i1][j] - T[i1] * R[i2][j];
            if (std::abs(d) > ra + rb) return false;
        }
    }
    return true;
}

// Separating axis test with the box centred on the origin: three box normals, the triangle normal,
// then nine edge cross products. The comparisons are strict, so touching counts as overlap.
bool ShapeTests::TriangleBox(const btVector3& v0, const btVector3& v1, const btVector3& v2,
                             const btVector3& h) {
    // Box normals.
    for (int i = 0; i < 3; ++i) {
        const btScalar lo = std::min({v0[i], v1[i], v2[i]}), hi = std::max({v0[i], v1[i], v2[i]});
        if (lo > h[i] || hi < -h[i]) return false;
    }
    // Triangle normal.
    const btVector3 e0 = v1 - v0, e1 = v2 - v1, e2 = v0 - v2;
    const btVector3 n = e0.cross(v2 - v0);
    {
        // The box's reach along n. All three vertices have the same projection on n, so v0 stands
        // for the triangle, and a zero-area triangle gives 0 > 0 and separates nothing.
        const btScalar r =
            h.x() * std::abs(n.x()) + h.y() * std::abs(n.y()) + h.z() * std::abs(n.z());
        if (std::abs(n.dot(v0)) > r) return false;
    }
    // Edge × box axis.
    for (const btVector3* e : {&e0, &e1, &e2}) {
        for (int i = 0; i < 3; ++i) {
            btVector3 axisI(0, 0, 0);
            axisI[i] = 1;
            const btVector3 a = axisI.cross(*e);
            // An edge parallel to the box axis gives a zero vector, which cannot separate
            // anything.
            if (a.length2() < btScalar(1e-12)) continue;
            const btScalar p0 = a.dot(v0), p1 = a.dot(v1), p2 = a.dot(v2);
            const btScalar r =
                h.x() * std::abs(a.x()) + h.y() * std::abs(a.y()) + h.z() * std::abs(a.z());
            if (std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r) return false;
        }
    }
    return true;
}

// Moves the shape into the box's frame where a direct solution exists, and otherwise narrows to
// triangles or GJK.
bool ShapeTests::OverlapBox(const btCollisionShape& shape, const btTransform& xf,
                            const btTransform& boxXf, const btVector3& half) {
    const btTransform toBox = boxXf.inverseTimes(xf);  // shape frame → box frame
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            // The clamped centre is the box point nearest the sphere; a centre inside the box
            // clamps to itself and gives distance 0.
            const btVector3 c = toBox.getOrigin();
            const btVector3 q(std::clamp(c.x(), -half.x(), half.x()),
                              std::clamp(c.y(), -half.y(), half.y()),
                              std::clamp(c.z(), -half.z(), half.z()));
            return (c - q).length2() <= r * r;
        }
        case BOX_SHAPE_PROXYTYPE:
            return BoxBox(boxXf, half, xf,
                          static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
        case CAPSULE_SHAPE_PROXYTYPE: {
            btVector3 p0, p1;
            btScalar r;
            // Passing toBox instead of xf yields the core segment already in the box's frame, as
            // SegmentBoxDistanceSq requires.
            CapsuleSegment(static_cast<const btCapsuleShape&>(shape), toBox, p0, p1, r);
            btScalar t;
            btVector3 q;
            return SegmentBoxDistanceSq(p0, p1, half, t, q) <= r * r;
        }
        case EMPTY_SHAPE_PROXYTYPE:
            return false;
        default:
            break;
    }
    if (shape.isConcave()) {
        // The box's bounds in the shape's frame pick the triangles to test.
        const btTransform toShape = xf.inverseTimes(boxXf);
        // The bounds start inverted so that the first corner sets both. Bits of k choose the
        // signs: k = 5 is (+x, -y, +z).
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
        for (int k = 0; k < 8; ++k) {
            const btVector3 corner((k & 1) ? half.x() : -half.x(), (k & 2) ? half.y() : -half.y(),
                                   (k & 4) ? half.z() : -half.z());
            const btVector3 p = toShape(corner);
            lo.setMin(p);
            hi.setMax(p);
        }
        TriangleOverlap cb;
        cb.toBox = toBox;
        cb.half = half;
        // The axis-aligned bounds can be larger than the turned box, so triangles found here may
        // still miss it; the callback decides.
        static_cast<const btConcaveShape&>(shape).processAllTriangles(&cb, lo, hi);
        return cb.hit;
    }
    if (shape.isConvex()) {
        btBoxShape box(half);
        // Changing the margin keeps the box's full extents, and a zero margin keeps GJK from
        // rounding its corners.
        box.setMargin(0);
        return gjkOverlap(box, boxXf, static_cast<const btConvexShape&>(shape), xf);
    }
    return false;
}

}  // namespace ew::detail
