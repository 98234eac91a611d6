// valley [N] [--mates M] [--render [--quality Q]] [--frames F] [--trace-allocs]: the Valley scene headless, the
// player's character standing at its start point with M mates following it, as a player who has
// won them plays (default 2, the most the mating button offers; 0 to 3). Without N the scene's
// own regions make the population;
// with N a region of N wolves is added around the start point, all of them within the distance at
// which regions keep their monsters on. The player's character stands still and cannot die or be
// pushed away, so the crowd stays on it; its health and experience change every frame, so the
// HUD's texts do too. With --render the frames are drawn as the game draws them (an off-screen
// GL ES context at 1280x720, quality Q, default 2: the scene, then the UI, then the swap);
// --frames sets the number of measured frames (default 1800). The mates are the Valley's own
// dragons, remembered in the store as won, so they join on their first frame as in a later game;
// they run to the player's side and fight whatever strikes it. One line per run:
//   valley mates=… mates_following=… mates_fighting=… mates_farthest=… monsters=… active=…
//   chasing=… striking=… logic_median_ms=… logic_p99_ms=… anim_median_ms=… frame_median_ms=…
//   frame_p99_ms=… cpu_median_ms=… allocs_per_frame=… hud_allocs_per_frame=…
//   quiet_allocs_per_frame=… step_allocs=… startup_ms=… peak_rss_mb=…
//   [rendered quality=… frames=… draw_calls=… triangles=… library_allocs_per_frame=…
//    libraries=name:count,…]
// "logic" is the game's own steps plus physics (first frames, fixed steps with the physics step,
// per-frame steps, timed sequences, after-update steps, destructions); "frame" is the whole Tick
// (and the present, when rendering) in wall time, "cpu" the same in the thread's CPU time (which
// a busy machine does not stretch). allocs_per_frame counts the heap allocations of our code in a
// measured frame (see bench/AllocationCounter.h); hud_allocs_per_frame the same with the strike
// sounds off (their pooled sound objects allocate only while the pool grows; the mates' skills
// still make and destroy their effects) and the HUD's texts still changing: the steady frame,
// which should allocate nothing but for game events (a killed monster's respawn); quiet_allocs_per_frame with the HUD hidden too;
// step_allocs the allocations of 100 direct calls of every monster's per-frame and physics steps.
// startup_ms runs from before the content is read to the end of the first frame with the
// player's character in it (shown on screen when rendering: the window, the shaders and the
// first present included); peak_rss_mb is the process's peak resident memory at the end.
// mates_following counts the mates within kFollowCheck of the player after the measured frames,
// mates_fighting those with an enemy, mates_farthest the distance of the farthest; the mates'
// cost is the difference to a run with --mates 0.
// The UI's own CPU cost, from the steady part of the run (the strikes silent and harmless, the
// HUD's texts no longer changing): ui_median_ms is the median frame's sum of the UI service's
// steps (ui_layout: laying the canvases out and routing the pointers in the events phase;
// ui_draw: building the draw list, texts included, in the render phase), the GUI pass (ui_gui)
// and the HUD's components' own steps (ui_steps: the character panel, the radar and the rest
// under the canvas, called once more directly after each frame); ui_allocs_per_frame counts the
// heap allocations of those same steps. The GL upload of the draw list is in the present.
// When rendering, library_allocs_per_frame counts the mallocs of the shared libraries (the GL
// driver above all), which are not ours, per library; what the driver's LLVM asks of the
// standard library is put down to the driver too (attributeThroughStandardLibrary).
// --trace-allocs writes the stack of every allocation of ours in the steady frames (those of
// hud_allocs_per_frame and quiet_allocs_per_frame) to stderr (traceOurAllocations).

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "Scenario.h"
#include "app/ContentLoader.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/MateController.h"
#include "creatures/MobController.h"
#include "creatures/RegionController.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Subsystem.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/services/Prefs.h"

namespace ew::bench {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWarmUp = 300;     // 5 s: the crowd gathers
constexpr int kMeasured = 1800;  // 30 s, unless --frames says otherwise
// The Valley's mate dragons, in the order a player wins them (by the level each asks for).
constexpr const char* kMateNames[] = {"JadeMate", "SapphireMate", "IvoryMate"};
constexpr int kGameMates = 2;  // offers stop at two mates
// A mate this close to the player is at its side or fighting next to it.
constexpr float kFollowCheck = 25;

double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(p * static_cast<double>(v.size()));
    const std::size_t i = std::min(v.size() - 1, rank);
    return v[i];
}

