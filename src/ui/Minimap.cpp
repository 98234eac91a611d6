/*
 * Moves a map picture to follow one tracked object and places a fixed pool of dots on the
 * colliders around it. Start fills the pool from the child objects, paints the terrain if asked
 * and starts the scan coroutine. Once a second Scan renews colls_ and switches dots on or off;
 * Update moves the picture, the dots and the marker in between. Dot i belongs to collider i in
 * both, so the two lists must keep matching indices.
 */
#include "ui/Minimap.h"

#include <algorithm>
#include <memory>

#include "creatures/BasicPlayerController.h"
#include "combat/Player.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Transform.h"
#include "platform/math/Quat.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Terrain.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "ui/MinimapStatic.h"

namespace ew {

EW_REGISTER_COMPONENT(Minimap)

GameObject* Minimap::tracked() const {
    // A live targ wins over the player's character. With neither, the result is null: Scan then
    // hides the dots and Update leaves the map where it is.
    if (GameObject* t = targ.get()) return t;
    Player* p = BasicPlayerController::pl.get();
    return p ? &p->gameObject() : nullptr;
}

void Minimap::Start() {
    rect_ = GetComponent<ui::RectTransform>();
    mask_ = LayerMask::GetMask(layers);
    for (const std::string& name : layers) {
        if (LayerMask::NameToLayer(name) < 0) {
            log::warning("Minimap \"" + gameObject().name + "\": layers names the unknown layer \"" +
                         name + "\"; nothing on it gets a dot");
        }
    }
    const ui::RectTransform* frame = rect_ ? rect_->parentRect() : nullptr;
    if (!frame) {
        log::error("Minimap \"" + gameObject().name +
                   "\" needs a RectTransform on its object and on its parent (the frame)");
    }
    // Without a frame this is zero, and the map carries on without that offset.
    parsize_ = frame ? frame->size() * 2.0f : Vec2{};
    dots_.clear();
    for (Transform* child : transform().children()) {
        // A child without a RectTransform still takes an index, with an empty entry that Scan and
        // Update pass over.
        dots_.emplace_back(child->gameObject().GetComponent<ui::RectTransform>());
    }
    colls_.reserve(dots_.size());
    if (terrainPicture > 0) paintTerrain();
    started_ = true;
    StartCoroutine(scan());
}

void Minimap::OnEnable() {
    // The first time, Start (which comes after) starts the scan with the pool in hand.
    if (started_) StartCoroutine(scan());
}

void Minimap::paintTerrain() {
    Terrain* terrain = Terrain::activeTerrain();
    auto* image = GetComponent<ui::RawImage>();
    ui::RectTransform* rt = rect_.get();
    if (!terrain || !image || !rt) {
        log::warning("Minimap \"" + gameObject().name +
                     "\": terrainPicture needs a RawImage on the map and a terrain in the scene");
        return;
    }
    image->texture = std::make_shared<const ew::Image>(
        MinimapStatic::TerrainMap(terrain->heightmap(), terrain->waterLevel, terrainPicture));
    const float side = terrain->size;
    const Vec3 origin = terrain->transform().position();
    // A terrain 200 wide with its origin at x = -100 gets a pivot of 0.5, its middle.
    rt->setSizeDelta({side * scale, side * scale});
    // The pivot on the world origin: map point (x, z) × scale is world (x, z).
    rt->setPivot({-origin.x / side, -origin.z / side});
}

Routine Minimap::scan() {
    for (;;) {
        Scan();
        co_await WaitForSeconds{1};
    }
}

void Minimap::Scan() {
    colls_.clear();
    if (const GameObject* t = tracked()) {
        const Vec3 half(kScanHalfExtent, kScanHalfExtent, kScanHalfExtent);
        Physics::OverlapBox(t->transform().position(), half, Quat::identity(), mask_, hits_);
        // Kept in the order the query gives them; colliders past the number of dots get none.
        for (Collider* c : hits_) colls_.emplace_back(c);
    }
    const std::size_t n = colls_.size();
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        if (ui::RectTransform* dot = dots_[i].get()) dot->gameObject().SetActive(i < n);
    }
}

void Minimap::Update() {
    const GameObject* t = tracked();
    ui::RectTransform* rt = rect_.get();
    if (!t || !rt) return;
    const Vec3 p = t->transform().position();
    // The picture slides against the movement: at scale 2, a step of 5 along world x shifts it by
    // -10.
    rt->setAnchoredPosition({-(p.x - parsize_.x) * scale, -(p.z - parsize_.y) * scale});
    // Dots beyond the last scan's colliders are inactive and need no position.
    const std::size_t n = std::min(dots_.size(), colls_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Collider* c = colls_[i].get();
        ui::RectTransform* dot = dots_[i].get();
        // A creature gone since the scan leaves its dot where it was until the next one.
        if (!c || !dot) continue;
        const Vec3 at = c->transform().position();
        dot->setAnchoredPosition({at.x * scale, at.z * scale});
    }
    if (GameObject* marker = pldot.get()) {
        // The marker turns about z by the opposite angle: a yaw of 90 becomes 270, the same as
        // -90.
        const float yaw = t->transform().eulerAngles().y;
        marker->transform().setRotation(Quat::Euler(0, 0, 360 - yaw));
    }
}

}  // namespace ew
