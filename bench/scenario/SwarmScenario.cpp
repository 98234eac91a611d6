// swarm N: the engine-neutral swarm workload (bench/swarm.md of the shared
// design notes), rule by rule with our own components: N monsters wander,
// chase and strike a kinematic player circling among them; one physics step
// per frame at 60 Hz. Prints one line per run:
//   swarm N=1000 frame_ms=… physics_ms=… script_ms=… rss_mb=… chasing=… standing=… strikes=…
//   bullet_ms=…
// (physics_ms is our whole physics step; bullet_ms the Bullet simulation inside it).
// `--bullet-defaults` runs the same world on Bullet's general contact
// algorithms and default settings, to check that the counts match.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Scenario.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Reflection.h"
#include "platform/core/Register.h"
#include "platform/core/Subsystem.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"
#include "platform/math/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

namespace ew::bench {

namespace {

// Runs a crowd of monsters around a circling player and reports where the frame time goes. swarm()
// sets the project's layers and physics options, builds the ground, obstacles, monsters and
// player, then ticks 120 frames to warm up and 600 to measure. The player periodically makes
// itself the target of monsters near it; each monster wanders, chases or stands and strikes
// accordingly. Two small subsystems stamp the time around the physics step, so that script time
// can be told from physics time. Placement and wandering share one seeded generator, so the order
// of draws is part of the workload.
constexpr int kWorldLayer = 10;
constexpr int kPlayerLayer = 9;
constexpr int kEnemyLayer = 11;
constexpr float kStep = 1.0f / 60;
// The point at angle 0 of the circle SwarmPlayer follows.
const Vec3 kPlayerStart{50, 1, 0};
// Centres of cubes with edge 6, so at y = 3 they rest on the ground.
const Vec3 kObstacles[] = {{40, 3, 40}, {40, 3, -40}, {-40, 3, 40}, {-40, 3, -40},
                           {100, 3, 0}, {-100, 3, 0}, {0, 3, 100},  {0, 3, -100}};

/// The one seeded generator every rule draws from, in frame order.
Random& swarmRandom() {
    // Lives as long as the process: a second run in the same process would continue the sequence,
    // not restart it.
    static Random r(1);
    return r;
}

Vec3 horizontal(const Vec3& v) {
    return {v.x, 0, v.z};
}

}  // namespace

class SwarmPlayer;

// Wanders while target is empty and chases once it is set. Update() turns the body towards
// heading, while FixedUpdate() picks heading and speed for a chase and writes the velocity.
class SwarmMonster : public Component {
    EW_COMPONENT(SwarmMonster, Component)
public:
    Vec3 home;
    float turnSpeed = 1;
    float baseSpeed = 3;
    // The rotation wanted, not the current one; Update() approaches it gradually.
    Quat heading = Quat::identity();
    float speed = 0;
    // Starts at 0, so the first Update() without a target decides at once.
    float wanderTimer = 0;
    Ref<GameObject> target;  // set by the player's attraction
    bool standing = false;
    // Far in the past, so the first strike need not wait.
    double lastStrike = -1e9;
    int strikes = 0;

    // The other methods use body_ unchecked, so the object must carry a Rigidbody.
    void Start() override { body_ = GetComponent<Rigidbody>(); }

    void Update() override {
        if (!target) {
            wanderTimer -= Time::deltaTime();
            if (wanderTimer <= 0) decide();
        }
        const Quat r = transform().rotation();
        // Covers a fraction of the remaining turn each frame: at turnSpeed 1.2 and 60 Hz that is
        // 0.02. The clamp keeps a long frame from overshooting.
        body_->setRotation(
            Quat::Lerp(r, heading, Mathf::Clamp(Time::deltaTime() * turnSpeed, 0.0f, 1.0f)));
    }

