#pragma once

#include "platform/math/Vec3.h"
#include "ui/tween/XTweener.h"

namespace ew {

/// Moves the object in the world: its world position from `from` to `to`, or
/// by those offsets from where it stood at the start with `relativeToObject`.
class XTweenPosObj : public XTweener {
    EW_COMPONENT(XTweenPosObj, XTweener)
  public:
    Vec3 from;
    Vec3 to;
    bool relativeToObject = false;

    Vec3 startPosition;
    Vec3 endPosition;
    /// The current world position.
    Vec3 value;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("from", &XTweenPosObj::from);
        f("to", &XTweenPosObj::to);
        f("relativeToObject", &XTweenPosObj::relativeToObject);
    }

    /// Capture the world position and aim from `from` to `to` (offsets from it
    /// with `relativeToObject`).
    void SetValue() override;
    void ChangeValue(float factor) override;
    void ObjectType() override;
    /// From the current position to `to`.
    void SetStartValue() override;
    /// From `from` to the current position.
    void SetEndValue() override;
};

}  // namespace ew
