#include "platform/ui/Text.h"

#include <algorithm>

#include "platform/core/Register.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace ew::ui {

EW_REGISTER_COMPONENT(Text)

namespace {
bool sameSettings(const TextSettings& a, const TextSettings& b) {
    return a.font == b.font && a.fontSize == b.fontSize && a.pixelsPerUnit == b.pixelsPerUnit &&
           a.alignment == b.alignment && a.horizontalOverflow == b.horizontalOverflow &&
           a.verticalOverflow == b.verticalOverflow && a.lineSpacing == b.lineSpacing &&
           a.rect == b.rect;
}
}  // namespace

float Text::drawnFontSize() const {
    const Canvas* c = canvas();
    return c ? fontSize * c->textScale() : fontSize;
}

namespace {
/// How far a larger text shrinks at a time to fit its rectangle, as a fraction of its size.
constexpr float kTextFitStep = 0.05f;
}  // namespace

TextSettings Text::ownSettings() const {
    TextSettings s;
    s.font = Font::get(fontStyle);
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    if (const RectTransform* rt = rectTransform()) s.rect = rt->rect();
    return s;
}

TextSettings Text::settings() const {
    TextSettings s = ownSettings();
    const Canvas* c = canvas();
    s.fontSize = c ? fontSize * c->textScale() : fontSize;
    s.pixelsPerUnit = c ? c->scaleFactor() : 1;
    return s;
}

TextSettings Text::settings(const DrawContext& context) const {
    // Drawn under a root canvas, the nearest canvas's text scale and scale
    // factor are the root's.
    TextSettings s = ownSettings();
    s.fontSize = fontSize * context.root->textScale();
    s.pixelsPerUnit = context.scaleFactor;
    return s;
}

bool Text::geometryUnchanged(const DrawContext& context) {
    if (!context.root) return false;
    const TextSettings s = settings(context);
    const Color32 c = vertexColor();
    const bool same = drawn_ && text == drawnText_ && sameSettings(s, drawnSettings_) &&
                      c == drawnColor_ && fontSize == drawnFontSize_ &&
                      context.atlasGeneration == drawnAtlas_;
    buildPending_ = !same;
    if (!same) {
        drawnText_ = text;
        drawnSettings_ = s;
        drawnColor_ = c;
        drawnFontSize_ = fontSize;
        drawnAtlas_ = context.atlasGeneration;
        drawn_ = true;
    }
    return same;
}

const TextLayoutResult& Text::currentLayout() {
    return layoutFor(settings());
}

const TextLayoutResult& Text::layoutFor(const TextSettings& s) {
    if (!laidOut_ || laidOutText_ != text || !sameSettings(s, laidOutSettings_) ||
        layout_.atlasGeneration != UiAtlas::instance().generation()) {
        TextLayout::layout(text, s, layout_);
        // A canvas's larger text must not push a text out of the rectangle its layout gives
        // it: it grows only as far as the rectangle holds it, never below the authored size.
        const bool wraps = horizontalOverflow == HorizontalWrapMode::Wrap;
        TextSettings fitted = s;
        while (fitted.fontSize > fontSize &&
               (layout_.preferredSize.y > s.rect.height + 0.5f ||
                (!wraps && layout_.preferredSize.x > s.rect.width + 0.5f))) {
            fitted.fontSize = std::max(fontSize, fitted.fontSize - fontSize * kTextFitStep);
            TextLayout::layout(text, fitted, layout_);
        }
        laidOutText_ = text;
        laidOutSettings_ = s;
        laidOut_ = true;
    }
    return layout_;
}

void Text::OnPopulateMesh(VertexBuilder& vb) {
    // Built for the UI right after it asked: the settings it was asked with are the ones a
    // search for the canvas would find.
    const TextLayoutResult& l = buildPending_ ? layoutFor(drawnSettings_) : currentLayout();
    buildPending_ = false;
    const Color32 c = vertexColor();
    for (const GlyphQuad& g : l.glyphs) {
        addQuad(vb, Rect::MinMax(g.min, g.max), Rect::MinMax(g.uvMin, g.uvMax), c);
    }
}

}  // namespace ew::ui
