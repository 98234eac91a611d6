#pragma once

#include <vector>

#include "platform/math/Color32.h"
#include "platform/ui/BaseMeshEffect.h"
#include "platform/ui/UiDrawList.h"

namespace ew {

/// Paints a two-colour gradient over the graphic on its object (an image or a
/// whole text block): `bottomColor` at the lowest vertices, `topColor` at the
/// highest, or left to right with `hor`. The graphic's own colour is replaced.
/// An XTweenColor on the object sets the top colour and an XTweenAlpha the
/// alpha of both ends each time the graphic is rebuilt, so the gradient
/// follows those tweens.
class XHGradient : public ui::BaseMeshEffect {
    EW_COMPONENT(XHGradient, ui::BaseMeshEffect)
  public:
    Color32 topColor{255, 255, 255, 255};
    Color32 bottomColor{0, 0, 0, 255};
    bool hor = false;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("topColor", &XHGradient::topColor);
        f("bottomColor", &XHGradient::bottomColor);
        f("hor", &XHGradient::hor);
    }

    /// Recolour the graphic's geometry as a plain triangle list (left alone
    /// while the effect is not active).
    void ModifyMesh(ui::VertexBuilder& vh) override;

    /// Take the colours from the object's colour and alpha tweens, then (when
    /// active) recolour `vertexList` in place by each vertex's place between
    /// the lowest and highest (leftmost and rightmost) of the list.
    void ModifyVertices(std::vector<UiVertex>& vertexList);
};

}  // namespace ew
