// The animators' share of a frame: 200 creatures with 30-bone rigs walking, running and
// blending between the two, with root motion and footstep events (target: under 1 ms
// of phase 7 on one core), and their heap allocations per frame once settled (target: none).
// The same herd culling its poses behind the camera's back shows what a crowd off screen costs,
// and a crowd of a thousand one-bone rigs, half of them seen, what a battle's monsters cost.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Register.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace ew::bench {

/// Answers the clips' footstep events, as a creature's sound component would.
class Footsteps : public Component {
    EW_COMPONENT(Footsteps, Component)
public:
    int steps = 0;
    void footstep(std::string_view) { ++steps; }
};
EW_REGISTER_COMPONENT(Footsteps)
EW_ANIMATION_EVENT(Footsteps, footstep)

namespace {

constexpr float kDt = 1.0f / 60;
constexpr int kCreatures = 200;

// A four-legged rig of 30 bones: hips, a spine running into a five-bone neck, head and
// jaw, a six-bone tail, four three-bone legs and a wing.
std::vector<std::string> rigPaths() {
    std::vector<std::string> paths{"Hips"};
    std::string p = "Hips";
    for (const char* b : {"Spine1", "Spine2", "Spine3", "Neck1", "Neck2", "Neck3", "Neck4", "Neck5", "Head", "Jaw"}) {
        p += std::string("/") + b;
        paths.push_back(p);
    }
    paths.push_back("Hips/Spine1/Spine2/Wing");
    p = "Hips";
    for (int i = 1; i <= 6; ++i) paths.push_back(p += "/Tail" + std::to_string(i));
    for (int leg = 0; leg < 4; ++leg) {
        p = "Hips";
        for (const char* b : {"Upper", "Lower", "Foot"}) paths.push_back(p += "/Leg" + std::to_string(leg) + b);
    }
    return paths;
}

// Every bone swings on 11 keys per cycle; the hips bob; the root walks forward.
std::shared_ptr<AnimationClip> gait(const std::string& name, float length, float swing, float speed) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = true;
    const std::vector<std::string> paths = rigPaths();
    for (std::size_t b = 0; b < paths.size(); ++b) {
        BoneCurve c;
        c.path = paths[b];
        for (int k = 0; k <= 10; ++k) {
            float t = length * static_cast<float>(k) / 10;
            float phase = 6.2831853f * static_cast<float>(k) / 10 + static_cast<float>(b);
            c.rotation.push_back({t, Quat::Euler(swing * std::sin(phase), 0.3f * swing * std::cos(phase), 0)});
            if (b == 0) c.position.push_back({t, Vec3(0, 1 + 0.05f * std::sin(2 * phase), 0)});
        }
        clip->curves.push_back(std::move(c));
    }
    clip->rootPosition = {{0, Vec3::zero()}, {length, Vec3(0, 0, speed * length)}};
    clip->events = {{0.1f * length, "footstep", "left"}, {0.6f * length, "footstep", "right"}};
    return clip;
}

AnimatorControllerPtr creatureController() {
    std::vector<AnimationClipPtr> clips{gait("idle", 2.0f, 3, 0), gait("walk", 1.0f, 20, 1.5f),
                                        gait("run", 0.6f, 35, 6)};
    LoadContext ctx;
    ctx.file = "bench controller";
    const char* text = R"({"parameters": {"Speed": "float"}, "layers": [{"states": [
        {"name": "Idle", "clip": "idle", "transitions": [{"to": "Walk", "conditions": [["Speed", ">", 0.1]], "duration": 0.25}]},
        {"name": "Walk", "clip": "walk", "transitions": [{"to": "Run", "conditions": [["Speed", ">", 0.6]], "duration": 0.25},
                                                        {"to": "Idle", "conditions": [["Speed", "<", 0.1]], "duration": 0.25}]},
        {"name": "Run", "clip": "run", "transitions": [{"to": "Walk", "conditions": [["Speed", "<", 0.6]], "duration": 0.25}]}]}]})";
    return AnimatorController::FromJson("creature", nlohmann::json::parse(text), ctx, [&](std::string_view n) {
        for (const auto& c : clips) {
            if (c->name == n) return c;
        }
        return AnimationClipPtr();
    });
}

