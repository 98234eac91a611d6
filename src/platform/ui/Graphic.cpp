/*
 * Holds what drawable UI components share: colour, rectangle and canvas lookup, and mesh building.
 * The subclass fills a cleared builder, then the object's mesh effects rewrite it. baseLook
 * gathers the common inputs of the geometry, so a subclass can compare them with the last ones and
 * report that nothing changed.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/ui/BaseMeshEffect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiAtlas.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(Graphic)

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

const ew::Image* Graphic::mainTexture() const {
    return &UiAtlas::instance().image();
}

bool Graphic::Raycast(Vec2) const {
    return true;
}

bool Graphic::geometryUnchanged(const DrawContext&) {
    return false;
}

Graphic::BaseLook Graphic::baseLook(const DrawContext& context) const {
    BaseLook look;
    look.color = vertexColor();
    if (const RectTransform* rt = rectTransform()) {
        look.hasRect = true;
        look.rect = rt->rect();
    }
    look.atlasGeneration = context.atlasGeneration;
    return look;
}

RectTransform* Graphic::rectTransform() const {
    // The component is searched for again only when the population value differs from the
    // remembered one; a nullptr result is kept the same way.
    if (rectPopulation_ != RectTransform::population()) {
        rect_ = GetComponent<RectTransform>();
        rectPopulation_ = RectTransform::population();
    }
    return rect_;
}

Canvas* Graphic::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent()) {
        // A disabled canvas is passed over and the search goes on through its parents.
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return c;
    }
    return nullptr;
}

Color32 Graphic::vertexColor() const {
    return Color32::FromColor(color * tint_);
}

void Graphic::buildMesh(VertexBuilder& vb) {
    vb.Clear();
    OnPopulateMesh(vb);
    // Effects run in component order, each on the result of the one before.
    for (const auto& c : gameObject().components()) {
        if (c->destroying()) continue;
        if (auto* effect = dynamic_cast<BaseMeshEffect*>(c.get())) effect->ModifyMesh(vb);
    }
}

void Graphic::addQuad(VertexBuilder& vb, const Rect& r, const Rect& uv, Color32 color) {
    // The rectangle's y grows upwards but the texture's downwards, so the bottom corners take
    // uv.yMax().
    vb.AddUIVertexQuad({UiVertex{{r.xMin(), r.yMin()}, {uv.xMin(), uv.yMax()}, color},
                        UiVertex{{r.xMin(), r.yMax()}, {uv.xMin(), uv.yMin()}, color},
                        UiVertex{{r.xMax(), r.yMax()}, {uv.xMax(), uv.yMin()}, color},
                        UiVertex{{r.xMax(), r.yMin()}, {uv.xMax(), uv.yMax()}, color}});
}

}  // namespace ew::ui
