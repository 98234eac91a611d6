#include "dragon/DragonContMarker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/ui/SpriteRegistry.h"

namespace ew {

namespace {

// Coverage of a band of half width `half` around `centre`, with a one-pixel soft edge.
float band(float d, float centre, float half) {
    return std::clamp(half + 0.5f - std::fabs(d - centre), 0.0f, 1.0f);
}

// Registered before content is read, so that "lockedTexture": "lockon" is found.
[[maybe_unused]] const bool kRegistered = (DragonContMarker::sprite(), true);

}  // namespace

Image DragonContMarker::draw(int size) {
    Image img(size, size);
    const float c = static_cast<float>(size) * 0.5f;
    const float radius = c * 0.78f;
    const float thick = std::max(1.5f, c * 0.06f);
    const float tickInner = c * 0.45f;
    const float tickHalf = std::max(1.0f, c * 0.045f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c;
            const float dy = static_cast<float>(y) + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The ring, broken where it crosses the axes.
            const float gap = std::min(std::fabs(dx), std::fabs(dy));
            float a = band(d, radius, thick) * std::clamp((gap - c * 0.16f) * 0.5f, 0.0f, 1.0f);
            // Ticks along the axes, from the ring's gap towards the middle.
            const float along = std::max(std::fabs(dx), std::fabs(dy));
            if (along > tickInner && along < radius + thick) {
                a = std::max(a, std::clamp(tickHalf + 0.5f - gap, 0.0f, 1.0f));
            }
            // A dark rim under the bright line keeps it readable over a bright sky.
            const float rim = band(d, radius, thick + 2) * 0.45f;
            std::uint8_t* px = img.pixel(x, y);
            const float alpha = std::max(a, rim);
            const float lit = alpha > 0 ? a / alpha : 0;
            px[0] = static_cast<std::uint8_t>(40 + lit * 215);
            px[1] = static_cast<std::uint8_t>(20 + lit * 170);
            px[2] = static_cast<std::uint8_t>(10 + lit * 60);
            px[3] = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    img.version = 1;
    return img;
}

const ui::Sprite& DragonContMarker::sprite() {
    if (const ui::Sprite* s = ui::SpriteRegistry::find("lockon")) return *s;
    return ui::SpriteRegistry::add("lockon", draw());
}

}  // namespace ew
