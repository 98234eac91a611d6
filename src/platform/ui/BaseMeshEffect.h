#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/VertexBuilder.h"

namespace ew::ui {

/// A component that rewrites the geometry of the graphic on its object (a
/// gradient, a shadow…). Each time the graphic's geometry is built (every
/// frame it is drawn while the object has a mesh effect), every mesh effect on the object is given the builder,
/// in component order, after the graphic filled it. Effects are called even
/// when disabled, so that they can keep their own state current; an effect
/// that is not active (IsActive()) should leave the geometry alone.
class BaseMeshEffect : public Component {
    EW_COMPONENT(BaseMeshEffect, Component)
  public:
    /// Rewrite `vb` (vertices in canvas units, y up, origin at the graphic's pivot).
    virtual void ModifyMesh(VertexBuilder& vb) = 0;
    /// Enabled on an active object.
    bool IsActive() const { return isActiveAndEnabled(); }
};

}  // namespace ew::ui
