/*
 * Holds the UI's sprites in one table, which table() fills with the built-in ones on first use and
 * add() extends later. Each picture is pinned in UiAtlas as its sprite is created. Lookup walks
 * the list comparing names, and add() uses the same lookup to turn away duplicates.
 */
#include "platform/ui/SpriteRegistry.h"

#include <memory>

#include "platform/core/Log.h"
#include "platform/ui/SpriteArt.h"
#include "platform/ui/UiAtlas.h"

namespace ew::ui {
namespace {

constexpr int kIconSize = 128;

struct Table {
    // find() and add() hand out pointers and references to these sprites, which stay put when the
    // vector grows.
    std::vector<std::unique_ptr<Sprite>> sprites;  // stable addresses
};

Sprite& addTo(Table& t, std::string name, const ew::Image& pixels, Vec4 border) {
    auto s = std::make_unique<Sprite>();
    s->name = std::move(name);
    s->width = pixels.width;
    s->height = pixels.height;
    s->border = border;
    s->atlasPin = UiAtlas::instance().pin(pixels);
    t.sprites.push_back(std::move(s));
    return *t.sprites.back();
}

Table& table() {
    // Built through addTo() rather than SpriteRegistry::add(), which would call table() again
    // while this static is still being initialised.
    static Table t = [] {
        Table built;
        // The nine-slice borders cover the rounded corners and their soft edge.
        addTo(built, "panel", SpriteArt::roundedPanel(48, 16), {20, 20, 20, 20});
        // The corner ends 9 pixels in (radius 8 plus the one-pixel inset), within the border of
        // 10.
        addTo(built, "panel_small", SpriteArt::roundedPanel(24, 8), {10, 10, 10, 10});
        addTo(built, "frame", SpriteArt::roundedFrame(48, 16, 3), {20, 20, 20, 20});
        addTo(built, "circle", SpriteArt::circle(kIconSize), {});
        addTo(built, "ring", SpriteArt::ring(kIconSize, 8), {});
        for (const std::string& icon : SpriteArt::iconNames()) {
            addTo(built, icon, SpriteArt::icon(icon, kIconSize), {});
        }
        return built;
    }();
    return t;
}

}  // namespace

const Sprite* SpriteRegistry::find(std::string_view name) {
    for (const auto& s : table().sprites) {
        if (s->name == name) return s.get();
    }
    return nullptr;
}

const Sprite& SpriteRegistry::add(std::string name, const ew::Image& pixels, Vec4 border) {
    if (const Sprite* existing = find(name)) {
        // The new pixels and border are dropped before anything reaches the atlas.
        log::warning("sprite \"" + name + "\" is already registered; the first one stays");
        return *existing;
    }
    return addTo(table(), std::move(name), pixels, border);
}

std::vector<std::string> SpriteRegistry::names() {
    std::vector<std::string> out;
    for (const auto& s : table().sprites) out.push_back(s->name);
    return out;
}

}  // namespace ew::ui
