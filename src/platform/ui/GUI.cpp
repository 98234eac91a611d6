/*
 * Forwards immediate-mode quads to the current world's UiSystem, with the tint packed into bytes.
 * A plain texture uses the full 0 to 1 uv square, a sprite its own uv rectangle.
 */
#include "platform/ui/GUI.h"

#include "platform/core/World.h"
#include "platform/ui/UiSystem.h"

namespace ew::ui {

void GUI::DrawTexture(const Rect& pixelRect, const ew::Image& texture, const Color& tint) {
    World::current().service<UiSystem>().drawGuiQuad(pixelRect, &texture, {0, 0, 1, 1},
                                                     Color32::FromColor(tint));
}

void GUI::DrawTexture(const Rect& pixelRect, const Sprite& sprite, const Color& tint) {
    World::current().service<UiSystem>().drawGuiQuad(pixelRect, sprite.texture(), sprite.uvRect(),
                                                     Color32::FromColor(tint));
}

}  // namespace ew::ui
