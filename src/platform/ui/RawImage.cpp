/*
 * Draws a texture, or a plain colour when none is set, over the whole rectangle as one quad.
 */
#include "platform/ui/RawImage.h"

#include "platform/core/Register.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiAtlas.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(RawImage)

const ew::Image* RawImage::mainTexture() const {
    return texture ? texture.get() : &UiAtlas::instance().image();
}

bool RawImage::geometryUnchanged(const DrawContext& context) {
    Look look;
    // Only the presence of a texture counts: the vertices hold uvs, not the texture, so swapping
    // one texture for another leaves the geometry the same.
    look.textured = texture != nullptr;
    look.uvRect = uvRect;
    look.base = baseLook(context);
    return sameLookAsLast(look, drawnLook_, looked_);
}

void RawImage::OnPopulateMesh(VertexBuilder& vb) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect uv = uvRect;
    if (!texture) {
        Vec2 w = UiAtlas::instance().whiteUv();
        uv = {w.x, w.y, 0, 0};
    }
    addQuad(vb, rt->rect(), uv, vertexColor());
}

}  // namespace ew::ui