struct Herd {
    World world;
    std::vector<Animator*> animators;
    int frame = 0;

    explicit Herd(AnimatorCullingMode culling = AnimatorCullingMode::AlwaysAnimate) {
        // The camera stands before the herd looking away from it: a culling herd is never seen.
        GameObject* cam = world.CreateGameObject("Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform().setPosition({30, 2, -5});
        cam->transform().setForward({0, 0, -1});
        AnimatorControllerPtr controller = creatureController();
        const std::vector<std::string> paths = rigPaths();
        for (int i = 0; i < kCreatures; ++i) {
            GameObject* root = world.CreateGameObject("Creature");
            root->transform().setPosition({static_cast<float>(i % 20) * 3, 0, static_cast<float>(i / 20) * 3});
            for (const std::string& path : paths) {
                auto slash = path.rfind('/');
                Transform* parent = slash == std::string::npos ? &root->transform()
                                                               : root->transform().Find(path.substr(0, slash));
                world.CreateGameObject(path.substr(slash + 1), parent)->transform().setLocalPosition({0, 0, 0.3f});
            }
            root->AddComponent<Footsteps>();
            auto* anim = root->AddComponent<Animator>();
            anim->controller = controller;
            anim->cullingMode = culling;
            animators.push_back(anim);
        }
    }
    // Each creature changes pace every two seconds, staggered, so some are always blending.
    void tick() {
        ++frame;
        for (int i = 0; i < kCreatures; ++i) {
            if ((frame + i * 7) % 120 == 0) {
                static const float paces[] = {0, 0.4f, 1, 0.4f};
                animators[static_cast<std::size_t>(i)]->SetFloat("Speed", paces[((frame + i * 7) / 120) % 4]);
            }
        }
        world.Tick(kDt);
    }
};

void animatePhase(benchmark::State& state, AnimatorCullingMode culling) {
    Herd herd(culling);
    for (int i = 0; i < 240; ++i) herd.tick();  // every creature has changed pace a few times
    double animSeconds = 0, renderSeconds = 0;
    std::uint64_t allocations = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        std::uint64_t before = allocationCount();
        herd.tick();
        allocations += allocationCount() - before;
        animSeconds += herd.world.phaseSeconds()[static_cast<std::size_t>(Phase::Anim)];
        renderSeconds += herd.world.phaseSeconds()[static_cast<std::size_t>(Phase::Render)];
        ++frames;
    }
    state.counters["anim_ms"] = benchmark::Counter(animSeconds * 1000.0 / static_cast<double>(frames));
    // The render phase holds the culled animators' look before drawing (nothing else here).
    state.counters["render_ms"] = benchmark::Counter(renderSeconds * 1000.0 / static_cast<double>(frames));
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    int blending = 0, culled = 0;
    for (Animator* a : herd.animators) {
        blending += a->IsInTransition(0) ? 1 : 0;
        culled += a->poseCulled() ? 1 : 0;
    }
    state.counters["blending_now"] = blending;
    state.counters["culled_now"] = culled;
}

void BM_AnimatePhase200Creatures30Bones(benchmark::State& state) {
    animatePhase(state, AnimatorCullingMode::AlwaysAnimate);
}
BENCHMARK(BM_AnimatePhase200Creatures30Bones)->Unit(benchmark::kMicrosecond);

void BM_AnimatePhase200Creatures30BonesOffScreen(benchmark::State& state) {
    animatePhase(state, AnimatorCullingMode::CullUpdateTransforms);
}
BENCHMARK(BM_AnimatePhase200Creatures30BonesOffScreen)->Unit(benchmark::kMicrosecond);

// --- a crowd: many small rigs, about half of them seen ---

