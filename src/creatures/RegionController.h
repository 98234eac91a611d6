#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"

namespace ew {

class GameObject;
class HealthBar;
class Hitable;
class MeshRenderer;
class SkinnedMeshRenderer;

/// A spawn region: keeps `mobcount` monsters alive around its centre. At the
/// start it creates them on the ground at random spots within `range`; 2
/// seconds after one dies it removes the body and creates a replacement; every
/// 2 seconds it switches all its monsters off while the human player's
/// character is more than `range` + 50 units away, and on again when it comes
/// nearer (with no player character they stay on). Its monsters are its direct
/// children.
///
/// So that nobody sees a monster switched off, the region fades its monsters out
/// (bodies, meshes and health bars) as the player goes through the last
/// `kFadeBand` units before the switch-off distance, and in again on the way back;
/// the monsters go on doing what they do while they fade.
class RegionController : public Component {
    EW_COMPONENT(RegionController, Component)
  public:
    /// How far beyond `range` the player may be before the monsters switch off.
    static constexpr float kSwitchOffMargin = 50;
    /// Seconds between the checks of the player's distance.
    static constexpr float kDistancePeriod = 2;
    /// Seconds a body lies before it is removed and replaced.
    static constexpr float kBodyTime = 2;
    /// Most monsters one region keeps: a crowd far beyond what a frame can simulate is a typo.
    static constexpr int kMaxMobs = 500;
    /// The units before the switch-off distance over which the monsters fade out.
    static constexpr float kFadeBand = 15;
    /// Seconds the fade takes at least from solid to gone, so that a fast flyer coming
    /// back sees the monsters appear rather than pop in.
    static constexpr float kFadeSeconds = 0.5f;

    /// Spawn radius in world units; also the base of the switch-off distance.
    int range = 150;
    /// Monsters the region keeps.
    int mobcount = 5;
    /// Monster templates; only the first is used.
    std::vector<Ref<GameObject>> templates;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("range", &RegionController::range, Range{1, 10000});
        f("mobcount", &RegionController::mobcount, Range{1, kMaxMobs});
        f("templates", &RegionController::templates);
    }

    /// Creates the monsters and starts the distance cycle.
    void Start() override;
    /// Eases the monsters' fade toward what the player's distance asks for.
    void Update() override;
    /// The monsters' fade now: 0 solid, 1 gone.
    float fade() const { return fade_; }
    /// The fade the player's distance asks for (0 with no player).
    float fadeWanted() const;

    /// Create one monster of this region at a random spot on the ground; nullptr
    /// when the region has no usable template.
    GameObject* spawnmob();
    /// A monster of this region died: replace it 2 seconds later.
    void RegionController_deadtrigger(Hitable* d);
    /// Wait 2 seconds, remove the body of `d`, spawn a replacement.
    Routine respawn(Ref<Hitable> d);
    /// The distance cycle: every 2 seconds, monsters off when the player is far, on otherwise.
    Routine dist();

  private:
    /// Puts the fade on every body, mesh and bar under the region, on or off.
    void applyFade();
    /// The player's distance beyond which the monsters are switched off.
    float switchOffDistance() const { return static_cast<float>(range) + kSwitchOffMargin; }

    bool reported_ = false;
    float fade_ = 0;
    bool on_ = true;          // the monsters are switched on
    bool fadeDirty_ = false;  // a monster was created since the fade was last put on
    // Reused while fading, so that a fade allocates nothing once they have grown.
    std::vector<SkinnedMeshRenderer*> skins_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<HealthBar*> bars_;
};

}  // namespace ew
