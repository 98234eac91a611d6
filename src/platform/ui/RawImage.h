#pragma once

#include <memory>

#include "platform/ui/Graphic.h"

namespace ew::ui {

/// A UI graphic showing a whole texture of the game's own (a map, a picture
/// made at run time), or part of it, tinted by `color`. Without a texture it
/// draws plain `color`.
class RawImage : public Graphic {
    EW_COMPONENT(RawImage, Graphic)
  public:
    /// Set by code; shared so that the picture lives as long as it is drawn.
    /// Bump its `version` after changing its pixels.
    std::shared_ptr<const ew::Image> texture;
    /// The part of the texture shown, in uv (y down: (0, 0) is the top left
    /// pixel, (1, 1) the bottom right).
    Rect uvRect{0, 0, 1, 1};

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("uvRect", &RawImage::uvRect);
    }

    void OnPopulateMesh(VertexBuilder& vb) override;
    bool geometryUnchanged(const DrawContext& context) override;
    const ew::Image* mainTexture() const override;

  private:
    struct Look {
        bool textured = false;
        Rect uvRect;
        BaseLook base;
        bool operator==(const Look&) const = default;
    };
    Look drawnLook_;
    bool looked_ = false;
};

}  // namespace ew::ui
