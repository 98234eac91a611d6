#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Image.h"
#include "platform/core/Reflection.h"
#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/math/Mat4.h"
#include "platform/ui/Rect.h"
#include "platform/ui/VertexBuilder.h"

namespace ew::ui {

class Canvas;
class RectTransform;

/// Something a canvas draws: an image, a raw image, a text, or a game's own
/// kind. To build its geometry the graphic fills a VertexBuilder
/// (OnPopulateMesh), every mesh effect on its object rewrites it, and the UI
/// places it on the screen. A graphic that can tell
/// that nothing it is built from changed (geometryUnchanged) and has no mesh
/// effect is not built again: the UI draws the vertices it placed last time. Graphics draw in hierarchy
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

    /// What a graphic is drawn with besides its own fields, handed over by the UI.
    struct DrawContext {
        /// The root canvas it is drawn on, and that canvas's scale factor this frame.
        const Canvas* root = nullptr;
        float scaleFactor = 1;
        std::uint64_t atlasGeneration = 0;
    };
    /// True when OnPopulateMesh would build exactly what it built last time
    /// (the UI asks just before building, and builds whenever the answer is
    /// false). A graphic that answers must remember, each time it is asked,
    /// everything its geometry depends on. False by default: a game's graphic
    /// that draws from the world (bars over monsters) is built every frame.
    virtual bool geometryUnchanged(const DrawContext& context);

  protected:
    /// What every built graphic's geometry depends on, besides its own fields:
    /// its colour, its rectangle and the atlas it samples.
    struct BaseLook {
        Color32 color;
        bool hasRect = false;
        Rect rect;
        std::uint64_t atlasGeneration = 0;
        bool operator==(const BaseLook&) const = default;
    };
    BaseLook baseLook(const DrawContext& context) const;

    /// For geometryUnchanged: whether `look` (everything the geometry is built
    /// from) equals the one remembered in `last`, which then becomes `look`.
    /// `known` is false until the first look is remembered.
    template <class Look>
    static bool sameLookAsLast(const Look& look, Look& last, bool& known) {
        const bool same = known && look == last;
        last = look;
        known = true;
        return same;
    }

  public:

    /// Engine internal: the vertices the UI placed on the screen for this
    /// graphic last time (window pixels) and what they were placed with.
    struct PlacedMesh {
        std::vector<UiVertex> vertices;
        std::vector<std::uint32_t> indices;
        Mat4 toWorld;
        float screenHeight = 0;
        float alpha = 0;
        std::uint64_t atlasGeneration = 0;
        bool valid = false;
    };
    PlacedMesh& placedMesh() { return placed_; }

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
    PlacedMesh placed_;
    mutable RectTransform* rect_ = nullptr;
    mutable std::uint64_t rectPopulation_ = 0;
};

}  // namespace ew::ui
