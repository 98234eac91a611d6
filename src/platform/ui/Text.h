#pragma once

#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace ew::ui {

/// A UI text in DejaVu Sans (or its bold face), UTF-8, laid out in the
/// object's rectangle: alignment to one of nine anchors, word wrapping, line
/// spacing, and `color` (vertex colours, so mesh effects can recolour it).
/// Font sizes are canvas units (at least 20 for text the player must read).
class Text : public Graphic {
    EW_COMPONENT(Text, Graphic)
  public:
    std::string text;
    FontStyle fontStyle = FontStyle::Normal;
    float fontSize = 24;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Overflow;
    float lineSpacing = 1;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("text", &Text::text);
        f("fontStyle", &Text::fontStyle);
        f("fontSize", &Text::fontSize, Range{1, 500});
        f("alignment", &Text::alignment);
        f("horizontalOverflow", &Text::horizontalOverflow);
        f("verticalOverflow", &Text::verticalOverflow);
        f("lineSpacing", &Text::lineSpacing, Range{-100, 100});
    }

    void OnPopulateMesh(VertexBuilder& vb) override;
    bool geometryUnchanged(const DrawContext& context) override;

    /// The layout of the current text in the current rectangle (laid out again
    /// only when something it depends on changed).
    const TextLayoutResult& currentLayout();
    /// The size the whole text needs (width of the widest line, height of all lines).
    Vec2 preferredSize() { return currentLayout().preferredSize; }
    /// The size it asks for: fontSize times its canvas's text scale (Canvas::textScale). Where
    /// its rectangle cannot hold the text at that size, the layout draws it smaller, down to
    /// fontSize.
    float drawnFontSize() const;

  private:
    TextSettings settings() const;
    /// The same, for drawing on `context`'s root canvas (no search for the canvas).
    TextSettings settings(const DrawContext& context) const;
    /// The settings without the canvas's part.
    TextSettings ownSettings() const;
    /// The layout for `s`, laid out again only when something changed.
    const TextLayoutResult& layoutFor(const TextSettings& s);

    TextLayoutResult layout_;
    std::string laidOutText_;
    TextSettings laidOutSettings_;
    bool laidOut_ = false;
    // What the geometry was last built from (the layout may be redone in between
    // for someone asking for the preferred size).
    std::string drawnText_;
    TextSettings drawnSettings_;
    Color32 drawnColor_;
    float drawnFontSize_ = 0;
    std::uint64_t drawnAtlas_ = 0;
    bool drawn_ = false;
    bool buildPending_ = false;  // answered "changed": the UI builds next, with drawnSettings_
};

}  // namespace ew::ui