    void FixedUpdate() override {
        // Worked out anew in each step, so it ends as soon as the target is lost or moves away.
        standing = false;
        if (GameObject* t = target.get()) {
            const Vec3 to = t->transform().position() - transform().position();
            const float d = to.magnitude();
            // Beyond 75 the monster gives up and picks a wandering move right away, which the
            // velocity below already uses.
            if (d > 75) {
                target = nullptr;
                decide();
            } else {
                const Vec3 flat = horizontal(to);
                // A zero vector has no direction, so the old heading stays when the target is
                // straight above or below.
                if (flat.sqrMagnitude() > 0) heading = Quat::LookRotation(flat);
                if (d >= 10) {
                    speed = baseSpeed + 10;
                } else {
                    speed = 0;
                    standing = true;
                    const double now = Time::fixedTime();
                    // More than 2 s must pass between strikes. lastStrike is kept when the target
                    // leaves, so coming back into range does not shorten the wait.
                    if (now - lastStrike > 2) {
                        lastStrike = now;
                        ++strikes;
                    }
                }
            }
        }
        const Vec3 f = transform().forward();
        const Vec3 v = body_->velocity();
        // Moves along the current facing, not heading, so a turning monster walks a curve. The
        // vertical speed is kept and lowered by 2 in each step, which at 60 steps a second adds up
        // to 120 units/s per second.
        body_->setVelocity({f.x * speed, v.y - 2, f.z * speed});
    }

    bool chasing() const { return target && !standing; }

private:
    // Picks a point up to 10 units from home on each axis and faces it, then pauses with a chance
    // of 40 % or walks at baseSpeed. Adding or reordering draws here changes everything drawn
    // afterwards.
    void decide() {
        Random& rnd = swarmRandom();
        const float x = rnd.Range(-10.0f, 10.0f);
        const float z = rnd.Range(-10.0f, 10.0f);
        const Vec3 to = horizontal(home + Vec3(x, 0, z) - transform().position());
        if (to.sqrMagnitude() > 0) heading = Quat::LookRotation(to);
        if (rnd.Range(0.0f, 1.0f) < 0.4f) {
            speed = 0;
            wanderTimer = static_cast<float>(rnd.Range(5, 10));
        } else {
            speed = baseSpeed;
            wanderTimer = static_cast<float>(rnd.Range(2, 15));
        }
    }

    Rigidbody* body_ = nullptr;
};
EW_REGISTER_COMPONENT(SwarmMonster)

class SwarmPlayer : public Component {
    EW_COMPONENT(SwarmPlayer, Component)
public:
    float groundHeight = 0;
    int probeHits = 0;
    int attractions = 0;

    void Start() override { body_ = GetComponent<Rigidbody>(); }

