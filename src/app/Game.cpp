#include "app/Game.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/FrameStats.h"
#include "platform/core/Content.h"
#include "platform/core/ContentError.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/services/Prefs.h"

namespace ew {
namespace {

namespace fs = std::filesystem;

fs::path executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

/// The content folder: the one asked for, else one installed beside the binary,
/// else the source tree's (a developer's build).
fs::path findContent(const Options& o) {
    if (!o.content.empty()) return o.content;
    const fs::path exe = executableDir();
    for (const fs::path& p : {exe / "content", exe / "../share/emberwing/content", exe / "../../content"}) {
        if (fs::exists(p / "project.json")) return fs::weakly_canonical(p);
    }
    return EW_SOURCE_CONTENT_DIR;
}

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

struct Run {
    const Options& options;
    fs::path contentDir;
    Content content;
    World world;
    std::uint64_t seed = 1;

    explicit Run(const Options& o) : options(o), contentDir(findContent(o)), content(contentDir) {}

    /// Scene by name, build index or file. Returns the build index, or -1 for a file.
    int resolveScene(const std::string& scene) {
        const auto& settings = ProjectSettings::current();
        if (scene.empty()) return 0;
        if (std::all_of(scene.begin(), scene.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int index = std::stoi(scene);
            if (index >= static_cast<int>(settings.scenes.size())) {
                throw ContentError("project.json", "/scenes",
                                   "no scene with build index " + scene + " (the build list has " +
                                       std::to_string(settings.scenes.size()) + ")");
            }
            return index;
        }
        int byName = settings.sceneIndex(scene);
        if (byName >= 0) return byName;
        if (fs::exists(scene)) return -1;
        throw ContentError(scene, "", "no scene of that name in the build list and no such file");
    }

    nlohmann::json report(const FrameStats& stats) const {
        const auto& settings = ProjectSettings::current();
        int index = world.sceneIndex();
        std::string name = index >= 0 && index < static_cast<int>(settings.scenes.size())
                               ? settings.scenes[static_cast<std::size_t>(index)].name
                               : options.scene;
        return {
            {"scene", {{"index", index}, {"name", name}}},
            {"frames", world.clock().frameCount},
            {"gameTime", world.clock().time},
            {"seed", seed},
            {"objects", world.objects().size()},
            {"log", {{"info", log::count(LogLevel::Info)},
                     {"warnings", log::count(LogLevel::Warning)},
                     {"errors", log::count(LogLevel::Error)}}},
            {"frameMs", stats.toJson()},
            {"memory", {{"peakRssMb", peakRssMb()}}},
        };
    }

    int play() {
        content.loadProject();
        content.loadTemplates(world);
        content.validateScenes(world);
        world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;

        seed = options.seed.value_or(1);
        Random::InitState(seed);
        Prefs::open(options.prefs.empty() ? Prefs::defaultPath() : fs::path(options.prefs));

        world.setSceneBuilder([this](World& w, int index) { content.buildScene(w, index); });
        int index = resolveScene(options.scene);
        if (index >= 0) {
            world.LoadSceneNow(index);
        } else {
            content.buildSceneFile(world, options.scene);
            world.sceneLoaded(-1);
        }

        const float dt = options.fixedDt.value_or(1.0f / 60.0f);
        std::size_t expected = options.frames ? static_cast<std::size_t>(*options.frames) : 0;
        if (!expected && options.seconds) expected = static_cast<std::size_t>(*options.seconds / dt) + 1;
        FrameStats stats(expected);
        while (!world.quitRequested()) {
            if (options.frames && world.clock().frameCount >= *options.frames) break;
            if (options.seconds && world.clock().time >= *options.seconds - 1e-9) break;
            world.Tick(dt);
            stats.record(world);
        }
        world.ApplicationQuit();
        Prefs::global().Save();

        if (!options.report.empty()) {
            std::ofstream out(options.report);
            out << report(stats).dump(2) << "\n";
            if (!out) {
                log::error("cannot write the report to " + options.report);
                return 1;
            }
        }
        return 0;
    }
};

}  // namespace

int runGame(const Options& options) {
    try {
        Run run(options);
        return run.play();
    } catch (const ContentError& e) {
        std::fprintf(stderr, "emberwing: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "emberwing: internal error: %s\n", e.what());
        return 1;
    }
}

}  // namespace ew
