/*
 * Adds four camera values to the pose tween. SetValue captures the poses, picks the camera to
 * drive and reads a lens from each reference. ChangeValue blends the lens values and passes the
 * factor on to the base class, whose virtual ObjectType call lands here and writes pose and lens
 * together.
 */
#include "ui/tween/XTweenTransformCamera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/math/Mathf.h"

namespace ew {

EW_REGISTER_COMPONENT(XTweenTransformCamera)

XTweenTransformCamera::Lens XTweenTransformCamera::lensOf(const GameObject& reference,
                                                          const Camera* driven) const {
    const Camera* c = reference.GetComponent<Camera>();
    if (!c) {
        log::error("Camera missing on " + reference.name);
        c = driven;
    }
    // With no camera on the reference and none to drive, the current fields serve as the lens.
    if (!c) return {backgroundColor, fieldOfView, farClipPlane, nearClipPlane};
    return {c->backgroundColor, c->fieldOfView, c->farClipPlane, c->nearClipPlane};
}

void XTweenTransformCamera::SetValue() {
    // Must come first: it replaces an empty `from` with this object, and the next line
    // dereferences `from`.
    XTweenTransform::SetValue();
    Camera* driven = from->GetComponent<Camera>();
    if (!driven) driven = GetComponent<Camera>();
    camera_ = driven;
    if (!driven) log::error("Missing Camera on " + gameObject().name);
    const Lens a = lensOf(*from, driven);
    const Lens b = lensOf(*to, driven);
    fromColor = a.background;
    fromFOV = a.fov;
    fromFar = a.farClip;
    fromNear = a.nearClip;
    toColor = b.background;
    toFOV = b.fov;
    toFar = b.farClip;
    toNear = b.nearClip;
}

void XTweenTransformCamera::ChangeValue(float factor) {
    // Without a camera to drive the whole tween stays put rather than half-working.
    if (!camera_) return;
    // Blended before the base call, because that call already writes these fields to the camera.
    backgroundColor = Color::Lerp(fromColor, toColor, factor);
    fieldOfView = Mathf::Lerp(fromFOV, toFOV, factor);
    farClipPlane = Mathf::Lerp(fromFar, toFar, factor);
    nearClipPlane = Mathf::Lerp(fromNear, toNear, factor);
    XTweenTransform::ChangeValue(factor);
}

void XTweenTransformCamera::ObjectType() {
    Camera* c = camera_.get();
    if (!c) return;
    XTweenTransform::ObjectType();
    c->backgroundColor = backgroundColor;
    c->fieldOfView = fieldOfView;
    c->farClipPlane = farClipPlane;
    c->nearClipPlane = nearClipPlane;
}

}  // namespace ew
