#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "combat/Player.h"
#include "dragon/DragonContBounds.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Quat.h"
#include "platform/physics/RaycastHit.h"
#include "platform/ui/Rect.h"

namespace ew {

class Animator;
class AudioSource;
class Rigidbody;
class SkinnedMeshRenderer;
class Terrain;
namespace ui {
struct Sprite;
}

/// The dragon the game's code steers: the human player's and every dragon mate.
/// It does not read input: its controls `v`, `h` and `p` are written every frame
/// by its controller. Every frame it smooths them, waves the neck of the big body,
/// regenerates and drives the animator; every physics step it turns them into the
/// rigid body's velocities, for flight (`flying`) or for walking; after the frame's
/// updates it banks the hips into turns.
///
/// Flight needs level 10 (the "Fly" binding of the human player's dragon), and so
/// does the big body `rend`, shown at the first frame or at the level gain, whose
/// five "Neck" bones are replaced by the joints the neck wave bends. In flight the
/// dragon locks on to what lies ahead on layer 8 and, for the human player, marks it.
///
/// Near the terrain's border the dragon is turned back towards the middle, and in
/// flight it is held below a ceiling above the ground (see DragonContBounds).
class DragonCont : public Player {
    EW_COMPONENT(DragonCont, Player)
  public:
    /// Layer 8: what a flying dragon locks on to.
    static constexpr std::uint32_t kLockOnMask = 256;
    /// Layer 4: water, which the ground probe reads as far below.
    static constexpr int kWaterLayer = 4;
    /// Layers 0 and 10: the scenery and the ground, where a walking dragon looks for walls.
    static constexpr std::uint32_t kWallMask = 1u | (1u << 10);
    /// What the ground probe reads over water (and its reach).
    static constexpr float kProbeReach = 400;
    /// The ground probe passes through the dragon's own colliders, at most this many of them.
    static constexpr int kProbeSkips = 4;
    /// How far past a collider of its own the probe starts again.
    static constexpr float kProbeSkipGap = 0.01f;
    /// Flight and the big body both need this level.
    static constexpr int kFlightLevel = 10;
    static constexpr int kNeckCount = 5;

    /// The hips bone, banked in flight.
    Ref<GameObject> hips;
    /// The lock-on marker drawn over the target (by the human player's dragon only).
    const ui::Sprite* lockedTexture = nullptr;
    /// Base flight speed; also sets the neck wave's rate and the wind's volume.
    float flyspeed = 20;
    /// Pitch authority by the y of the dragon's up axis.
    AnimationCurve rota;
    /// The neck wave's profile; read at ever-growing times, so it should loop.
    AnimationCurve neckanim;
    /// The body shown from level 10 on; its object starts hidden.
    Ref<SkinnedMeshRenderer> rend;
    /// The object locked on to in flight.
    Ref<GameObject> target;
    /// Flight mode, switched by Fly.
    bool flying = false;
    /// Where the world ends for this dragon: the turn-back band at the terrain's
    /// border and the flight ceiling.
    DragonContBounds bounds;

    /// The human player's dragon: the last one whose RegisterEvents ran. Never cleared.
    static Ref<DragonCont> tmp;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("hips", &DragonCont::hips);
        f("lockedTexture", &DragonCont::lockedTexture);
        f("flyspeed", &DragonCont::flyspeed, Range{0, 10000});
        f("rota", &DragonCont::rota);
        f("neckanim", &DragonCont::neckanim);
        f("rend", &DragonCont::rend);
        f("bounds", &DragonCont::bounds);
    }

    DragonCont();

    /// The creation step of every character, nothing more.
    void Awake() override;
    /// Makes this the human player's dragon (`tmp`, the walking controller's `pl`),
    /// loads its progress and registers the binding "Fly".
    void RegisterEvents() override;
    /// Finds the animator, rigid body and wind sound, takes the hips' rest pose and
    /// the probe masks, and shows the big body from level 10 on.
    void Start() override;
    /// Regeneration, the neck wave, smoothing of the controls and the animator's "v".
    void Update() override;
    /// The ground probe, then the flight or the ground model.
    void FixedUpdate() override;
    /// Banks the hips into the turn in flight; also once dead.
    void LateUpdate() override;
    /// The lock-on marker over the target.
    void OnGUI() override;

    /// The action of the binding "Fly": take off or land from level 10 on. Below it the
    /// human player's dragon shows "flylvl" and puts the ground controls back on screen;
    /// a mate simply stays on the ground. `b` is not read.
    void Fly(const std::vector<GValue>& b = {});
    /// At the gain to level 10 shows the big body.
    void levelup() override;
    void OnDead(GameObject* attacker) override;

    /// The marker's size factor at distance `d`: 0.55 at 0, down to 0.1 at 1000 and beyond.
    static float markerScale(float d);
    /// Where the marker goes in GUI pixels (origin top left) for a target at screen point
    /// `s` (origin bottom left) on a screen `screenHeight` high, `d` away, for a picture
    /// of `tw` × `th` pixels.
    static ui::Rect markerRect(Vec2 s, float screenHeight, float d, float tw, float th);

    // --- read-outs for the HUD, the cameras and tests ---
    float measuredHeight() const { return height_; }
    float smoothedForward() const { return vert_; }
    float smoothedTurn() const { return currrot_; }
    float pitchCommand() const { return effect_; }
    float smoothedPitch() const { return curreffect_; }
    const std::array<Ref<GameObject>, kNeckCount>& neckJoints() const { return necks_; }

  private:
    void showBody();
    Routine disablefly();
    Routine flymate();

    Ref<Animator> anim_;
    Ref<Rigidbody> rigid_;
    std::uint32_t hitmask_ = 0;
    Ref<AudioSource> wind_;
    std::array<Ref<GameObject>, kNeckCount> necks_;
    std::uint32_t layermask_ = 0;
    float effspeed_ = 0;
    float curreffect_ = 0;
    float effect_ = 0;
    float vert_ = 0;
    float vertspeed_ = 0;
    float hor_ = 0;
    RaycastHit hit_;
    float height_ = 0;
    Quat rot_ = Quat::identity();
    float rotspeed_ = 0;
    float currrot_ = 0;
    Ref<Terrain> terrain_;
};

}  // namespace ew