// Stopwatches round the UI service's steps (priority 50): one service just before it starts
// them, one just after it stops them; two more mark the start and end of the subsystems' render
// step, so that the GUI pass after them is the rest of the render phase.
struct UiWatch {
    using clock = std::chrono::steady_clock;
    clock::time_point started, renderStarted, subsystemsRendered;
    double layout = 0, draw = 0;  // seconds, this frame
    std::uint64_t allocStarted = 0, allocs = 0;
    void start() {
        allocStarted = allocationCount();
        started = clock::now();
    }
    double stop() {
        const double s = std::chrono::duration<double>(clock::now() - started).count();
        allocs += allocationCount() - allocStarted;
        return s;
    }
};
UiWatch uiWatch;

class UiWatchBefore : public Subsystem {
  public:
    explicit UiWatchBefore(World&) {}
    int priority() const override { return 49; }
    void beginFrame() override { uiWatch.start(); }
    void render() override { uiWatch.start(); }
};
class UiWatchAfter : public Subsystem {
  public:
    explicit UiWatchAfter(World&) {}
    int priority() const override { return 51; }
    void beginFrame() override { uiWatch.layout += uiWatch.stop(); }
    void render() override { uiWatch.draw += uiWatch.stop(); }
};
class RenderWatchFirst : public Subsystem {
  public:
    explicit RenderWatchFirst(World&) {}
    int priority() const override { return -100000; }
    void render() override { uiWatch.renderStarted = UiWatch::clock::now(); }
};
class RenderWatchLast : public Subsystem {
  public:
    explicit RenderWatchLast(World&) {}
    int priority() const override { return 100000; }
    void render() override { uiWatch.subsystemsRendered = UiWatch::clock::now(); }
};

std::vector<MobController*> monsters(World& world) {
    std::vector<MobController*> out;
    world.FindObjectsOfType<MobController>(out);
    return out;
}