    void FixedUpdate() override {
        // Round the circle of radius 50 at 20 units/s, facing along the path.
        const float t = Time::fixedTime();
        const float a = t * 20.0f / 50.0f;
        // The angle grows by 20 / 50 = 0.4 radians a second, so a lap takes about 15.7 s. The
        // rotation below looks along the derivative of this position.
        body_->MovePosition({50 * std::cos(a), 1, 50 * std::sin(a)});
        body_->MoveRotation(Quat::LookRotation({-std::sin(a), 0, std::cos(a)}));

        RaycastHit hit;
        // The mask admits only the world layer, so the ray cannot stop at the player's own capsule
        // or at a monster.
        if (Physics::Raycast(transform().position(), Vec3::down(), 400, 1u << kWorldLayer, hit)) {
            groundHeight = hit.point.y;
            ++probeHits;
        }
        if (steps_++ % 60 == 0) {  // once a second at 60 steps a second, the first at once
            ++attractions;
            Physics::OverlapBox(transform().position(), {30, 30, 30}, Quat::identity(),
                                1u << kEnemyLayer, found_);
            // A monster already chasing just gets the same target again. Those outside the box
            // keep theirs until their own distance test drops it.
            for (Collider* c : found_) {
                if (auto* m = c->gameObject().GetComponent<SwarmMonster>())
                    m->target = &gameObject();
            }
        }
    }

private:
    Rigidbody* body_ = nullptr;
    int steps_ = 0;
    std::vector<Collider*> found_;
};
EW_REGISTER_COMPONENT(SwarmPlayer)

namespace {

/// Stamps the clock just before and just after the physics step (priority −1 and +1
/// around the physics world's 0), so the step can be timed alone.
class StepTimer : public Subsystem {
public:
    explicit StepTimer(int priority, std::chrono::steady_clock::time_point& stamp)
        : priority_(priority), stamp_(stamp) {}
    int priority() const override { return priority_; }
    // Keeps only the latest stamp, which is enough because swarm() runs one fixed step per frame.
    void fixedStep(float) override { stamp_ = std::chrono::steady_clock::now(); }

private:
    int priority_;
    // Refers to the caller's variable, which must outlive the timer.
    std::chrono::steady_clock::time_point& stamp_;
};

// Reads the peak resident size in kB from /proc: a VmHWM of 204800 kB gives 200. Returns 0 if the
// line is not found.
double peakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Clears all layer names first, so only the four set here remain. swarm() calls it before it
// creates the world.
void setUpProject(bool bulletDefaults) {
    ProjectSettings& p = ProjectSettings::current();
    p.layers.fill("");
    p.layers[0] = "Default";
    p.layers[kWorldLayer] = "world";
    p.layers[kPlayerLayer] = "player";
    p.layers[kEnemyLayer] = "enemy";
    // Monsters meet the world and each other; the player only looks.
    nlohmann::json ignore = nlohmann::json::array();
    for (const char* other : {"enemy", "world", "player"})
        ignore.push_back(nlohmann::json::array({"player", other}));
    p.physics = nlohmann::json::object();
    p.physics["ignore"] = ignore;
    p.physics["bulletDefaults"] = bulletDefaults;
}

// Draws random spots in a disc of radius 150 and keeps those that pass every distance test. It
// returns only when n spots are found, so n must fit the disc at this spacing.
std::vector<Vec3> placeMonsters(int n) {
    Random& rnd = swarmRandom();
    std::vector<Vec3> spots;
    spots.reserve(static_cast<std::size_t>(n));
    // A grid of 1.2-unit cells keeps the spacing test local.
    constexpr float kCell = 1.2f;
    constexpr int kSide = 256;
    std::vector<std::vector<int>> grid(kSide * kSide);
    // Adding half the side makes negative coordinates valid indices: -1.5 falls in cell -2 + 128 =
    // 126. The grid spans 153.6 units each way, enough for the disc.
    auto cellOf = [](float v) {
        return std::clamp(static_cast<int>(std::floor(v / kCell)) + kSide / 2, 0, kSide - 1);
    };
    while (static_cast<int>(spots.size()) < n) {
        const float angle = rnd.Range(0.0f, 2 * Mathf::PI);
        // The square root spreads the spots evenly over the area: a draw of 0.25 gives 75, and a
        // quarter of the disc lies within half its radius. Without it they would crowd the centre.
        const float r = 150 * std::sqrt(rnd.Range(0.0f, 1.0f));
        const Vec3 p(r * std::cos(angle), 1, r * std::sin(angle));
        bool ok = Vec3::Distance(horizontal(p), horizontal(kPlayerStart)) >= 2;
        // Half the cube's width, 3, plus 1.5 of clearance.
        for (const Vec3& o : kObstacles)
            ok = ok && !(std::abs(p.x - o.x) < 4.5f && std::abs(p.z - o.z) < 4.5f);
        const int cx = cellOf(p.x), cz = cellOf(p.z);
        // A cell is as wide as the minimum spacing, so a spot that is too close can only be in
        // this cell or one of its eight neighbours.
        for (int dz = -1; dz <= 1 && ok; ++dz) {
            for (int dx = -1; dx <= 1 && ok; ++dx) {
                const int gx = cx + dx, gz = cz + dz;
                if (gx < 0 || gz < 0 || gx >= kSide || gz >= kSide) continue;
                for (int other : grid[static_cast<std::size_t>(gz * kSide + gx)]) {
                    if (Vec3::Distance(horizontal(p),
                                       horizontal(spots[static_cast<std::size_t>(other)])) < 1.2f)
                        ok = false;
                }
            }
        }
        if (!ok) continue;
        // The size before the push is the index the new spot is about to get.
        grid[static_cast<std::size_t>(cz * kSide + cx)].push_back(static_cast<int>(spots.size()));
        spots.push_back(p);
    }
    return spots;
}

int swarm(const std::vector<std::string>& args) {
    int n = 1000;
    bool bulletDefaults = false;
    for (const std::string& a : args) {
        if (a == "--bullet-defaults") {
            bulletDefaults = true;
        } else {
            n = std::stoi(a);
        }
    }
    setUpProject(bulletDefaults);
    World world;
    world.clock().fixedDeltaTime = kStep;

    GameObject* ground = world.CreateGameObject("Ground");
    ground->setLayer(kWorldLayer);
    ground->transform().setPosition({0, -1, 0});
    // Centred at -1 and 2 high, so its top is at y = 0.
    ground->AddComponent<BoxCollider>()->size = {2000, 2, 2000};
    for (const Vec3& c : kObstacles) {
        GameObject* o = world.CreateGameObject("Obstacle");
        o->setLayer(kWorldLayer);
        o->transform().setPosition(c);
        o->AddComponent<BoxCollider>()->size = {6, 6, 6};
    }

    std::vector<SwarmMonster*> monsters;
    Random& rnd = swarmRandom();
    // All spots are drawn before the loop body first runs; the speeds of the monsters follow in
    // the generator's sequence.
    for (const Vec3& spot : placeMonsters(n)) {
        GameObject* o = world.CreateGameObject("Monster");
        o->setLayer(kEnemyLayer);
        o->transform().setPosition(spot);
        o->AddComponent<CapsuleCollider>();  // radius 0.5, height 2, along y
        auto* rb = o->AddComponent<Rigidbody>();
        rb->mass = 1;
        // Contacts must not tip or spin the capsule; its rotation is set by the script.
        rb->constraints = RigidbodyConstraints::FreezeRotation;
        auto* m = o->AddComponent<SwarmMonster>();
        m->home = spot;
        m->turnSpeed = rnd.Range(0.7f, 1.3f);
        m->baseSpeed = rnd.Range(2.0f, 4.0f);
        monsters.push_back(m);
    }

    GameObject* playerObject = world.CreateGameObject("Player");
    playerObject->setLayer(kPlayerLayer);
    playerObject->transform().setPosition(kPlayerStart);
    playerObject->transform().setRotation(Quat::LookRotation(Vec3::forward()));
    playerObject->AddComponent<CapsuleCollider>();
    playerObject->AddComponent<Rigidbody>()->isKinematic = true;
    auto* player = playerObject->AddComponent<SwarmPlayer>();

    PhysicsWorld& physicsWorld = world.service<PhysicsWorld>();
    std::chrono::steady_clock::time_point before, after;
    // The world is given the addresses of these locals, so they have to be removed before the
    // function returns.
    StepTimer open(-1, before), close(1, after);
    world.addSubsystem(&open);
    world.addSubsystem(&close);

    using clock = std::chrono::steady_clock;
    for (int i = 0; i < 120; ++i) world.Tick(kStep);
    constexpr int kFrames = 600;
    double frame = 0, physics = 0, script = 0, simulation = 0;
    double chasing = 0, standing = 0;
    int samples = 0;
    int strikesBefore = 0;
    // Strikes from the warm-up are subtracted at the end, so only the measured frames count.
    for (const SwarmMonster* m : monsters) strikesBefore += m->strikes;
    for (int i = 0; i < kFrames; ++i) {
        const auto t0 = clock::now();
        world.Tick(kStep);
        frame += std::chrono::duration<double>(clock::now() - t0).count();
        const double step = std::chrono::duration<double>(after - before).count();
        physics += step;
        simulation += physicsWorld.lastSimulationSeconds();
        const auto& phase = world.phaseSeconds();
        // The Fixed phase includes the physics step, so that is taken out to leave the scripts.
        script += phase[static_cast<std::size_t>(Phase::Update)] +
                  phase[static_cast<std::size_t>(Phase::Fixed)] - step;
        // Samples once a second, at frames 59, 119 and so on to 599, which makes ten samples to
        // average.
        if (i % 60 == 59) {
            for (const SwarmMonster* m : monsters) {
                chasing += m->chasing() ? 1 : 0;
                standing += m->standing ? 1 : 0;
            }
            ++samples;
        }
    }
    int strikes = -strikesBefore;
    for (const SwarmMonster* m : monsters) strikes += m->strikes;
    world.removeSubsystem(&open);
    world.removeSubsystem(&close);

    std::printf(
        "swarm N=%d frame_ms=%.3f physics_ms=%.3f script_ms=%.3f rss_mb=%.1f chasing=%.1f "
        "standing=%.1f "
        "strikes=%d bullet_ms=%.3f%s\n",
        n, frame * 1000 / kFrames, physics * 1000 / kFrames, script * 1000 / kFrames, peakRssMb(),
        chasing / samples, standing / samples, strikes, simulation * 1000 / kFrames,
        bulletDefaults ? " bullet-defaults" : "");
    // Tells that the raycasts never found the ground; the exit status stays 0.
    if (player->probeHits == 0) std::fprintf(stderr, "swarm: the ground probe never hit\n");
    return 0;
}

const bool registered = registerScenario("swarm", "N [--bullet-defaults]", swarm);

}  // namespace
}  // namespace ew::bench
