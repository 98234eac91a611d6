/*
 * Drives ParticleSystem through a real World, frame by frame, and checks particle counts, states
 * and positions. Most tests take a fresh system from Scene, change its public settings before the
 * first frame, tick the world and count. The later ones deal with the two clocks: frames normally
 * advance particles by scaled game time, while Simulate or useUnscaledTime keep them going at time
 * scale zero. The last test joins these in a fixture scene with PauseScreenStepper. The time scale
 * is set through static calls on Time, so it is not part of any Scene.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "../math/MathTestUtil.h"
#include "platform/core/Content.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/particles/ParticleSystem.h"

namespace ew::test {

/// What a pause screen's effect does: keep its particles (and its children's) going on
/// the unscaled clock while the game is paused.
class PauseScreenStepper : public Component {
    EW_COMPONENT(PauseScreenStepper, Component)
public:
    // Runs when the component is enabled, not each frame, so emission switched off later by the
    // caller stays off.
    void OnEnable() override {
        auto* ps = GetComponent<ParticleSystem>();
        ps->Play();
        ps->emissionEnabled = true;
    }
    // The flags mean "with children" and "do not restart". Restarting here would clear the
    // particles every frame. Simulate also leaves the system paused, so the world's own tick does
    // not step it a second time.
    void Update() override { GetComponent<ParticleSystem>()->Simulate(Time::unscaledDeltaTime(), true, false); }
};
EW_REGISTER_COMPONENT(PauseScreenStepper)

namespace {

// At the ten particles a second these tests count on, one frame of 0.1 s emits one particle.
constexpr float kDt = 0.1f;

struct Scene {
    World world;
    ParticleSystem* add(const char* name = "Fx") {
        // The system plays as soon as it is added, but emits nothing until a tick, so settings
        // changed before the first frame still cover the whole run. The fixed seed makes runs
        // repeatable, and the 10 s lifetime outlasts the short runs, so the count equals the
        // number emitted unless a test shortens it.
        auto* ps = world.CreateGameObject(name)->AddComponent<ParticleSystem>();
        ps->seed = 1;
        ps->startLifetime = {10, 10};
        return ps;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
};

TEST(ParticleSystem, EmitsAtItsRateWhileEmissionIsOn) {
    Scene s;
    ParticleSystem* ps = s.add();
    EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
    s.frames(10);
    EXPECT_EQ(ps->particleCount(), 10);  // 10 a second for a second
    ps->emissionEnabled = false;
    s.frames(10);
    EXPECT_EQ(ps->particleCount(), 10) << "emission off: no new ones, the old ones live on";
    EXPECT_TRUE(ps->isPlaying());
    // Playing and emitting are separate states: with emission off the system still runs and ages
    // its particles.
    EXPECT_FALSE(ps->isEmitting());
}

TEST(ParticleSystem, StoppedParticlesLiveOutTheirLives) {
    Scene s;
    ParticleSystem* ps = s.add();
    // Not a multiple of the 0.1 s frame, so no particle dies right on a frame boundary. The five
    // born by 0.5 s are partly gone at 0.8 s, and at 1.1 s even the youngest is about 0.6 s old.
    ps->startLifetime = {0.55f, 0.55f};
    s.frames(5);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isStopped()) << "particles are still there";
    s.frames(3);
    EXPECT_GT(ps->particleCount(), 0);
    s.frames(3);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    ps->Play();
    s.frames(5);
    // The second flag removes live particles at once; the plain Stop above only ends emission.
    ps->Stop(true, true);
    EXPECT_EQ(ps->particleCount(), 0) << "stopped and cleared";
}

TEST(ParticleSystem, ANonLoopingSystemEmitsForItsDurationThenStops) {
    Scene s;
    ParticleSystem* ps = s.add();
    ps->looping = false;
    ps->duration = 1;
    ps->startLifetime = {0.5f, 0.5f};
    // A burst is a time within the cycle and a count.
    ps->bursts.push_back({0, 5});
    s.frames(1);
    EXPECT_EQ(ps->particleCount(), 6) << "the burst at 0 and one from the rate";
    // Now at 2.1 s: emission ended at 1 s and the last particle died about half a second later, so
    // the system has stopped by itself.
    s.frames(20);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleSystem, BurstsRepeatEveryCycleOfALoopingSystem) {
    Scene s;
    ParticleSystem* ps = s.add();
    // With the steady rate off, only bursts add to the count.
    ps->rateOverTime = 0;
    ps->duration = 0.5f;
    ps->bursts.push_back({0.25f, 3});
    s.frames(2);
    EXPECT_EQ(ps->particleCount(), 0);
    s.frames(1);  // 0.3 s
    EXPECT_EQ(ps->particleCount(), 3);
    s.frames(5);  // 0.8 s: the second cycle's burst at 0.75 s
    EXPECT_EQ(ps->particleCount(), 6);
}

TEST(ParticleSystem, ColourAndSizeChangeOverEachParticlesLife) {
    Scene s;
    ParticleSystem* ps = s.add();
    // Stops the automatic emission so that the single particle from Emit, which works on a stopped
    // system, is the only one.
    ps->Stop(true, true);
    ps->startLifetime = {2, 2};
    ps->startSize = {2, 2};
    ps->startColor = Color(1, 1, 1, 1);
    ps->colorOverLifetime = {{0, Color(1, 0, 0, 1)}, {1, Color(0, 0, 1, 0)}};
    ps->sizeOverLifetime = AnimationCurve::Linear(0, 1, 1, 0);
    ps->Emit(1);
    s.frames(10);  // half its life
    ASSERT_EQ(ps->particleCount(), 1);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    // The curve multiplies the start size: 2 times 0.5 at half life.
    EXPECT_NEAR(p.size, 1.0f, 1e-4f);
}

TEST(ParticleSystem, GravityAndTheSimulationSpace) {
    Scene s;
    ParticleSystem* local = s.add("Local");
    ParticleSystem* world = s.add("World");
    for (ParticleSystem* ps : {local, world}) {
        ps->Stop(true, true);
        // A point shape starts the particle at the origin, heading along +Z, so its path can be
        // worked out by hand.
        ps->shape = ParticleShape::Point;
        ps->startSpeed = {1, 1};
        ps->gravityModifier = 1;
    }
    // Set before Emit, so that the particle is created in world space.
    world->simulationSpace = ParticleSpace::World;
    local->Emit(1);
    world->Emit(1);
    s.frames(10);
    // One second: 1 unit along +Z, and half of g down (stepped: 0.55 g for 10 steps of 0.1 s).
    EXPECT_TRUE(Near(world->particles()[0].position, {0, -9.81f * 0.55f, 1}, 1e-3f));
    world->transform().setPosition({5, 0, 0});
    local->transform().setPosition({5, 0, 0});
    EXPECT_TRUE(Near(world->particles()[0].position, {0, -9.81f * 0.55f, 1}, 1e-3f)) << "world particles stay put";
    // Local positions are stored relative to the system, so moving it leaves these numbers as they
    // were and shifts the particle in the world.
    EXPECT_TRUE(Near(local->particles()[0].position, {0, -9.81f * 0.55f, 1}, 1e-3f)) << "local ones move with it";
}

TEST(ParticleSystem, KeepsToItsMaximum) {
    Scene s;
    ParticleSystem* ps = s.add();
    ps->maxParticles = 4;
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST(ParticleSystem, SimulateStepsByHandWithChildrenAndLeavesThemPaused) {
    Scene s;
    ParticleSystem* parent = s.add("Parent");
    auto* child = s.world.CreateGameObject("Child", &parent->transform())->AddComponent<ParticleSystem>();
    child->seed = 2;
    child->startLifetime = {10, 10};
    Time::setTimeScale(0);
    s.frames(5);
    EXPECT_EQ(parent->particleCount(), 0) << "the frame steps by game time, which stands still";
    // A single call covers half a second and must emit as much as five frames would.
    parent->Simulate(0.5f, true, false);
    EXPECT_EQ(parent->particleCount(), 5);
    EXPECT_EQ(child->particleCount(), 5) << "children too";
    EXPECT_TRUE(parent->isPaused());
    Time::setTimeScale(1);
    s.frames(5);
    EXPECT_EQ(parent->particleCount(), 5) << "paused by Simulate: the frame leaves it alone";
    // Without the children flag only the parent advances, from 5 to 10.
    parent->Simulate(0.5f, false, false);
    EXPECT_EQ(parent->particleCount(), 10);
    EXPECT_EQ(child->particleCount(), 5);
    parent->Simulate(0.2f, true, true);
    EXPECT_EQ(parent->particleCount(), 2) << "restarted: cleared, then 0.2 s";
    EXPECT_NEAR(parent->time(), 0.2f, 1e-5f);
    parent->Play();
    s.frames(3);
    // The 2 left by the restart plus one for each of three frames.
    EXPECT_EQ(parent->particleCount(), 5) << "Play resumes it";
}

TEST(ParticleSystem, AnUnscaledSystemRunsThroughThePause) {
    Scene s;
    ParticleSystem* ps = s.add();
    ps->useUnscaledTime = true;
    Time::setTimeScale(0);
    s.frames(10);
    EXPECT_EQ(ps->particleCount(), 10);
}

// A pause screen's effect from a fixture scene, stepped by hand while the game is paused.
TEST(ParticleScenario, APauseScreensEffectStepsWhileTimeScaleIsZero) {
    const auto dir = std::filesystem::path(EW_TEST_FIXTURES) / "particles";
    World world;
    Content(dir).buildSceneFile(world, dir / "pause_screen.json");
    auto* screen = world.Find("PauseScreen")->GetComponent<ParticleSystem>();
    auto* sparks = world.Find("PauseScreen/Sparks")->GetComponent<ParticleSystem>();
    auto* dust = world.Find("Dust")->GetComponent<ParticleSystem>();
    ASSERT_TRUE(screen && sparks && dust);
    Time::setTimeScale(0);
    // Thirty frames make half a second of unscaled time, while game time does not move.
    for (int i = 0; i < 30; ++i) world.Tick(1.0f / 60);
    EXPECT_EQ(screen->particleCount(), 10) << "20 a second for half a second of unscaled time";
    EXPECT_EQ(sparks->particleCount(), 8) << "the child's burst, stepped with its parent";
    EXPECT_EQ(dust->particleCount(), 0) << "an ordinary effect stands still";
    const auto& p = screen->particles();
    float oldest = 0;
    for (const auto& q : p) oldest = std::max(oldest, q.age);
    // At 20 a second the first particle may appear up to 0.05 s after the start, which the
    // tolerance allows for.
    EXPECT_NEAR(oldest, 0.5f, 0.06f);
    // Brings the total to 70 frames, about 1.17 s, just past the sparks' one second of life.
    for (int i = 0; i < 40; ++i) world.Tick(1.0f / 60);
    EXPECT_EQ(sparks->particleCount(), 0) << "the sparks lived their second and are gone";
    screen->emissionEnabled = false;  // the screen hides: existing particles live out
    const int before = screen->particleCount();
    // A tenth of a second, in which two more would have appeared at 20 a second had emission
    // stayed on.
    for (int i = 0; i < 6; ++i) world.Tick(1.0f / 60);
    EXPECT_EQ(screen->particleCount(), before);
    Time::setTimeScale(1);
    for (int i = 0; i < 6; ++i) world.Tick(1.0f / 60);
    EXPECT_EQ(dust->particleCount(), 1) << "game time runs again";
}

}  // namespace
}  // namespace ew::test
