#pragma once

#include "platform/core/Image.h"

namespace ew {

namespace ui {
struct Sprite;
}

/// The lock-on marker's picture, drawn by code: a warm ring broken at the four
/// quarters, with a tick pointing inwards in each gap. It is registered as the
/// sprite "lockon" when the game starts, so content can name it in `lockedTexture`.
class DragonContMarker {
  public:
    static constexpr int kSize = 96;
    /// The picture, `size` pixels square.
    static Image draw(int size = kSize);
    /// The registered sprite "lockon".
    static const ui::Sprite& sprite();
};

}  // namespace ew
