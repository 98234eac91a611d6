#pragma once

#include "platform/core/Handle.h"
#include "platform/math/Color.h"
#include "platform/render/Camera.h"
#include "ui/tween/XTweenTransform.h"

namespace ew {

/// A pose tween between two reference objects that also blends a camera's
/// background colour, field of view and clip planes between the cameras on
/// the references. It drives the camera on the `from` reference, or else the
/// one on its own object; with neither it writes an error and does nothing.
/// A reference without a camera is reported and lends the driven camera's own
/// values, so those stay as they are on its side.
class XTweenTransformCamera : public XTweenTransform {
    EW_COMPONENT(XTweenTransformCamera, XTweenTransform)
  public:
    // Captured from the references' cameras.
    Color fromColor, toColor;
    float fromFOV = 60, toFOV = 60;
    float fromFar = 1000, toFar = 1000;
    float fromNear = 0.3f, toNear = 0.3f;

    // The current camera values.
    Color backgroundColor;
    float fieldOfView = 60;
    float farClipPlane = 1000;
    float nearClipPlane = 0.3f;

    /// Capture the poses and the cameras' values, reporting missing cameras.
    void SetValue() override;
    /// Pose and camera values at `factor` (clamped), applied.
    void ChangeValue(float factor) override;
    /// Give the object the current pose and the camera the current values.
    void ObjectType() override;

    /// The camera driven (none before the start, or when there is none).
    Camera* camera() const { return camera_.get(); }

  private:
    struct Lens {
        Color background;
        float fov, farClip, nearClip;
    };
    Lens lensOf(const GameObject& reference, const Camera* driven) const;

    Ref<Camera> camera_;
};

}  // namespace ew
