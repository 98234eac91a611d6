// dragons [--quality Q] [--frames F] [--near D]: the cost of drawing 11 skinned dragons. The Valley
// is drawn as the game draws it (off-screen GL ES, 1280x720, quality Q, default 2), the player's
// character standing at its start point; 11 dragons of the game's templates (the player's and ten
// mates in the three mate colours, half of them walking, half flying, two on the level-10 body)
// stand D (default 12) to D + 26 units in front of the camera. The frames alternate in blocks
// between the Valley without the dragons and with them, in one run, so both halves see the same
// machine load. One line per run:
//   dragons count=11 draw_calls_without=… draw_calls_with=… render_median_ms_without=…
//   render_median_ms_with=… render_increase_pct=… triangles_with=… skin_triangles=small/grown
//   far_skin_triangles=…
// "render" is the render phase (scene and GUI pass) plus the present (UI, swap), wall time.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Scenario.h"
#include "app/ContentLoader.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "platform/anim/Animator.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/SkinnedMeshLibrary.h"
#include "platform/render/Terrain.h"
#include "platform/render/Window.h"
#include "platform/services/Prefs.h"

namespace ew::bench {
namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kDragons = 11;
constexpr int kBlock = 60;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int dragons(const std::vector<std::string>& args) {
    int quality = 2, measured = 1200;
    float near = 12;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--quality")
            quality = std::stoi(args[++i]);
        else if (args[i] == "--near")
            near = std::stof(args[++i]);
        else if (args[i] == "--frames")
            measured = std::max(2 * kBlock, std::stoi(args[++i]));
    }
    log::setQuiet(true);
    const auto prefs =
        std::filesystem::temp_directory_path() / ("ew-dragons-bench-" + std::to_string(::getpid()));
    Prefs::open(prefs / "prefs.json");
    Prefs::global().DeleteAll();

    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    loadGameContent(content, world);
    Screen::setSize(1280, 720);
    WindowSettings ws;
    ws.offscreen = true;
    Window& window = world.service<Window>();
    if (!window.open(ws)) {
        std::fprintf(stderr, "dragons: cannot open an off-screen GL ES 3.0 context\n");
        return 1;
    }
    Renderer& renderer = world.service<Renderer>();
    renderer.attach(&window);
    world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
    world.setSceneBuilder([&](World& w, int index) { content.buildScene(w, index); });
    Random::InitState(1);
    world.LoadSceneNow(ProjectSettings::current().sceneIndex("Valley"));
    QualitySettings::SetQualityLevel(quality);
    auto tick = [&] {
        world.Tick(kFrame);
        renderer.present();
    };
    tick();
    Player* player = BasicPlayerController::pl.get();
    if (player) {
        player->HP = 1e6f;
        if (auto* body = player->GetComponent<Rigidbody>()) body->isKinematic = true;
    }
    for (int i = 0; i < 120; ++i) tick();  // the camera settles behind the player

    Camera* cam = Camera::main();
    if (!cam) {
        std::fprintf(stderr, "dragons: the Valley has no main camera\n");
        return 1;
    }
    const Vec3 eye = cam->transform().position();
    Vec3 ahead = cam->transform().forward();
    ahead.y = 0;
    ahead = ahead.normalized();
    const Vec3 side = Vec3::Cross(Vec3::up(), ahead).normalized();
    Terrain* ground = Terrain::activeTerrain();
    const char* kinds[] = {"EmberDragon", "JadeDragon", "SapphireDragon", "IvoryDragon"};
    std::vector<GameObject*> all;
    for (int i = 0; i < kDragons; ++i) {
        const float along = near + 2.6f * static_cast<float>(i);
        const float across = static_cast<float>((i % 3) - 1) * (4 + 0.4f * static_cast<float>(i));
        Vec3 at = eye + ahead * along + side * across;
        at.y = ground ? ground->transform().position().y + ground->SampleHeight(at) : 0;
        const bool flying = i % 2 == 1;
        if (flying) at.y += 4;
        GameObject* t = world.findTemplate(kinds[i == 0 ? 0 : 1 + (i - 1) % 3]);
        GameObject* d =
            world.Instantiate(*t, at, Quat::LookRotation(side * (i % 2 ? 1.0f : -1.0f)));
        if (auto* body = d->GetComponent<Rigidbody>()) body->isKinematic = true;
        if (i == 3 || i == 8) {
            if (Transform* rend = d->transform().Find("rend")) rend->gameObject().SetActive(true);
        }
        all.push_back(d);
    }
    tick();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (auto* anim = all[i]->GetComponent<Animator>()) {
            anim->SetBool("Flying", i % 2 == 1);
            anim->SetBool("isMoving", i % 2 == 0);
            anim->SetFloat("Speed", i % 4 == 0 ? 0.3f : 1.0f);
        }
    }
    for (int i = 0; i < 120; ++i) tick();

    std::vector<double> without, with;
    int callsWithout = 0, callsWith = 0;
    std::int64_t trianglesWith = 0;
    for (int block = 0; block * kBlock < measured; ++block) {
        const bool shown = block % 2 == 1;
        for (GameObject* d : all) d->SetActive(shown);
        tick();  // the change settles before a frame is timed
        for (int i = 0; i < kBlock; ++i) {
            world.Tick(kFrame);
            const double render = world.phaseSeconds()[static_cast<std::size_t>(Phase::Render)];
            const auto t1 = std::chrono::steady_clock::now();
            renderer.present();
            const double present =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
            (shown ? with : without).push_back((render + present) * 1000);
            (shown ? callsWith : callsWithout) = renderer.lastFrame().drawCalls;
            if (shown) trianglesWith = renderer.lastFrame().triangles;
        }
    }
    const double a = median(without), b = median(with);
    auto small = SkinnedMeshLibrary::Find("dragon.ember.small");
    auto grown = SkinnedMeshLibrary::Find("dragon.ember.grown");
    auto far = SkinnedMeshLibrary::Find("dragon.ember.small.far");
    std::printf(
        "dragons count=%d draw_calls_without=%d draw_calls_with=%d render_median_ms_without=%.3f "
        "render_median_ms_with=%.3f render_increase_pct=%.1f triangles_with=%lld "
        "skin_triangles=%d/%d "
        "far_skin_triangles=%d quality=%d frames=%d\n",
        kDragons, callsWithout, callsWith, a, b, a > 0 ? (b - a) / a * 100 : 0.0,
        static_cast<long long>(trianglesWith), small ? small->triangleCount() : 0,
        grown ? grown->triangleCount() : 0, far ? far->triangleCount() : 0, quality, measured);
    std::filesystem::remove_all(prefs);
    return 0;
}

const bool registered =
    registerScenario("dragons", "[--quality Q] [--frames F] [--near D]", dragons);

}  // namespace
}  // namespace ew::bench
