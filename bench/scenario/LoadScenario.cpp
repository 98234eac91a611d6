// load N: a scene file of N top-level objects — a mesh, a canvas, a sound, a
// collider on a moving body in contact with its neighbours — built by the
// game's content loader, created, stepped once, then replaced by an empty
// scene. Loading and unloading should both grow linearly with N.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "Scenario.h"
#include "app/ContentLoader.h"
#include "platform/core/Content.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"

namespace ew::bench {
namespace {

std::filesystem::path writeScene(int count) {
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        // Rows one unit apart: every body touches its neighbours.
        const double x = i % 500, z = i / 500;
        objects.push_back({{"name", "crate " + std::to_string(i)},
                           {"position", {x, 0.5, z}},
                           {"components",
                            {{{"type", "MeshRenderer"}, {"shape", "Box"}},
                             {{"type", "Canvas"}},
                             {{"type", "AudioSource"}},
                             {{"type", "Rigidbody"}, {"useGravity", false}},
                             {{"type", "BoxCollider"}}}}});
    }
    auto file = std::filesystem::temp_directory_path() /
                ("emberwing-load-" + std::to_string(getpid()) + "-" + std::to_string(count) + ".json");
    std::ofstream(file) << nlohmann::json{{"objects", objects}}.dump();
    return file;
}

double since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

int load(const std::vector<std::string>& args) {
    const int count = args.empty() ? 100000 : std::stoi(args[0]);
    const std::filesystem::path file = writeScene(count);
    World world;
    Content content{EW_SOURCE_CONTENT_DIR};
    loadGameContent(content, world);
    world.setSceneBuilder([&](World& w, int index) {
        if (index == 0) content.buildSceneFile(w, file);
    });
    auto t0 = std::chrono::steady_clock::now();
    world.LoadSceneNow(0);
    const double loadSeconds = since(t0);
    const std::size_t loaded = world.objects().size();
    t0 = std::chrono::steady_clock::now();
    world.Tick(1.0f / 60);
    const double frameSeconds = since(t0);
    t0 = std::chrono::steady_clock::now();
    world.LoadSceneNow(1);  // nothing: the scene is only unloaded
    const double unloadSeconds = since(t0);
    std::filesystem::remove(file);
    std::printf("load N=%d objects=%zu load_s=%.3f first_frame_s=%.3f unload_s=%.3f left=%zu\n", count,
                loaded, loadSeconds, frameSeconds, unloadSeconds, world.objects().size());
    return 0;
}

const bool registered = registerScenario("load", "[N=100000]", load);

}  // namespace
}  // namespace ew::bench
