/*
 * Places a marker over a fixed map image and, on request, draws that map from the terrain's
 * heights. Start measures the parent rect and paints once if terrainPicture is positive; Update
 * then converts the tracked object's offset from the map's centre into an anchored position every
 * frame, relying on the rect_ and parsize_ that Start stored. The drawing is separate from the
 * component's state: TerrainMap takes just a heightmap, a water level and a size, colours each
 * pixel by depth or by the kLand bands, and shades land by its slope.
 */
#include "ui/MinimapStatic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/math/Color.h"
#include "platform/math/Mathf.h"
#include "platform/render/Terrain.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"

namespace ew {

EW_REGISTER_COMPONENT(MinimapStatic)

namespace {

// Entries must stay in ascending height order, because landColor takes the first band at or above
// its input and blends from the one before it.
struct Band {
    float height;  // above the water, as a fraction of the land's height range
    Color color;
};

// The land's colours from the shore up; between two bands the colour blends.
constexpr Band kLand[] = {
    {0.00f, Color(0.80f, 0.73f, 0.52f, 1)},  // sand
    {0.04f, Color(0.47f, 0.62f, 0.30f, 1)},  // meadow
    {0.35f, Color(0.30f, 0.47f, 0.22f, 1)},  // forest green
    {0.65f, Color(0.52f, 0.47f, 0.41f, 1)},  // rock
    {0.90f, Color(0.93f, 0.93f, 0.95f, 1)},  // snow
};
const Color kShallow(0.33f, 0.60f, 0.74f, 1);
const Color kDeep(0.12f, 0.30f, 0.50f, 1);

// Inputs at or below the first band give its plain colour, and those above the last give the last.
// For t = 0.5 the loop stops at 0.65, f is (0.5 - 0.35) / 0.30 = 0.5, and the result is halfway
// between forest green and rock.
Color landColor(float t) {
    const Band* b = kLand;
    const std::size_t n = std::size(kLand);
    if (t <= b[0].height) return b[0].color;
    for (std::size_t i = 1; i < n; ++i) {
        if (t <= b[i].height) {
            const float f = (t - b[i - 1].height) / (b[i].height - b[i - 1].height);
            return Color::Lerp(b[i - 1].color, b[i].color, f);
        }
    }
    return b[n - 1].color;
}

std::uint8_t byte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

ew::Image MinimapStatic::TerrainMap(const Heightmap& heights, float waterLevel, int pixels) {
    ew::Image img(std::max(pixels, 1), std::max(pixels, 1));
    // The image is at least 1 by 1 even for a zero or negative size; a heightmap without a single
    // cell or without extent leaves it unpainted.
    if (heights.resolution < 2 || heights.size <= 0) return img;
    // Keeping top and bottom at least one unit from the water level means neither division below
    // can be by zero, even on flat ground lying exactly at that level.
    const float top = std::max(heights.maxHeight(), waterLevel + 1.0f);
    const float bottom = std::min(heights.minHeight(), waterLevel - 1.0f);
    // The light comes from the north-west and above, as on a printed map.
    const Vec3 light = Vec3(-1, 1.6f, 1).normalized();
    // World units per pixel. Adding 0.5 samples pixel centres: with a size of 1000 and 500 pixels
    // the step is 2, so the top left pixel reads x = 1, z = 999.
    const float step = heights.size / static_cast<float>(img.width);
    for (int py = 0; py < img.height; ++py) {
        const float z = heights.size - (static_cast<float>(py) + 0.5f) * step;
        for (int px = 0; px < img.width; ++px) {
            const float x = (static_cast<float>(px) + 0.5f) * step;
            const float h = heights.heightAt(x, z);
            Color c;
            if (h < waterLevel) {
                c = Color::Lerp(kShallow, kDeep, (waterLevel - h) / (waterLevel - bottom));
            } else {
                c = landColor((h - waterLevel) / (top - waterLevel));
                // Exaggerated slopes so that gentle hills still read on a small map.
                Vec3 n = heights.normalAt(x, z);
                n = Vec3(n.x * 3, n.y, n.z * 3).normalized();
                // The factor runs from 0.55 to 1.15, so slopes facing away from the light keep
                // over half their colour instead of going black.
                const float shade = 0.55f + 0.6f * std::max(Vec3::Dot(n, light), 0.0f);
                c = Color(c.r * shade, c.g * shade, c.b * shade, 1);
            }
            std::uint8_t* o = img.pixel(px, py);
            o[0] = byte(c.r);
            o[1] = byte(c.g);
            o[2] = byte(c.b);
            o[3] = 255;
        }
    }
    return img;
}

void MinimapStatic::Start() {
    rect_ = GetComponent<ui::RectTransform>();
    const ui::RectTransform* map = rect_ ? rect_->parentRect() : nullptr;
    if (!map) {
        log::error("MinimapStatic \"" + gameObject().name +
                   "\" needs a RectTransform on its object and on its parent (the map)");
    }
    // Without a parent rect this is zero, which makes the range in Update zero and pins the marker
    // to the centre.
    parsize_ = map ? map->size() * 2.0f : Vec2{};
    // The clamp range is in world units and comes from the width alone, for both axes. A map 200
    // wide gives 400 - 20 = 380, so at scale 0.1 the marker stops 38 map units from the centre.
    size_ = parsize_.x - 20;
    if (terrainPicture > 0) paintTerrain();
}

// Runs once from Start, so later changes to the terrain do not reach the picture.
void MinimapStatic::paintTerrain() {
    Terrain* terrain = Terrain::activeTerrain();
    Transform* parent = transform().parent();
    auto* image = parent ? parent->gameObject().GetComponent<ui::RawImage>() : nullptr;
    if (!terrain || !image) {
        log::warning("MinimapStatic \"" + gameObject().name +
                     "\": terrainPicture needs a RawImage on the map and a terrain in the scene");
        return;
    }
    image->texture = std::make_shared<const ew::Image>(
        TerrainMap(terrain->heightmap(), terrain->waterLevel, terrainPicture));
}

void MinimapStatic::Update() {
    ui::RectTransform* rt = rect_.get();
    const GameObject* t = targ.get();
    if (!t) {
        // Looked up every frame, so the marker picks up a player character that appears or is
        // replaced after Start.
        const Player* p = BasicPlayerController::pl.get();
        t = p ? &p->gameObject() : nullptr;
    }
    if (!rt || !t) return;
    Vec3 mid;
    if (const GameObject* c = center.get()) {
        mid = c->transform().position();
    } else if (Terrain* terrain = Terrain::activeTerrain()) {
        // The terrain's position is its corner, so half its size on x and z leads to the middle.
        const float half = terrain->size * 0.5f;
        mid = terrain->transform().position() + Vec3(half, 0, half);
    } else {
        return;
    }
    size_ = parsize_.x - 20;
    const Vec3 d = mid - t->transform().position();
    // A map smaller than its border leaves no range: the marker stays at the centre.
    const float range = std::max(size_, 0.0f);
    // d points from the object to the centre, hence the minus signs. With the centre at x = 500
    // and the object at x = 600, d.x is -100 and the marker sits 10 units right at scale 0.1.
    rt->setAnchoredPosition({-std::clamp(d.x, -range, range) * scale,
                             -std::clamp(d.z, -range, range) * scale});
}

}  // namespace ew
