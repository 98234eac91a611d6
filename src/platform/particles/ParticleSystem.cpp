/*
 * Simulates particles on the CPU. Step and Simulate both lead to advance, which ages and moves the
 * living particles first, then works out how many are due and has spawn create them. The state
 * decides whether the frame steps a system, while started_ remembers through a pause that a cycle
 * is running. Calls with children gather the systems into family_ and call each with the flag off,
 * so the list is not rebuilt while it is walked.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/particles/ParticleService.h"

namespace ew {

EW_REGISTER_COMPONENT(ParticleSystem)

namespace {
constexpr float kGravity = 9.81f;
// Simulate() slices long spans so particles born along the way are spread over it.
constexpr float kSimulateSlice = 1.0f / 30;
}  // namespace

ParticleSystem::~ParticleSystem() {
    // A world that is torn down destroys its objects without disabling them first.
    if (service_) service_->remove(this);
}

void ParticleSystem::OnEnable() {
    service_ = &world().service<ParticleService>();
    service_->add(this);
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    if (service_) service_->remove(this);
    // With service_ null, the destructor does not remove the system a second time.
    service_ = nullptr;
    state_ = State::Stopped;
    particles_.clear();
}

void ParticleSystem::collect(bool withChildren) {
    family_.clear();
    if (withChildren) gameObject().GetComponentsInChildren<ParticleSystem>(family_);
    if (std::find(family_.begin(), family_.end(), this) == family_.end()) family_.insert(family_.begin(), this);
}

// Leaves particles_ alone, so those of an earlier cycle live on; Simulate clears them itself
// before it restarts.
void ParticleSystem::start() {
    state_ = State::Playing;
    time_ = 0;
    emitCarry_ = 0;
    finished_ = false;
    // The same non-zero seed repeats the same draws at each start, so changing the order of draws
    // in spawn changes seeded effects.
    random_.seed(seed != 0 ? static_cast<std::uint64_t>(seed) : Random::global().NextUInt());
    fresh_ = true;
}

void ParticleSystem::Play(bool withChildren) {
    if (withChildren) {
        collect(true);
        for (ParticleSystem* s : family_) s->Play(false);
        return;
    }
    // Only a pause within a cycle resumes; a system paused while stopped starts afresh. Play on a
    // playing system does nothing, even if it is finished and only waiting for its last particles.
    if (state_ == State::Paused && started_) {
        state_ = State::Playing;
    } else if (state_ != State::Playing) {
        start();
        started_ = true;
    }
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    if (withChildren) {
        collect(true);
        for (ParticleSystem* s : family_) s->Stop(false, clear);
        return;
    }
    state_ = State::Stopped;
    // Without this, a later Simulate that does not restart would go on emitting.
    started_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Pause(bool withChildren) {
    if (withChildren) {
        collect(true);
        for (ParticleSystem* s : family_) s->Pause(false);
        return;
    }
    state_ = State::Paused;
}

void ParticleSystem::Clear(bool withChildren) {
    if (withChildren) {
        collect(true);
        for (ParticleSystem* s : family_) s->Clear(false);
        return;
    }
    particles_.clear();
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
    if (withChildren) {
        collect(true);
        for (ParticleSystem* s : family_) s->Simulate(seconds, false, restart);
        return;
    }
    if (restart) {
        particles_.clear();
        start();
        started_ = true;
    }
    // A span of 0.05 s runs as one step of 1/30 s and one of about 0.017 s. Negative spans count
    // as zero, but the system still ends up paused. Emission follows started_, not the state,
    // because a paused system may be in mid-cycle.
    for (float left = std::max(0.0f, seconds); left > 0;) {
        float slice = std::min(left, kSimulateSlice);
        advance(slice, started_);
        left -= slice;
    }
    state_ = State::Paused;
}

void ParticleSystem::Emit(int count) { spawn(count); }

bool ParticleSystem::isEmitting() const {
    return started_ && state_ != State::Stopped && emissionEnabled && !finished_;
}

bool ParticleSystem::wantsFrameStep() const {
    return state_ == State::Playing || (state_ == State::Stopped && !particles_.empty());
}

void ParticleSystem::Step(float dt) {
    if (state_ == State::Paused) return;
    advance(dt, state_ == State::Playing);
}

void ParticleSystem::advance(float dt, bool emit) {
    if (dt <= 0) return;
    // Age and move what is there first: new particles appear at their birth place.
    const Quat rotation = transform().rotation();
    Vec3 gravity(0, -kGravity * gravityModifier, 0);
    // Local particles are stored in the object's rotated frame, so world-down has to be turned
    // into it: for an object rolled 180 degrees about Z, gravity pulls along local +Y.
    if (simulationSpace == ParticleSpace::Local) gravity = Quat::Inverse(rotation) * gravity;
    const bool sizeCurve = sizeOverLifetime.size() > 0;
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The index stays put, so the particle moved in from the back is aged in this same
            // step.
            p = particles_.back();  // order does not matter for billboards
            particles_.pop_back();
            continue;
        }
        // Velocity changes before position: from rest, with gravity 9.81 and a step of 0.1 s, a
        // particle reaches 0.981 and moves 0.0981 down.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        const float life = p.age / p.lifetime;
        p.size = p.startSize * (sizeCurve ? sizeOverLifetime.Evaluate(life) : 1.0f);
        const Color c = lifeColor(life);
        p.color = Color(p.startColor.r * c.r, p.startColor.g * c.g, p.startColor.b * c.b, p.startColor.a * c.a);
        ++i;
    }
    if (!emit || finished_) {
        // A finished system counts as playing until its last particle has died.
        if (finished_ && particles_.empty() && state_ == State::Playing) {
            state_ = State::Stopped;
            started_ = false;
        }
        return;
    }
    const float cycle = std::max(duration, 0.001f);
    const float from = time_;
    // Without looping, the step is cut at the end of the cycle: from 4.9 with a step of 0.3 and a
    // duration of 5, only 0.1 s emits.
    const float to = looping ? time_ + dt : std::min(time_ + dt, cycle);
    if (emissionEnabled) {
        emitCarry_ += rateOverTime * (to - from);
        // The tolerance keeps float round-off in many small steps from losing a particle.
        int n = static_cast<int>(emitCarry_ + 1e-4f);
        // The fraction is carried over: at 10 per second and 60 steps per second, each step adds
        // about 0.167 and the sixth releases a particle. The tolerance can leave the carry
        // slightly below zero, which the next step makes up.
        emitCarry_ -= static_cast<float>(n);
        spawn(n);
        // A burst at k·cycle + b.time fires when the step passes it (at the very start, also on it).
        for (const Burst& b : bursts) {
            // A system that does not loop has one cycle only: its end is not the next start.
            const double first = looping ? std::floor(from / cycle) : 0.0;
            const double last = looping ? std::floor(to / cycle) : 0.0;
            // With a cycle of 5, a step from 4.9 to 5.2 checks k = 0 and 1, and a burst at 0.1
            // fires at 5.1. The start of the step is excluded and its end included, so
            // neighbouring steps do not both fire the same burst.
            for (double k = first; k <= last; ++k) {
                const double at = k * cycle + b.time;
                if ((at > from || (fresh_ && at == from)) && at <= to) spawn(b.count);
            }
        }
    }
    fresh_ = false;
    if (looping) {
        time_ = to - std::floor(to / cycle) * cycle;
    } else {
        time_ = to;
        if (to >= cycle) finished_ = true;
    }
}

void ParticleSystem::spawn(int count) {
    // Particles over the cap are dropped, not postponed: with 995 of 1000 alive, a request for 20
    // adds 5. If the cap was lowered below the current number, the count turns negative and
    // nothing is added.
    count = std::min(count, maxParticles - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    const bool world = simulationSpace == ParticleSpace::World;
    const Transform& t = transform();
    for (int i = 0; i < count; ++i) {
        Vec3 pos, dir(0, 0, 1);
        switch (shape) {
            case ParticleShape::Point: break;
            case ParticleShape::Sphere: {
                pos = random_.insideUnitSphere() * radius;
                // A point too near the centre has no usable direction, so one is drawn; with
                // radius 0 this applies to every particle.
                dir = pos.sqrMagnitude() > 1e-12f ? pos.normalized() : random_.onUnitSphere();
                break;
            }
            case ParticleShape::Cone: {
                // Particles from the rim lean out by the full angle, those from the centre go straight.
                Vec2 disc = random_.insideUnitCircle();
                pos = Vec3(disc.x * radius, disc.y * radius, 0);
                // The lean uses the disc before it is scaled by radius: at an angle of 25, a point
                // halfway out leans 12.5 degrees.
                float lean = angle * Mathf::Deg2Rad * disc.magnitude();
                Vec2 out = disc.normalized();
                dir = Vec3(out.x * std::sin(lean), out.y * std::sin(lean), std::cos(lean));
                break;
            }
            case ParticleShape::Box: {
                // One draw per statement, z first (see Random::insideUnitSphere).
                const float z = random_.value() - 0.5f;
                const float y = random_.value() - 0.5f;
                const float x = random_.value() - 0.5f;
                pos = Vec3(x * boxSize.x, y * boxSize.y, z * boxSize.z);
                break;
            }
        }
        Particle p;
        // The lower bound keeps advance from dividing by zero when it computes age over lifetime.
        p.lifetime = std::max(0.001f, random_.Range(startLifetime.x, startLifetime.y));
        const float speed = random_.Range(startSpeed.x, startSpeed.y);
        p.startSize = random_.Range(startSize.x, startSize.y);
        p.size = p.startSize * (sizeOverLifetime.size() > 0 ? sizeOverLifetime.Evaluate(0) : 1.0f);
        p.startColor = startColor;
        const Color c = lifeColor(0);
        p.color = Color(startColor.r * c.r, startColor.g * c.g, startColor.b * c.b, startColor.a * c.a);
        p.position = world ? t.TransformPoint(pos) : pos;
        // World particles take the object's rotation once, at birth; the direction is only
        // rotated, so the drawn speed is kept.
        p.velocity = (world ? t.rotation() * dir : dir) * speed;
        particles_.push_back(p);
    }
}

// Relies on keys in ascending time. The first and last colours hold outside their range; between
// keys at 0.2 and 0.6, t = 0.3 blends a quarter of the way.
Color ParticleSystem::lifeColor(float t) const {
    const auto& keys = colorOverLifetime;
    if (keys.empty()) return Color::white();
    if (t <= keys.front().time) return keys.front().color;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const float span = keys[i].time - keys[i - 1].time;
            return Color::Lerp(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].time) / span : 1.0f);
        }
    }
    return keys.back().color;
}

}  // namespace ew
