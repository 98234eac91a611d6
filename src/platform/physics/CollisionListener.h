#pragma once

#include <cstdint>

namespace ew {

class Collider;
struct Collision;

/// Implemented by components that want to hear when their object starts
/// touching something. Inherit it next to Component:
///
///   class DragonCont : public Component, public CollisionListener {
///       void OnCollisionEnter(const Collision& c) override;
///   };
///
/// Called after the physics step in which the contact began, once per new pair
/// of bodies, on every listener component of both objects (also disabled ones,
/// not ones being destroyed). A collision goes to the object of the rigid body
/// (or of the static collider); a trigger event goes to the trigger collider's
/// object and to the other collider's object, and to their rigid bodies'
/// objects where those differ. Pairs are told in the order their bodies were
/// made (the older body's pairs first, its own side first); a pair whose body
/// an earlier listener removed is not told. The arguments are valid during the
/// call only.
class CollisionListener {
public:
    CollisionListener() { ++changes_; }
    CollisionListener(const CollisionListener&) { ++changes_; }
    CollisionListener& operator=(const CollisionListener&) = default;
    virtual ~CollisionListener() { ++changes_; }
    /// Two non-trigger bodies began to touch; at least one of them is dynamic.
    virtual void OnCollisionEnter(const Collision&) {}
    /// A trigger began to overlap `other` (one of the two has a rigid body).
    virtual void OnTriggerEnter(Collider& other) { (void)other; }

    /// Engine internal: counts listeners made and destroyed, so that physics sees
    /// at a glance that no object has started or stopped listening.
    static std::uint64_t changeCount() { return changes_; }

private:
    static inline std::uint64_t changes_ = 0;
};

}  // namespace ew
