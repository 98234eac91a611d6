#include "platform/ui/Text.h"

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

TextSettings Text::settings() const {
    TextSettings s;
    s.font = Font::get(fontStyle);
    s.fontSize = drawnFontSize();
    const Canvas* c = canvas();
    s.pixelsPerUnit = c ? c->scaleFactor() : 1;
    s.alignment = alignment;
    s.horizontalOverflow = horizontalOverflow;
    s.verticalOverflow = verticalOverflow;
    s.lineSpacing = lineSpacing;
    if (const RectTransform* rt = rectTransform()) s.rect = rt->rect();
    return s;
}

const TextLayoutResult& Text::currentLayout() {
    TextSettings s = settings();
    if (!laidOut_ || laidOutText_ != text || !sameSettings(s, laidOutSettings_) ||
        layout_.atlasGeneration != UiAtlas::instance().generation()) {
        TextLayout::layout(text, s, layout_);
        laidOutText_ = text;
        laidOutSettings_ = s;
        laidOut_ = true;
    }
    return layout_;
}

void Text::OnPopulateMesh(VertexBuilder& vb) {
    const TextLayoutResult& l = currentLayout();
    const Color32 c = vertexColor();
    for (const GlyphQuad& g : l.glyphs) {
        addQuad(vb, Rect::MinMax(g.min, g.max), Rect::MinMax(g.uvMin, g.uvMax), c);
    }
}

}  // namespace ew::ui
