#pragma once

namespace ew {

class Transform;

/// Transform helpers shared by the asset code.
class TransformExtensions {
public:
    /// Makes `aParent` (nullptr: the scene root) the parent of `t` and puts `t`
    /// at its parent's origin: local position (0, 0, 0), no rotation, unit
    /// scale. An object that becomes active by the move is created already there.
    static void ResetToParent(Transform& t, Transform* aParent);
};

}  // namespace ew
