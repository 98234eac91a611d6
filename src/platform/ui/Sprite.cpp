/*
 * Looks up a sprite's texture and uv rectangle in the shared UI atlas on each call.
 */
#include "platform/ui/Sprite.h"

#include "platform/ui/UiAtlas.h"

namespace ew::ui {

const ew::Image* Sprite::texture() const {
    return &UiAtlas::instance().image();
}

Rect Sprite::uvRect() const {
    // A sprite without a pin gets a zero-size rectangle, so its whole area samples one atlas
    // point.
    if (atlasPin < 0) {
        Vec2 w = UiAtlas::instance().whiteUv();
        return {w.x, w.y, 0, 0};
    }
    const UiAtlas& atlas = UiAtlas::instance();
    PixelRect r = atlas.pinned(atlasPin);
    Vec2 lo = atlas.uv(static_cast<float>(r.x), static_cast<float>(r.y));
    Vec2 hi = atlas.uv(static_cast<float>(r.x + r.w), static_cast<float>(r.y + r.h));
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace ew::ui
