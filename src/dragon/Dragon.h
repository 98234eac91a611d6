#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "combat/Hitable.h"
#include "platform/anim/RootMotionReceiver.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/Routine.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Vec3.h"
#include "platform/physics/CollisionListener.h"
#include "platform/physics/RaycastHit.h"
#include "ui/GValue.h"

namespace ew {

class Animator;
class AudioSource;
class GameObject;
class Rigidbody;
class Transform;

/// The dragon of Free Flight: a self-contained dragon that needs no character
/// model, levels or mates. It reads the virtual input itself, offers the actions
/// "Fly", "Fire", "Glide" and "Skill_" + each skill's name, and casts its own
/// small table of skills with cooldowns.
///
/// On the ground it walks by the animator's root motion (or, with `nomecan`, by
/// code); it takes off with "Fly" or by itself when it finds more than 10 units
/// of air below while in a "Ground"-tagged state. In the air it flies forward
/// with the vertical input, climbs and dives with the held buttons "FlyUp" and
/// "FlyDown", and can glide, when the vertical input pitches and the horizontal
/// one rolls it. It lands only with "Fly" and only below 200 units.
///
/// Its death (health gone, or flying head first into something while gliding)
/// ends the game: a ragdoll in the dragon's pose takes its place and the
/// game-over screens show. The animator must sit on the dragon's own object for
/// its root motion to reach the dragon.
class Dragon : public Hitable, public RootMotionReceiver, public CollisionListener {
    EW_COMPONENT(Dragon, Hitable)
  public:
    /// One entry of the skill table.
    struct Skill {
        EW_STRUCT()
        /// Its action is "Skill_" + name.
        std::string name;
        /// Given to the animator integer "Skill".
        int Attack = 0;
        /// Seconds from the cast to the effect; 0 spawns it at once.
        float delay = 0;
        /// Cooldown: a cast is refused until this long after the last cast,
        /// take-off or glide toggle.
        float time = 0;
        /// The effect's template.
        Ref<GameObject> obj;
        /// The mount point the effect is spawned on.
        Ref<GameObject> pos;
        /// A delayed effect is let go into the world with the dragon's velocity.
        bool rigid = false;

        template <class F>
        static void Describe(F& f) {
            f("name", &Skill::name);
            f("Attack", &Skill::Attack);
            f("delay", &Skill::delay, Range{0, 3600});
            f("time", &Skill::time, Range{0, 3600});
            f("obj", &Skill::obj);
            f("pos", &Skill::pos);
            f("rigid", &Skill::rigid);
        }
    };

    /// Probe results above this (or none, or water) read as this height.
    static constexpr float kNoGround = 400;
    /// "Fly" cannot land the dragon from this height up.
    static constexpr float kLandingCeiling = 200;
    /// More air than this below a "Ground"-tagged state takes off by itself.
    static constexpr float kTakeOffHeight = 10;
    /// The ground probe starts this far above the dragon.
    static constexpr float kProbeLift = 2;
    /// The water layer: the probe sees no ground there.
    static constexpr int kWaterLayer = 4;
    /// The dragon's layer never collides with this one.
    static constexpr int kIgnoredLayer = 10;

    /// Replaces the dragon at its death; none: death changes nothing visible.
    Ref<GameObject> Ragdoll;
    AudioClipPtr sfx_flap;
    AudioClipPtr sfxhit;
    /// Louder with speed; optional.
    Ref<AudioSource> wind;
    /// Whether this dragon switches the "Grounded" and "Flying" screens.
    bool UI = false;
    /// Flight speed factor.
    float speed = 1000;
    /// Whether an automatic take-off kicks the dragon upward.
    bool allmecanim = false;
    /// On the ground, move by code instead of by root motion.
    bool nomecan = false;
    /// Quieter with height; optional.
    Ref<AudioSource> ambience;
    /// The climb profile, read at the game time.
    AnimationCurve flyup;
    std::vector<Skill> skills;
    /// Name (or path) of the child whose local position is the body's centre of mass.
    std::string root = "Hips";

    /// The animator tag hash of ground states.
    static const int landing;

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("Ragdoll", &Dragon::Ragdoll);
        f("sfx_flap", &Dragon::sfx_flap);
        f("sfxhit", &Dragon::sfxhit);
        f("wind", &Dragon::wind);
        f("UI", &Dragon::UI);
        f("speed", &Dragon::speed, Range{0, 100000});
        f("allmecanim", &Dragon::allmecanim);
        f("nomecan", &Dragon::nomecan);
        f("ambience", &Dragon::ambience);
        f("flyup", &Dragon::flyup);
        f("skills", &Dragon::skills);
        f("root", &Dragon::root);
    }

    /// Registers "Fly", "Fire", "Glide" and the skills' actions.
    void Awake() override;
    /// Finds the animator and rigid body, sets the probe mask, the ignored
    /// layer and the centre of mass.
    void Start() override;
    /// Levels the body, passes on "Turn" and sets the ambient volume.
    void Update() override;
    /// Probe, take-off, and the velocities of walking, flying and gliding.
    void FixedUpdate() override;
    /// Reads the input into the animator and steers a glide (skipped while dt is 0).
    void OnAnimatorMove(Animator& animator) override;
    /// A head-first crash while gliding is fatal.
    void OnCollisionEnter(const Collision& c) override;

    void Hit(float val, GameObject* attacker) override;
    void OnDead(GameObject* attacker) override;

    /// Take off, or land below 200 units ("Fly").
    void Fly(const std::vector<GValue>& b = {});
    /// Toggle the glide ("Glide").
    void Glide(const std::vector<GValue>& b = {});
    /// The fire animation ("Fire"); the effect is the animation's.
    void Fire(const std::vector<GValue>& b = {});
    /// Cast `s` (the action "Skill_" + its name).
    void cast(const Skill& s);
    /// The automatic take-off.
    void fly();
    /// Replace the dragon by its ragdoll and show the game-over screens.
    void Die();
    /// Wing beat (an animation event).
    void flap();
    /// Play `clip` once at `position` on a pooled "One Shoot" sound object (see SoundPool),
    /// the caller's for the clip's length; nothing without a clip.
    static GameObject* playclip(const AudioClipPtr& clip, const Vec3& position, float pitch);
    /// Put `dst` and, by name, its parts in the pose of `src` and its parts.
    static void CopyTransformsRecurse(const Transform& src, Transform& dst);

    // --- the run-time state, for tests and tools ---
    bool isFlying() const { return flying; }
    bool isGliding() const { return gliding; }
    bool hasDied() const { return died; }
    float groundHeight() const { return height; }
    float lastSkillTime() const { return lastskill; }
    const Vec3& builtVelocity() const { return rvel; }
    bool walking() const { return isMoving; }
    float smoothedInput() const { return smoothv; }

  private:
    Routine delayedcopy(Skill s);
    Routine disablelater();
    GameObject* spawnEffect(const Skill& s);
    void switchScreen(const char* key, bool show) const;
    void probeGround();
    Vec3 turnVelocity(const Vec3& rootAngular, float h, float dt) const;

    bool flying = false;
    Ref<Animator> anim;
    Ref<Rigidbody> rigid;
    std::uint32_t layermask = 0;
    float height = 0;
    Vec3 rvel;
    bool gliding = false;
    Vec3 tmp;
    float lastskill = -1;
    bool gethit = false;
    RaycastHit hit;
    bool died = false;
    int curranimhash = 0;
    float smoothv = 0;
    bool isMoving = false;
};

}  // namespace ew
