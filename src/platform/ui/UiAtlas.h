#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Image.h"
#include "platform/math/Vec2.h"

namespace ew::ui {

/// A rectangle of whole pixels in an image (origin at the top left).
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

/// The one texture behind every sprite and every glyph of the UI, so that a
/// canvas of panels, icons and text draws in very few batches. Sprites are
/// pinned: they stay for the whole run and are laid out again whenever the
/// atlas is rebuilt. Glyphs are temporary: when the atlas runs out of room it
/// grows (up to kMaxSize), and at its largest it drops every glyph and starts
/// over. Either way the generation changes, and whoever remembered atlas
/// places (fonts, text layouts) must look them up again. Main thread only.
///
/// Pixels are white with the shape in alpha; the UI tints them with vertex
/// colours. uv (0, 0) is the image's first pixel (top left).
class UiAtlas {
  public:
    static constexpr int kStartSize = 512;
    static constexpr int kMaxSize = 2048;

    /// The process-wide atlas.
    static UiAtlas& instance();

    const ew::Image& image() const { return image_; }
    /// Changes whenever a place handed out before may have moved or been freed.
    std::uint64_t generation() const { return generation_; }

    /// Keep a copy of `pixels` in the atlas for good; returns its id. A picture
    /// larger than the largest atlas is refused (-1, logged).
    int pin(const ew::Image& pixels);
    /// Where pinned picture `id` is now.
    PixelRect pinned(int id) const { return pins_[static_cast<std::size_t>(id)].place; }

    /// Room for a temporary w×h picture (a glyph). May grow or rebuild the
    /// atlas first (the generation then changes). Nothing when the picture can
    /// never fit.
    std::optional<PixelRect> allocate(int w, int h);
    /// Write coverage values (0–255, `stride` bytes per row) into a place as white pixels.
    void writeAlpha(const PixelRect& place, const std::uint8_t* alpha, int stride);

    /// The uv of a point given in atlas pixels.
    Vec2 uv(float px, float py) const {
        return {px / static_cast<float>(image_.width), py / static_cast<float>(image_.height)};
    }
    /// A uv inside an always-white block, for untextured quads.
    Vec2 whiteUv() const;

    /// Drop every glyph (tests; a font change). The generation changes.
    void evictTemporary();

  private:
    UiAtlas();
    struct Pin {
        ew::Image pixels;
        PixelRect place;
    };
    struct Shelf {
        int y = 0, height = 0, x = 0;
    };

    void rebuild(int size);
    std::optional<PixelRect> pack(int w, int h);
    void blit(const ew::Image& src, const PixelRect& place);

    ew::Image image_;
    std::uint64_t generation_ = 1;
    std::vector<Pin> pins_;
    std::vector<Shelf> shelves_;
    int nextShelfY_ = 0;
    int whitePin_ = -1;
};

}  // namespace ew::ui
