/*
 * Builds the quads of a sprite or plain colour image: one stretched quad, up to nine for a sliced
 * sprite with borders, or one cut to the fill amount. OnPopulateMesh settles the rectangle and
 * uvs, then hands them to the routine for the image type. geometryUnchanged compares a snapshot of
 * the inputs with the last one, so a new field that affects the geometry must be added to that
 * snapshot too.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteField.h"
#include "platform/ui/SpriteRegistry.h"
#include "platform/ui/UiAtlas.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(Image)

namespace {

// Shrinks one side and centres the result: a 200 by 100 rectangle with aspect 1 becomes 100 by
// 100, moved 50 to the right. A non-positive aspect or size returns the rectangle as it is.
Rect fitAspect(const Rect& r, float aspect) {
    if (aspect <= 0 || r.width <= 0 || r.height <= 0) return r;
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

}  // namespace

bool Image::setSprite(std::string_view name) {
    const Sprite* s = SpriteRegistry::find(name);
    if (!s) return false;
    sprite = s;
    return true;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    if (auto* rt = rectTransform()) {
        rt->setSizeDelta({static_cast<float>(sprite->width), static_cast<float>(sprite->height)});
    }
}

bool Image::geometryUnchanged(const DrawContext& context) {
    Look look;
    look.sprite = sprite;
    // Size and border are copied beside the pointer, so a change made inside the same sprite
    // object is noticed as well.
    if (sprite) {
        look.spriteWidth = sprite->width;
        look.spriteHeight = sprite->height;
        look.spriteBorder = sprite->border;
    }
    look.imageType = imageType;
    look.fillMethod = fillMethod;
    look.fillOrigin = fillOrigin;
    look.fillAmount = fillAmount;
    look.preserveAspect = preserveAspect;
    look.fillCenter = fillCenter;
    look.pixelsPerUnitMultiplier = pixelsPerUnitMultiplier;
    look.base = baseLook(context);
    return sameLookAsLast(look, drawnLook_, looked_);
}

void Image::OnPopulateMesh(VertexBuilder& vb) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Rect r = rt->rect();
    Color32 c = vertexColor();
    Rect uv;
    if (sprite) {
        uv = sprite->uvRect();
    } else {
        Vec2 w = UiAtlas::instance().whiteUv();
        // With a zero-sized uv rectangle all four corners sample the same white point, so only the
        // vertex colour shows.
        uv = {w.x, w.y, 0, 0};
    }
    // Sliced images ignore preserveAspect, even when the sprite has no border. The height test
    // guards the division below.
    if (preserveAspect && sprite && imageType != ImageType::Sliced && sprite->height > 0) {
        r = fitAspect(r, static_cast<float>(sprite->width) / static_cast<float>(sprite->height));
    }
    switch (imageType) {
        case ImageType::Sliced:
            if (sprite && sprite->hasBorder()) {
                populateSliced(vb, r, uv, c);
                return;
            }
            // Without a border there is nothing to slice, so the image is drawn as one stretched
            // quad.
            break;
        case ImageType::Filled:
            populateFilled(vb, r, uv, c);
            return;
        case ImageType::Simple:
            break;
    }
    addQuad(vb, r, uv, c);
}

void Image::populateSliced(VertexBuilder& vb, const Rect& r, const Rect& uv, Color32 c) const {
    // A multiplier of zero or less counts as 1, which keeps the divisions below valid.
    const float ppu = pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1;
    // Borders in canvas units: left, bottom, right, top.
    float bl = sprite->border.x / ppu, bb = sprite->border.y / ppu;
    float br = sprite->border.z / ppu, bt = sprite->border.w / ppu;
    // A rectangle smaller than its borders shrinks them evenly rather than
    // letting the corners cross.
    if (bl + br > r.width && bl + br > 0) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5 and leave no
        // width for the middle.
        float k = r.width / (bl + br);
        bl *= k;
        br *= k;
    }
    if (bb + bt > r.height && bb + bt > 0) {
        float k = r.height / (bb + bt);
        bb *= k;
        bt *= k;
    }
    const float sw = static_cast<float>(sprite->width), sh = static_cast<float>(sprite->height);
    const float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
    // uv rows grow downwards: the bottom of the sprite is uv.yMax().
    const float us[4] = {uv.xMin(), uv.xMin() + uv.width * sprite->border.x / sw,
                         uv.xMax() - uv.width * sprite->border.z / sw, uv.xMax()};
    const float vs[4] = {uv.yMax(), uv.yMax() - uv.height * sprite->border.y / sh,
                         uv.yMin() + uv.height * sprite->border.w / sh, uv.yMin()};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (row == 1 && col == 1 && !fillCenter) continue;
            // Cells without area are dropped, such as the sides of a sprite that has no border
            // there.
            if (xs[col + 1] <= xs[col] || ys[row + 1] <= ys[row]) continue;
            // vs falls as the row rises, so vs[row + 1] is the smaller v and goes first.
            addQuad(vb, Rect::MinMax({xs[col], ys[row]}, {xs[col + 1], ys[row + 1]}),
                    Rect::MinMax({us[col], vs[row + 1]}, {us[col + 1], vs[row]}), c);
        }
    }
}

void Image::populateFilled(VertexBuilder& vb, Rect r, Rect uv, Color32 c) const {
    const float t = std::clamp(fillAmount, 0.0f, 1.0f);
    if (t <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
        // Rectangle and uvs are cut by the same fraction, so the sprite is uncovered rather than
        // squeezed. For a width of 200 and t = 0.25, w is 50; with origin 1 the quad starts 150
        // from the left edge.
        float w = r.width * t, uw = uv.width * t;
        if (fillOrigin == 1) {
            r.x = r.xMax() - w;
            uv.x = uv.xMax() - uw;
        }
        r.width = w;
        uv.width = uw;
    } else {
        float h = r.height * t, vh = uv.height * t;
        if (fillOrigin == 1) {
            r.y = r.yMax() - h;  // from the top: the top of the sprite is uv.yMin()
        } else {
            uv.y = uv.yMax() - vh;  // from the bottom
        }
        r.height = h;
        uv.height = vh;
    }
    addQuad(vb, r, uv, c);
}

}  // namespace ew::ui
