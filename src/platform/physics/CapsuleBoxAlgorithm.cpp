/*
 * Finds capsule and box contacts in the box's frame, treating the capsule as a core segment with a
 * radius. If the segment stays outside the box, its closest point and its ends give the contacts;
 * if it reaches inside, both ends are pushed out through one face. The registered create functions
 * build an algorithm for a pair, whose constructor obtains the manifold that processCollision
 * fills and the destructor releases.
 */
#include "platform/physics/CapsuleBoxAlgorithm.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/ShapeTests.h"

namespace ew::detail {

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& ci,
                                         const btCollisionObjectWrapper* body0,
                                         const btCollisionObjectWrapper* body1, bool swapped)
    : btActivatingCollisionAlgorithm(ci, body0, body1), swapped_(swapped) {
    // If the dispatcher refuses the pair, manifold_ stays null and the other methods have nothing
    // to do.
    const btCollisionObject* capsule = (swapped ? body1 : body0)->getCollisionObject();
    const btCollisionObject* box = (swapped ? body0 : body1)->getCollisionObject();
    // The manifold is always (capsule, box): contacts are given in that order.
    if (m_dispatcher->needsCollision(capsule, box))
        manifold_ = m_dispatcher->getNewManifold(capsule, box);
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
    if (manifold_) m_dispatcher->releaseManifold(manifold_);
}

void CapsuleBoxAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (manifold_) manifolds.push_back(manifold_);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                           const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* result) {
    if (!manifold_) return;
    const btCollisionObjectWrapper* capsuleWrap = swapped_ ? body1 : body0;
    const btCollisionObjectWrapper* boxWrap = swapped_ ? body0 : body1;
    const auto& capsule = *static_cast<const btCapsuleShape*>(capsuleWrap->getCollisionShape());
    const auto& box = *static_cast<const btBoxShape*>(boxWrap->getCollisionShape());
    const btTransform& boxXf = boxWrap->getWorldTransform();
    const btVector3 half = box.getHalfExtentsWithMargin();
    result->setPersistentManifold(manifold_);
    // Contacts are also reported across a gap up to this size, with a positive distance, not just
    // on overlap.
    const btScalar reach = manifold_->getContactBreakingThreshold();

    btVector3 a, b;
    btScalar r;
    ShapeTests::CapsuleSegment(capsule, capsuleWrap->getWorldTransform(), a, b, r);
    // In this frame the box is axis-aligned about the origin, so the nearest point on it is found
    // by clamping each coordinate.
    const btVector3 la = boxXf.invXform(a), lb = boxXf.invXform(b);

    // Normal and point in the box's frame; the normal points from the box to the capsule.
    auto add = [&](const btVector3& onBox, const btVector3& normal, btScalar distance) {
        if (distance > reach) return;
        result->addContactPoint(boxXf.getBasis() * normal, boxXf * onBox, distance);
    };
    auto clampToBox = [&](const btVector3& p) {
        return btVector3(std::clamp(p.x(), -half.x(), half.x()),
                         std::clamp(p.y(), -half.y(), half.y()),
                         std::clamp(p.z(), -half.z(), half.z()));
    };

    btScalar t;
    btVector3 onBox;
    const btScalar d2 = ShapeTests::SegmentBoxDistanceSq(la, lb, half, t, onBox);
    // Compared with a squared distance, so the limit is 0.0001 units; closer than that, dividing
    // by the distance gives no reliable normal.
    constexpr btScalar kCore = btScalar(1e-8);
    if (d2 > kCore) {
        const btScalar d = std::sqrt(d2);
        if (d - r <= reach) {
            const btVector3 s = la + (lb - la) * t;
            // With radius 0.5, a core 0.52 away leaves a gap of 0.02, and one 0.45 away overlaps
            // by 0.05.
            add(onBox, (s - onBox) / d, d - r);
            // Lying along a face, the capsule rests on both ends.
            for (const btVector3* end : {&la, &lb}) {
                // An end within 0.001 of the closest point is already covered by the contact
                // above. The raised end of a tilted capsule drops out in add, because its own gap
                // exceeds reach.
                if ((*end - s).length2() < btScalar(1e-6)) continue;
                const btVector3 q = clampToBox(*end);
                const btScalar de = (*end - q).length();
                if (de > btScalar(1e-4)) add(q, (*end - q) / de, de - r);
            }
        }
    } else {
        // The core reaches into the box: push out through the face it is least deep behind.
        int axis = 0;
        btScalar sign = 1, least = BT_LARGE_FLOAT;
        for (int i = 0; i < 3; ++i) {
            // This is how far the whole segment must move to clear the face, so its deepest end
            // counts: with a half extent of 1 and ends at 0.9 and 1.5, up is 0.1 and down is 2.5.
            const btScalar up = half[i] - std::min(la[i], lb[i]);    // out through +i
            const btScalar down = std::max(la[i], lb[i]) + half[i];  // out through −i
            if (up < least) least = up, axis = i, sign = 1;
            if (down < least) least = down, axis = i, sign = -1;
        }
        btVector3 n(0, 0, 0);
        n[axis] = sign;
        for (const btVector3* end : {&la, &lb}) {
            btVector3 onFace = clampToBox(*end);
            onFace[axis] = sign * half[axis];
            // The sign makes depth negative for either face. In the same example with radius 0.5,
            // the end at 0.9 gives -0.6 and the one at 1.5 gives 0.
            add(onFace, n, sign * ((*end)[axis] - onFace[axis]) - r);
        }
    }
    // Runs even when no contact was added, so points kept from earlier steps are dropped once the
    // bodies have parted.
    result->refreshContactPoints();
}

btCollisionAlgorithm* CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(
    btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* body0,
    const btCollisionObjectWrapper* body1) {
    // The memory belongs to the dispatcher, hence placement new; it must not be released with
    // delete.
    void* memory = ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (memory) CapsuleBoxAlgorithm(ci, body0, body1, m_swapped);
}

void CapsuleBoxAlgorithm::Register(
    btCollisionDispatcher& dispatcher,
    std::vector<std::unique_ptr<btCollisionAlgorithmCreateFunc>>& owned) {
    auto direct = std::make_unique<CreateFunc>();
    auto swapped = std::make_unique<CreateFunc>();
    // Tells the algorithm that body 0 is the box, matching the second registration below.
    swapped->m_swapped = true;
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
                                           direct.get());
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE,
                                           swapped.get());
    // The dispatcher holds only raw pointers, so owned must outlive its use of them; moving the
    // unique_ptr does not change the address.
    owned.push_back(std::move(direct));
    owned.push_back(std::move(swapped));
}

}  // namespace ew::detail
