/*
 * Blends an object's pose between two reference poses. SetValue copies both poses into the from
 * and to fields, ChangeValue interpolates them into the current pose, and ObjectType writes that
 * pose to the transform and, if drivesSize() agrees, to the UI rectangle. SetValue has to run
 * first, since it also looks up that rectangle.
 */
#include "ui/tween/XTweenTransform.h"

#include "platform/core/Register.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenTransform)

namespace {

struct Pose {
    Vec3 position;
    Vec3 rotation;
    Vec3 scale;
    Vec2 size;
    bool isRect;
};

Pose poseOf(const GameObject& reference) {
    const Transform& t = reference.transform();
    const ui::RectTransform* rect = reference.GetComponent<ui::RectTransform>();
    return {t.position(), t.eulerAngles(), t.localScale(),
            rect ? rect->sizeDelta() : Vec2(100, 100), rect != nullptr};
}

}  // namespace

void XTweenTransform::SetValue() {
    targetRect_ = GetComponent<ui::RectTransform>();
    // Both references must be filled before poseOf dereferences them.
    if (!from) from = &gameObject();
    if (!to) to = &gameObject();
    const Pose a = poseOf(*from);
    const Pose b = poseOf(*to);
    fromPosition = a.position;
    fromRotation = a.rotation;
    fromScale = a.scale;
    fromSize = a.size;
    fromIsRect_ = a.isRect;
    toPosition = b.position;
    toRotation = b.rotation;
    toScale = b.scale;
    toSize = b.size;
    toIsRect_ = b.isRect;
}

bool XTweenTransform::drivesSize() const {
    // One UI reference is enough. From a 200 wide rectangle to a plain object, the width at 0.5 is
    // 150, halfway to the default 100.
    return targetRect_ && (fromIsRect_ || toIsRect_);
}

void XTweenTransform::ChangeValue(float factor) {
    position = Vec3::Lerp(fromPosition, toPosition, factor);
    rotation = Vec3::Lerp(fromRotation, toRotation, factor);
    scale = Vec3::Lerp(fromScale, toScale, factor);
    if (drivesSize()) size = Vec2::Lerp(fromSize, toSize, factor);
    ObjectType();
}

void XTweenTransform::ObjectType() {
    if (drivesSize()) targetRect_->setSizeDelta(size);
    Transform& t = transform();
    t.setPosition(position);
    t.setEulerAngles(rotation);
    t.setLocalScale(scale);
}

void XTweenTransform::SetStartValue() {
    from = &gameObject();
}

void XTweenTransform::SetEndValue() {
    to = &gameObject();
}

}  // namespace ew
