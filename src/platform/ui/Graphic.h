#pragma once

#include "platform/core/Component.h"
#include "platform/core/Image.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/ui/Rect.h"
#include "platform/ui/VertexBuilder.h"

namespace ew::ui {

class Canvas;
class RectTransform;

/// Something a canvas draws: an image, a raw image, a text, or a game's own
/// kind. Each frame it is drawn, its geometry is built afresh: the graphic
/// fills a VertexBuilder (OnPopulateMesh), every mesh effect on its object
/// rewrites it, and the UI places it on the screen. Graphics draw in hierarchy
/// order (children over their parent, later siblings over earlier ones);
/// disabled graphics and inactive objects are not drawn and get no pointer.
///
/// With `raycastTarget`, the graphic's rectangle catches the pointer (see
/// UiEvents); a graphic that draws nothing can still catch it.
class Graphic : public Component {
    EW_COMPONENT(Graphic, Component)
  public:
    Color color = Color::white();
    bool raycastTarget = true;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("color", &Graphic::color);
        f("raycastTarget", &Graphic::raycastTarget);
    }

    void Awake() override;

    /// Fill `vb` (cleared) with this graphic's geometry in its own space:
    /// canvas units, y up, origin at the pivot.
    virtual void OnPopulateMesh(VertexBuilder& vb) = 0;
    /// The texture the geometry's uvs refer to (the UI atlas by default).
    virtual const ew::Image* mainTexture() const;
    /// Extra hit test after the rectangle test (screen point); true by default.
    virtual bool Raycast(Vec2 screenPoint) const;

    /// Build the geometry: OnPopulateMesh, then every mesh effect on the object in order.
    void buildMesh(VertexBuilder& vb);

    RectTransform* rectTransform() const;
    /// The nearest enabled canvas among this object and its parents, or nullptr.
    Canvas* canvas() const;

    /// A colour multiplied into `color` by the widget that owns the graphic
    /// (a button's state tint). Not saved; white by default.
    Color tint() const { return tint_; }
    void setTint(const Color& c) { tint_ = c; }
    /// `color` times the tint, as vertex bytes.
    Color32 vertexColor() const;

  protected:
    /// Add one quad covering `r` (own space) with uvs from `uv` (texture space,
    /// y down: uv.y is the top edge).
    static void addQuad(VertexBuilder& vb, const Rect& r, const Rect& uv, Color32 color);

  private:
    Color tint_ = Color::white();
};

}  // namespace ew::ui
