#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/math/Vec2.h"

namespace ew {

class Collider;
class GameObject;
namespace ui {
class RectTransform;
}

/// The radar: a map image that slides under its parent (the frame) to follow
/// the tracked object, a fixed pool of dots (the map image's own children) for
/// the colliders found around it on the chosen layers, and a heading marker
/// that turns with it. World x is map x, world z is map y.
///
/// Once a second (game time) it looks for colliders in a 600-unit cube around
/// the tracked object and shows as many dots as it found, at most the pool;
/// every frame it moves the map and the dots and turns the marker. The dots are
/// never made or destroyed, and a frame allocates nothing. Hiding the radar ends
/// the scan; showing it again starts a fresh one at once.
///
/// Set `terrainPicture` to paint the map image (a RawImage) with the active
/// terrain, that many pixels square, sized so that a world unit is `scale`
/// map units and with its pivot on the world origin.
class Minimap : public Component {
    EW_COMPONENT(Minimap, Component)
  public:
    /// Half the side of the cube searched around the tracked object.
    static constexpr float kScanHalfExtent = 300;

    /// The tracked object; empty: the human player's character.
    Ref<GameObject> targ;
    /// The heading marker (not one of the map image's children: those are the dots).
    Ref<GameObject> pldot;
    /// Map units per world unit.
    float scale = 0.1f;
    /// The layers whose colliders get dots.
    std::vector<std::string> layers;
    /// Pixels per side of the terrain picture painted on the map image; 0: none.
    int terrainPicture = 0;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("targ", &Minimap::targ);
        f("pldot", &Minimap::pldot);
        f("scale", &Minimap::scale, Range{0.0001, 1000});
        f("layers", &Minimap::layers);
        f("terrainPicture", &Minimap::terrainPicture, Range{0, 2048});
    }

    /// Starts the scan, measures the frame, takes the pool and paints the map.
    void Start() override;
    /// Back on screen after being hidden (its screen closed and opened again): the scan,
    /// which ended with the object, starts over.
    void OnEnable() override;
    /// Moves the map and the dots, turns the marker.
    void Update() override;

    /// The scan: look for colliders, show that many dots, wait a second, again.
    Routine scan();
    /// One look (the scan's step, callable from tests).
    void Scan();

    /// Twice the frame's size.
    Vec2 parsize() const { return parsize_; }
    /// Colliders found by the last scan (also those without a dot).
    std::size_t found() const { return colls_.size(); }
    /// The tracked object now: `targ`, or the human player's character.
    GameObject* tracked() const;

  private:
    void paintTerrain();

    Vec2 parsize_;
    std::uint32_t mask_ = 0;
    /// The last scan's colliders; entry i owns dot i.
    std::vector<Ref<Collider>> colls_;
    /// Scratch for the physics query, kept so that a scan reuses its storage.
    std::vector<Collider*> hits_;
    /// The pool: the map image's children, in child order.
    std::vector<Ref<ui::RectTransform>> dots_;
    Ref<ui::RectTransform> rect_;
    bool started_ = false;  // Start ran: the pool and the mask are there
};

}  // namespace ew