int valley(const std::vector<std::string>& args) {
    int extra = 0, measured = kMeasured, quality = 2, mates = kGameMates;
    bool render = false, traceAllocs = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mates" && i + 1 < args.size()) {
            mates = std::clamp(std::stoi(args[++i]), 0, static_cast<int>(std::size(kMateNames)));
        } else if (args[i] == "--render") {
            render = true;
        } else if (args[i] == "--trace-allocs") {
            traceAllocs = true;
        } else if (args[i] == "--frames" && i + 1 < args.size()) {
            measured = std::max(1, std::stoi(args[++i]));
        } else if (args[i] == "--quality" && i + 1 < args.size()) {
            quality = std::stoi(args[++i]);
        } else {
            extra = std::stoi(args[i]);
        }
    }
    log::setQuiet(true);
    const auto prefs =
        std::filesystem::temp_directory_path() / ("ew-valley-bench-" + std::to_string(::getpid()));
    Prefs::open(prefs / "prefs.json");
    Prefs::global().DeleteAll();
    // Won in an earlier game: each rejoins the player on its first frame.
    for (int m = 0; m < mates; ++m) Prefs::global().SetInt(std::string("mate") + kMateNames[m], 1);

    const auto started = std::chrono::steady_clock::now();
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    loadGameContent(content, world);
    Renderer* renderer = nullptr;
    if (render) {
        // The game's own path: an off-screen GL ES context, the renderer attached, the frame
        // presented (UI drawn, buffers swapped) after every Tick.
        Screen::setSize(1280, 720);
        QualitySettings::SetQualityLevel(quality);
        WindowSettings ws;
        ws.offscreen = true;
        Window& window = world.service<Window>();
        if (!window.open(ws)) {
            std::fprintf(stderr, "valley: cannot open an off-screen GL ES 3.0 context\n");
            return 1;
        }
        renderer = &world.service<Renderer>();
        renderer->attach(&window);
        attributeThroughStandardLibrary(true);
    }
    auto tick = [&] {
        world.Tick(kFrame);
        if (renderer) renderer->present();
    };
    world.service<UiWatchBefore>();
    world.service<UiWatchAfter>();
    world.service<RenderWatchFirst>();
    world.service<RenderWatchLast>();
    world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
    world.setSceneBuilder([&](World& w, int index) { content.buildScene(w, index); });
    Random::InitState(1);
    world.LoadSceneNow(ProjectSettings::current().sceneIndex("Valley"));
    if (render) QualitySettings::SetQualityLevel(quality);  // over the stored preference
    tick();  // the player's character is made and the regions fill
    const double startupMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    // The player must outlive the crowd for the whole run, or the monsters stop chasing it, and
    // stand its ground: a thousand wolves would otherwise shove it out of their region's range.
    Player* player = BasicPlayerController::pl.get();
    if (player) {
        player->HP = 1e6f;
        if (auto* body = player->GetComponent<Rigidbody>()) body->isKinematic = true;
    }
    // The HUD's texts change every frame: health and experience count down and up.
    int frameNo = 0;
    auto changeHud = [&] {
        ++frameNo;
        if (!player) return;
        player->HP = 1e6f - static_cast<float>(frameNo % 100000);
        player->experience = frameNo % 140;
    };

    if (extra > 0) {
        GameObject* start = world.Find("startpos");
        GameObject* pack = world.CreateGameObject("Bench Pack");
        pack->SetActive(false);
        pack->transform().setPosition(start->transform().position() + Vec3(0, 30, 0));
        auto* region = pack->AddComponent<RegionController>();
        region->range = 150;  // on while the player is within 200 units: always
        region->mobcount = extra;
        region->templates = {world.findTemplate("Wolf")};
        pack->SetActive(true);
    }
    for (int i = 0; i < kWarmUp; ++i) {
        changeHud();
        tick();
    }

    auto measure = [&](std::vector<double>* logic, std::vector<double>* anim,
                       std::vector<double>* frame, std::vector<double>* cpu) {
        const std::uint64_t before = allocationCount();
        for (int i = 0; i < measured; ++i) {
            changeHud();
            const double c0 = threadCpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            tick();
            const auto t1 = std::chrono::steady_clock::now();
            const double c1 = threadCpuSeconds();
            const double total = std::chrono::duration<double>(t1 - t0).count();
            const auto& ph = world.phaseSeconds();
            auto at = [&](Phase p) { return ph[static_cast<std::size_t>(p)]; };
            if (logic) {
                logic->push_back((at(Phase::Start) + at(Phase::Fixed) + at(Phase::Update) +
                                  at(Phase::Routines) + at(Phase::Late) + at(Phase::Flush)) *
                                 1000);
                anim->push_back(at(Phase::Anim) * 1000);
                frame->push_back(total * 1000);
                cpu->push_back((c1 - c0) * 1000);
            }
        }
        return static_cast<double>(allocationCount() - before) / measured;
    };

    std::vector<double> logic, anim, frame, cpu;
    for (auto* v : {&logic, &anim, &frame, &cpu}) v->reserve(static_cast<std::size_t>(measured));
    const std::uint64_t libraryBefore = libraryAllocationCount();
    const auto librariesBefore = libraryAllocations();
    const double allocsPerFrame = measure(&logic, &anim, &frame, &cpu);
    // The last measured frame as the player sees it (the HUD drawn).
    const RenderStats drawn = renderer ? renderer->lastFrame() : RenderStats{};
    const double libraryAllocsPerFrame =
        static_cast<double>(libraryAllocationCount() - libraryBefore) / measured;
    std::string byLibrary;  // where the libraries' allocations of the measured frames come from
    for (const auto& [name, count] : libraryAllocations()) {
        std::uint64_t was = 0;
        for (const auto& [n, c] : librariesBefore) was = n == name ? c : was;
        if (count == was) continue;
        char entry[160];
        std::snprintf(entry, sizeof entry, "%s%s:%.1f", byLibrary.empty() ? "" : ",",
                      name.c_str(), static_cast<double>(count - was) / measured);
        byLibrary += entry;
    }

    int following = 0, fighting = 0;
    float farthest = 0;
    if (player) {
        for (const Ref<Component>& ref : player->mates) {
            auto* mate = dynamic_cast<MateController*>(ref.get());
            if (!mate) continue;
            const float d =
                Vec3::Distance(mate->transform().position(), player->transform().position());
            following += d < kFollowCheck ? 1 : 0;
            farthest = std::max(farthest, d);
            fighting += mate->enemy ? 1 : 0;
        }
    }

    std::vector<MobController*> all;
    world.FindObjectsOfType<MobController>(all, true);
    std::vector<MobController*> active = monsters(world);
    int chasing = 0, striking = 0;
    for (MobController* m : active) {
        if (!m->target) continue;
        const float d =
            Vec3::Distance(m->transform().position(), m->target->transform().position());
        (d < m->range ? striking : chasing) += 1;
    }

    // The same world with the strikes silent, the HUD's texts changing; then the HUD hidden too.
    for (MobController* m : all) m->attacksound = nullptr;
    if (traceAllocs) traceOurAllocations(2);
    const double hudAllocs = measure(nullptr, nullptr, nullptr, nullptr);
    traceOurAllocations(-1);

    // The UI alone, steady: nothing strikes the player any more and its values stay put, so the
    // HUD's texts settle; the first frames let them, the rest are measured.
    for (MobController* m : all) {
        if (Player* monster = m->player.get()) monster->attack = 0;
    }
    std::vector<Component*> hud;
    if (GameObject* ui = world.Find("UI")) ui->GetComponentsInChildren<Component>(hud);
    std::vector<double> uiTotal, uiLayout, uiDraw, uiGui, uiSteps;
    for (auto* v : {&uiTotal, &uiLayout, &uiDraw, &uiGui, &uiSteps})
        v->reserve(static_cast<std::size_t>(measured));
    std::uint64_t uiAllocs = 0;
    for (int i = 0; i < kWarmUp + measured; ++i) {
        if (player) {
            player->HP = 1e6f;
            player->MP = static_cast<float>(player->maxmp);
            player->experience = 70;
        }
        uiWatch.layout = uiWatch.draw = 0;
        uiWatch.allocs = 0;
        tick();
        const double renderPhase =
            world.phaseSeconds()[static_cast<std::size_t>(Phase::Render)];
        const double gui = std::max(
            0.0, renderPhase - std::chrono::duration<double>(uiWatch.subsystemsRendered -
                                                             uiWatch.renderStarted)
                                   .count());
        // The HUD's components' steps once more, directly: what they cost in the frame.
        const std::uint64_t stepsBefore = allocationCount();
        const auto s0 = std::chrono::steady_clock::now();
        for (Component* c : hud) {
            if (!c->isActiveAndEnabled()) continue;
            c->Update();
            c->LateUpdate();
        }
        const double steps =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - s0).count();
        const std::uint64_t stepAllocsNow = allocationCount() - stepsBefore;
        if (i < kWarmUp) continue;
        uiAllocs += uiWatch.allocs + stepAllocsNow;
        uiLayout.push_back(uiWatch.layout * 1000);
        uiDraw.push_back(uiWatch.draw * 1000);
        uiGui.push_back(gui * 1000);
        uiSteps.push_back(steps * 1000);
        uiTotal.push_back((uiWatch.layout + uiWatch.draw + gui + steps) * 1000);
    }
    const double uiAllocsPerFrame = static_cast<double>(uiAllocs) / measured;

    if (GameObject* ui = world.Find("UI")) ui->SetActive(false);
    if (traceAllocs) traceOurAllocations(2);
    const double quietAllocs = measure(nullptr, nullptr, nullptr, nullptr);
    traceOurAllocations(-1);

    // The monsters' own steps, called directly.
    active = monsters(world);
    const std::uint64_t before = allocationCount();
    for (int i = 0; i < 100; ++i) {
        for (MobController* m : active) {
            m->FixedUpdate();
            m->Update();
        }
    }
    const std::uint64_t stepAllocs = allocationCount() - before;

    std::printf("valley mates=%d mates_following=%d mates_fighting=%d mates_farthest=%.1f ", mates,
                following, fighting, farthest);
    std::printf(
        "monsters=%zu active=%zu chasing=%d striking=%d logic_median_ms=%.3f "
        "logic_p99_ms=%.3f anim_median_ms=%.3f frame_median_ms=%.3f frame_p99_ms=%.3f "
        "cpu_median_ms=%.3f allocs_per_frame=%.2f hud_allocs_per_frame=%.2f "
        "quiet_allocs_per_frame=%.2f step_allocs=%llu",
        all.size(), active.size(), chasing, striking, percentile(logic, 0.5),
        percentile(logic, 0.99), percentile(anim, 0.5), percentile(frame, 0.5),
        percentile(frame, 0.99), percentile(cpu, 0.5), allocsPerFrame, hudAllocs, quietAllocs,
        static_cast<unsigned long long>(stepAllocs));
    std::printf(" ui_median_ms=%.3f ui_p99_ms=%.3f ui_layout_median_ms=%.3f ui_draw_median_ms=%.3f "
                "ui_gui_median_ms=%.3f ui_steps_median_ms=%.3f ui_allocs_per_frame=%.2f",
                percentile(uiTotal, 0.5), percentile(uiTotal, 0.99), percentile(uiLayout, 0.5),
                percentile(uiDraw, 0.5), percentile(uiGui, 0.5), percentile(uiSteps, 0.5),
                uiAllocsPerFrame);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(" startup_ms=%.1f peak_rss_mb=%.1f", startupMs,
                static_cast<double>(usage.ru_maxrss) / 1024.0);
    if (render) {
        std::printf(" rendered quality=%d frames=%d draw_calls=%d triangles=%lld "
                    "library_allocs_per_frame=%.2f libraries=%s",
                    quality, measured, drawn.drawCalls, static_cast<long long>(drawn.triangles),
                    libraryAllocsPerFrame,
                    byLibrary.empty() ? "none" : byLibrary.c_str());
    }
    std::printf("\n");
    std::filesystem::remove_all(prefs);
    return 0;
}

const bool registered = registerScenario(
    "valley", "[N extra wolves around the start] [--mates M] [--render [--quality Q]] [--frames F] "
    "[--trace-allocs]",
    valley);

}  // namespace
}  // namespace ew::bench