// Like a wolf: one animated "Body" bone carrying fourteen parts, walking or running.
AnimatorControllerPtr crowdController() {
    LoadContext ctx;
    ctx.file = "bench crowd controller";
    auto clip = [&](const std::string& name, float length, float bob) {
        auto c = std::make_shared<AnimationClip>();
        c->name = name;
        c->length = length;
        c->loop = true;
        BoneCurve body;
        body.path = "Body";
        for (int k = 0; k <= 4; ++k) {
            const float t = length * static_cast<float>(k) / 4;
            body.position.push_back({t, Vec3(0, (k % 2) * bob, 0)});
            body.rotation.push_back({t, Quat::Euler(k % 2 ? 6.0f : -6.0f, 0, 0)});
        }
        c->curves.push_back(std::move(body));
        return AnimationClipPtr(std::move(c));
    };
    std::vector<AnimationClipPtr> clips{clip("walk", 0.5f, 0.08f), clip("run", 0.36f, 0.16f)};
    const char* text = R"({"parameters": {"isMoving": "bool", "Speed": "float", "Attack": "trigger"}, "layers": [{"states": [
        {"name": "Walk", "clip": "walk", "transitions": [{"to": "Run", "conditions": [["Speed", ">", 0.5]], "duration": 0.15}]},
        {"name": "Run", "clip": "run", "transitions": [{"to": "Walk", "conditions": [["Speed", "<", 0.5]], "duration": 0.2}]}]}]})";
    return AnimatorController::FromJson("crowd", nlohmann::json::parse(text), ctx, [&](std::string_view n) {
        for (const auto& c : clips) {
            if (c->name == n) return c;
        }
        return AnimationClipPtr();
    });
}

void BM_AnimatePhaseCrowdOf1000OneBoneRigsHalfSeen(benchmark::State& state) {
    constexpr int kCrowd = 1000;
    World world;
    GameObject* cam = world.CreateGameObject("Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    cam->transform().setForward({0, 0, 1});
    AnimatorControllerPtr controller = crowdController();
    std::vector<Animator*> crowd;
    for (int i = 0; i < kCrowd; ++i) {
        // Every other one in front of the camera, the rest behind it.
        const float side = i % 2 ? -1.0f : 1.0f;
        GameObject* root = world.CreateGameObject("Wolf");
        root->transform().setPosition({static_cast<float>((i / 2) % 25 - 12) * 2, 0, side * (20 + static_cast<float>(i / 50) * 2)});
        GameObject* body = world.CreateGameObject("Body", &root->transform());
        for (int p = 0; p < 14; ++p) world.CreateGameObject("Part", &body->transform());
        auto* anim = root->AddComponent<Animator>();
        anim->controller = controller;
        anim->cullingMode = AnimatorCullingMode::CullUpdateTransforms;
        crowd.push_back(anim);
    }
    int frame = 0;
    auto tick = [&] {
        ++frame;
        for (int i = 0; i < kCrowd; ++i) {
            if ((frame + i * 7) % 90 == 0) crowd[static_cast<std::size_t>(i)]->SetFloat("Speed", (frame + i) % 180 < 90 ? 1.0f : 0.2f);
        }
        world.Tick(kDt);
    };
    for (int i = 0; i < 120; ++i) tick();
    double animSeconds = 0, renderSeconds = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        tick();
        animSeconds += world.phaseSeconds()[static_cast<std::size_t>(Phase::Anim)];
        renderSeconds += world.phaseSeconds()[static_cast<std::size_t>(Phase::Render)];
        ++frames;
    }
    state.counters["anim_ms"] = benchmark::Counter(animSeconds * 1000.0 / static_cast<double>(frames));
    state.counters["render_ms"] = benchmark::Counter(renderSeconds * 1000.0 / static_cast<double>(frames));
    int culled = 0;
    for (Animator* a : crowd) culled += a->poseCulled() ? 1 : 0;
    state.counters["culled_now"] = culled;
}
BENCHMARK(BM_AnimatePhaseCrowdOf1000OneBoneRigsHalfSeen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ew::bench
