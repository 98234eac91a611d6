/*
 * Packs pictures into one square image by filling shelves from left to right and stacking new
 * shelves downwards. Pinned pictures keep a copy of their pixels here, so a rebuild can wipe the
 * image and place them again, while temporary places are simply lost. Both pin and allocate try
 * the current image first and, when it is full, rebuild at double the size up to the limit. Each
 * rebuild raises the generation, which tells callers to look up their places again.
 */
#include "platform/ui/UiAtlas.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/core/Log.h"

namespace ew::ui {
namespace {
// Transparent pixels between neighbours, so that filtering never bleeds one
// picture into the next.
constexpr int kPadding = 2;
}  // namespace

UiAtlas& UiAtlas::instance() {
    static UiAtlas atlas;
    return atlas;
}

UiAtlas::UiAtlas() {
    image_ = ew::Image(kStartSize, kStartSize);
    ew::Image white(4, 4);
    std::fill(white.rgba.begin(), white.rgba.end(), std::uint8_t{255});
    whitePin_ = pin(white);
}

// Takes the centre of the block, away from its edges, so that filtering reads only white: a 4x4
// block at (0, 0) gives pixel (2, 2).
Vec2 UiAtlas::whiteUv() const {
    PixelRect r = pinned(whitePin_);
    return uv(static_cast<float>(r.x) + r.w * 0.5f, static_cast<float>(r.y) + r.h * 0.5f);
}

std::optional<PixelRect> UiAtlas::pack(int w, int h) {
    const int pw = w + kPadding, ph = h + kPadding;
    if (pw > image_.width || ph > image_.height) return std::nullopt;
    // First shelf tall enough without wasting much height; else a new shelf.
    for (Shelf& s : shelves_) {
        // A picture 19 high has ph = 21 and takes a shelf from 21 to 30 high (21 + 7 + 2); a
        // taller one would waste too much.
        if (s.height >= ph && s.height <= ph + ph / 3 + 2 && s.x + pw <= image_.width) {
            PixelRect r{s.x, s.y, w, h};
            s.x += pw;
            return r;
        }
    }
    if (nextShelfY_ + ph > image_.height) return std::nullopt;
    shelves_.push_back({nextShelfY_, ph, pw});
    PixelRect r{0, nextShelfY_, w, h};
    nextShelfY_ += ph;
    return r;
}

void UiAtlas::blit(const ew::Image& src, const PixelRect& place) {
    for (int row = 0; row < place.h; ++row) {
        std::memcpy(image_.pixel(place.x, place.y + row), src.pixel(0, row),
                    static_cast<std::size_t>(place.w) * 4);
    }
    ++image_.version;
}

void UiAtlas::rebuild(int size) {
    image_ = ew::Image(size, size);
    shelves_.clear();
    nextShelfY_ = 0;
    ++generation_;
    // Tallest first packs the pinned pictures tightly.
    std::vector<std::size_t> order(pins_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return pins_[a].pixels.height > pins_[b].pixels.height;
    });
    for (std::size_t i : order) {
        Pin& p = pins_[i];
        auto place = pack(p.pixels.width, p.pixels.height);
        if (!place) {
            if (size < kMaxSize) {
                // The nested call starts from an empty image and places every pin itself, so this
                // loop must stop here. The generation rises once per attempt.
                rebuild(std::min(size * 2, kMaxSize));
                return;
            }
            log::error("UI atlas: the sprites no longer fit into " + std::to_string(kMaxSize) +
                       " pixels; some are left blank");
            p.place = {};
            continue;
        }
        p.place = *place;
        blit(p.pixels, p.place);
    }
}

int UiAtlas::pin(const ew::Image& pixels) {
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.width + kPadding > kMaxSize ||
        pixels.height + kPadding > kMaxSize) {
        log::error("UI atlas: a " + std::to_string(pixels.width) + "x" +
                   std::to_string(pixels.height) + " picture cannot be kept in the atlas");
        return -1;
    }
    // Must be in the list before packing: if there is no room, rebuild places the new picture
    // along with the others.
    pins_.push_back({pixels, {}});
    auto place = pack(pixels.width, pixels.height);
    if (place) {
        pins_.back().place = *place;
        blit(pixels, *place);
    } else {
        rebuild(std::min(image_.width * 2, kMaxSize));
    }
    return static_cast<int>(pins_.size()) - 1;
}

std::optional<PixelRect> UiAtlas::allocate(int w, int h) {
    if (w <= 0 || h <= 0) return PixelRect{0, 0, 0, 0};
    if (auto r = pack(w, h)) return r;
    // At the largest size this rebuilds without growing, which still frees the glyphs' room. The
    // second pack can fail when the pins leave too little.
    rebuild(std::min(image_.width * 2, kMaxSize));
    return pack(w, h);
}

void UiAtlas::writeAlpha(const PixelRect& place, const std::uint8_t* alpha, int stride) {
    for (int row = 0; row < place.h; ++row) {
        std::uint8_t* dst = image_.pixel(place.x, place.y + row);
        const std::uint8_t* src = alpha + static_cast<std::ptrdiff_t>(row) * stride;
        for (int col = 0; col < place.w; ++col) {
            dst[0] = dst[1] = dst[2] = 255;
            dst[3] = src[col];
            dst += 4;
        }
    }
    ++image_.version;
}

void UiAtlas::evictTemporary() {
    rebuild(image_.width);
}

}  // namespace ew::ui
