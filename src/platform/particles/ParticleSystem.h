#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Random.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

namespace ew {

class ParticleService;

/// Where new particles start and which way they fly, in the system's own frame.
enum class ParticleShape {
    Point,   ///< at the origin, along +Z
    Sphere,  ///< inside a sphere of `radius`, outwards
    Cone,    ///< from a disc of `radius`, within `angle` degrees of +Z
    Box,     ///< inside a box of `boxSize`, along +Z
};
/// Local particles move with the system's object; world particles stay where they were emitted.
enum class ParticleSpace { Local, World };

template <>
struct EnumNames<ParticleShape> {
    static constexpr std::string_view names[] = {"Point", "Sphere", "Cone", "Box"};
};
template <>
struct EnumNames<ParticleSpace> {
    static constexpr std::string_view names[] = {"Local", "World"};
};

/// Simple billboard particles: emission over time and in bursts, a start
/// speed, size, colour and lifetime drawn per particle, gravity, and colour and
/// size over each particle's life. This is the simulation; the renderer draws
/// `particles()` as camera-facing quads.
///
/// Systems step in phase 7 of the frame by the scaled frame time (unscaled with
/// `useUnscaledTime`), unless paused. Simulate() steps a system by hand — the
/// way to keep an effect running while the game is paused — and leaves it paused
/// so the frame does not step it again.
class ParticleSystem : public Component {
    EW_COMPONENT(ParticleSystem, Component)
public:
    /// Most particles a system may hold, or emit in a burst or a second.
    static constexpr int kMaxParticles = 100000;

    struct Burst {
        EW_STRUCT()
        float time = 0;  ///< seconds into each cycle
        int count = 10;
        template <class F>
        static void Describe(F& f) {
            f("time", &Burst::time, Range{0, 100000});
            f("count", &Burst::count, Range{0, kMaxParticles});
        }
    };
    struct ColorKey {
        EW_STRUCT()
        float time = 0;  ///< 0 at birth, 1 at death
        Color color = Color::white();
        template <class F>
        static void Describe(F& f) {
            f("time", &ColorKey::time, Range{0, 1});
            f("color", &ColorKey::color);
        }
    };
    struct Particle {
        Vec3 position;  ///< in the system's frame (Local) or the world (World)
        Vec3 velocity;
        Color color;    ///< this frame's colour (start colour × colour over life)
        float size = 1;  ///< this frame's size
        float age = 0;
        float lifetime = 1;
        float startSize = 1;
        Color startColor;
    };

    // --- designer fields ---
    float duration = 5;  ///< seconds of one emission cycle
    bool looping = true;
    bool playOnAwake = true;
    Vec2 startLifetime{5, 5};  ///< seconds, drawn in [x, y]
    Vec2 startSpeed{5, 5};
    Vec2 startSize{1, 1};
    Color startColor = Color::white();
    float gravityModifier = 0;  ///< times the world's gravity (9.81 down)
    bool emissionEnabled = true;
    float rateOverTime = 10;  ///< particles per second
    std::vector<Burst> bursts;
    int maxParticles = 1000;
    ParticleShape shape = ParticleShape::Cone;
    float radius = 1;
    float angle = 25;
    Vec3 boxSize{1, 1, 1};
    ParticleSpace simulationSpace = ParticleSpace::Local;
    std::vector<ColorKey> colorOverLifetime;  ///< multiplies the start colour; none: white
    AnimationCurve sizeOverLifetime;          ///< multiplies the start size over 0–1 of life; no keys: 1
    bool useUnscaledTime = false;
    int seed = 0;  ///< 0: drawn from the game's generator each time the system starts

    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("duration", &ParticleSystem::duration, Range{0.01, 100000});
        f("looping", &ParticleSystem::looping);
        f("playOnAwake", &ParticleSystem::playOnAwake);
        f("startLifetime", &ParticleSystem::startLifetime, Range{0, 100000});
        f("startSpeed", &ParticleSystem::startSpeed);
        f("startSize", &ParticleSystem::startSize, Range{0, 10000});
        f("startColor", &ParticleSystem::startColor);
        f("gravityModifier", &ParticleSystem::gravityModifier, Range{-1000, 1000});
        f("emissionEnabled", &ParticleSystem::emissionEnabled);
        f("rateOverTime", &ParticleSystem::rateOverTime, Range{0, kMaxParticles});
        f("bursts", &ParticleSystem::bursts);
        f("maxParticles", &ParticleSystem::maxParticles, Range{0, kMaxParticles});
        f("shape", &ParticleSystem::shape);
        f("radius", &ParticleSystem::radius, Range{0, 100000});
        f("angle", &ParticleSystem::angle, Range{0, 90});
        f("boxSize", &ParticleSystem::boxSize, Range{0, 100000});
        f("simulationSpace", &ParticleSystem::simulationSpace);
        f("colorOverLifetime", &ParticleSystem::colorOverLifetime);
        f("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
        f("useUnscaledTime", &ParticleSystem::useUnscaledTime);
        f("seed", &ParticleSystem::seed);
    }

    ~ParticleSystem() override;
    void OnEnable() override;
    void OnDisable() override;

    // --- control; `withChildren` also applies it to every particle system below this object ---
    /// Start (or resume when paused). A stopped system starts a new cycle.
    void Play(bool withChildren = true);
    /// Stop emitting; existing particles live out their lives, or vanish with `clear`.
    void Stop(bool withChildren = true, bool clear = false);
    /// Freeze: no emission and no movement until Play or Simulate.
    void Pause(bool withChildren = true);
    /// Remove every particle.
    void Clear(bool withChildren = true);
    /// Advance by `seconds` now, as if that much time had passed, then stay
    /// paused. With `restart` the system first starts over (no particles, time 0);
    /// without it, a system that was playing goes on emitting and a stopped one
    /// only ages the particles it has.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);
    /// Emit `count` particles at once (even with emission off).
    void Emit(int count);

    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    /// Stopped and no particle left.
    bool isStopped() const { return state_ == State::Stopped && particles_.empty(); }
    /// Playing (or paused while playing) with emission on and within its duration.
    bool isEmitting() const;
    /// Particles left, or still going to emit.
    bool IsAlive() const { return !particles_.empty() || (started_ && !finished_); }

    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Seconds into the current cycle.
    float time() const { return time_; }

    /// One simulation step of `dt` seconds (the ParticleService calls it each frame).
    void Step(float dt);
    /// True when the frame should step this system.
    bool wantsFrameStep() const;

private:
    enum class State { Stopped, Playing, Paused };

    void collect(bool withChildren);
    void start();
    void advance(float dt, bool emit);
    void spawn(int count);
    Color lifeColor(float t) const;

    State state_ = State::Stopped;
    float time_ = 0;
    float emitCarry_ = 0;
    bool started_ = false;   // an emission cycle runs (Play, until Stop or its end)
    bool fresh_ = false;     // nothing stepped since the cycle started: bursts at 0 still due
    bool finished_ = false;  // a non-looping system past its duration
    std::vector<Particle> particles_;
    Random random_;
    std::vector<ParticleSystem*> family_;  // scratch for withChildren
    ParticleService* service_ = nullptr;  // while enabled; the world's service outlives us
};

}  // namespace ew
