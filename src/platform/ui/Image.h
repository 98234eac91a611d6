#pragma once

#include <string_view>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace ew::ui {

/// How an Image lays its sprite into its rectangle.
enum class ImageType : std::uint8_t {
    /// Stretched over the whole rectangle.
    Simple,
    /// Nine-slice: the sprite's borders keep their size (rounded corners stay
    /// round), the middle stretches. Like Simple for a sprite without borders.
    Sliced,
    /// Only the part given by `fillAmount` is drawn (bars).
    Filled,
};

/// Along which direction a Filled image fills.
enum class FillMethod : std::uint8_t { Horizontal, Vertical };

/// A UI graphic showing a sprite of the sprite registry (or a plain colour
/// when it has none), tinted by `color`. Content names the sprite:
///   {"type": "Image", "sprite": "panel", "imageType": "Sliced", "color": "#101820C0"}
class Image : public Graphic {
    EW_COMPONENT(Image, Graphic)
  public:
    const Sprite* sprite = nullptr;
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// Where the fill starts: 0 left (or bottom), 1 right (or top).
    int fillOrigin = 0;
    /// The drawn part of a Filled image, clamped to [0, 1].
    float fillAmount = 1;
    /// Keep the sprite's proportions inside the rectangle (Simple and Filled), centred.
    bool preserveAspect = false;
    /// Sliced: draw the middle cell too.
    bool fillCenter = true;
    /// Sliced: borders are the sprite's pixels divided by this many canvas units.
    float pixelsPerUnitMultiplier = 1;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("sprite", &Image::sprite);
        f("imageType", &Image::imageType);
        f("fillMethod", &Image::fillMethod);
        f("fillOrigin", &Image::fillOrigin, Range{0, 3});
        f("fillAmount", &Image::fillAmount, Range{0, 1});
        f("preserveAspect", &Image::preserveAspect);
        f("fillCenter", &Image::fillCenter);
        f("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier, Range{0.01, 1000});
    }

    void OnPopulateMesh(VertexBuilder& vb) override;
    bool geometryUnchanged(const DrawContext& context) override;
    /// Size the rectangle to the sprite's pixels in canvas units.
    void SetNativeSize();
    /// Use the registered sprite of that name; false (and unchanged) if there is none.
    bool setSprite(std::string_view name);

  private:
    /// Everything the geometry is built from.
    struct Look {
        const Sprite* sprite = nullptr;
        int spriteWidth = 0, spriteHeight = 0;
        Vec4 spriteBorder;
        ImageType imageType = ImageType::Simple;
        FillMethod fillMethod = FillMethod::Horizontal;
        int fillOrigin = 0;
        float fillAmount = 0;
        bool preserveAspect = false;
        bool fillCenter = false;
        float pixelsPerUnitMultiplier = 0;
        BaseLook base;
        bool operator==(const Look&) const = default;
    };

    Look drawnLook_;
    bool looked_ = false;

    void populateSliced(VertexBuilder& vb, const Rect& r, const Rect& uv, Color32 c) const;
    void populateFilled(VertexBuilder& vb, Rect r, Rect uv, Color32 c) const;
};

}  // namespace ew::ui

namespace ew {
template <>
struct EnumNames<ui::ImageType> {
    static constexpr std::string_view names[] = {"Simple", "Sliced", "Filled"};
};
template <>
struct EnumNames<ui::FillMethod> {
    static constexpr std::string_view names[] = {"Horizontal", "Vertical"};
};
}  // namespace ew
