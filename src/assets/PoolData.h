#pragma once

#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"

namespace ew {

/// Ready-made copies of one template, handed out and taken back instead of
/// being made and destroyed each time. Idle copies wait under an inactive
/// holder; a handed-out copy is at the scene root and active. When no copy is
/// free the pool grows (`allowNew`) or takes back its oldest handed-out copy
/// (`forceReturn`). A plain object: whoever owns it calls Destroy when done.
///
/// Copies are weak handles. A copy destroyed by someone else reads as none and
/// is skipped and dropped from its list wherever the pool meets it, so it is
/// never handed out; if `source` itself is gone the pool can no longer grow.
/// Main thread only.
class PoolData {
public:
    /// Parent of the idle copies, named after the template with "_Pool"; inactive.
    Ref<GameObject> holder;
    /// Idle copies, handed out from the front; in the order they were returned.
    std::vector<Ref<GameObject>> freeObjects;
    /// Handed-out copies, oldest first.
    std::vector<Ref<GameObject>> inUseObjects;
    /// When no copy is free, make a new one.
    bool allowNew = false;
    /// When no copy is free and none may be made, take back the oldest handed-out one.
    bool forceReturn = true;

    /// Builds the holder at the world origin and `anAmount` idle copies of
    /// `aTemplate` (at least one), all named as the template. Call once per pool.
    void Initialize(const GameObject& aTemplate, int anAmount);
    /// Hands out a copy, detached to the scene root at the holder's place and
    /// active; the caller places it. Nullptr when the pool is exhausted and may
    /// neither grow nor take a copy back.
    GameObject* GetObject();
    /// Takes a handed-out copy back: parked at the holder's origin, inactive,
    /// last in freeObjects. A copy that is already idle is left as it is (with a
    /// warning); one that is being destroyed only leaves inUseObjects.
    void ReturnObject(GameObject* anObject);
    /// Takes every handed-out copy back, newest first, then destroys the holder
    /// with every copy at the end of the frame; from then on the lists hold
    /// handles that read as none.
    void Destroy();

private:
    /// A new idle copy of `source`, last in freeObjects; false if `source` is gone.
    bool addCopy();
    void park(GameObject& copy);

    // The first copy of the template; every later copy is cloned from it.
    Ref<GameObject> source;
};

}  // namespace ew
