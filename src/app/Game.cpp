#include "app/Game.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "app/ContentLoader.h"
#include "app/FramePacer.h"
#include "app/FrameStats.h"
#include "app/Script.h"
#include "app/Autoplay.h"
#include "app/ScriptPlayer.h"
#include "assets/AssetManager.h"
#include "camera/NewCamera.h"
#include "combat/DebugHitKey.h"
#include "input/CrossInput.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/PointerInput.h"
#include "platform/services/Advertising.h"
#include "ui/GameGUI.h"
#include "combat/Player.h"
#include "creatures/BasicPlayerController.h"
#include "creatures/MateController.h"
#include "creatures/PlayerController.h"
#include "dragon/DragonCont.h"
#include "flow/GameManager.h"
#include "flow/PlayerSettings.h"
#include "input/CrossInput.h"
#include "platform/core/GameObject.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Content.h"
#include "platform/core/ContentError.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/services/Analytics.h"
#include "platform/services/Prefs.h"
#include "platform/services/StoreLink.h"
#include "platform/services/SystemLanguage.h"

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
    for (const fs::path& p :
         {exe / "content", exe / "../share/emberwing/content", exe / "../../content"}) {
        if (fs::exists(p / "project.json")) return fs::weakly_canonical(p);
    }
    return EW_SOURCE_CONTENT_DIR;
}

/// What one game leaves in the process's registries, put back as a new process has it, so
/// that a second game in the same process (the tests, the bench) plays like the first: the
/// fixed input axes (held by design across scene loads, not across games), keys and touches
/// still down, the named templates and sounds (first registration wins, and a finished
/// game's templates are gone), the advert state, the listener's pause and volume, the time
/// scale, the kill count and the log's counts.
void resetProcessState(const Options& options) {
    log::resetCounts();
    Player::kills = 0;
    CrossInput::Clear();
    CrossInput::axisn.fill(0);
    HardwareInput::Reset();
    PointerInput::clear();
    GameGUI::Clear();
    AssetManager::dic.clear();
    AssetManager::mats.clear();
    AssetManager::clips.clear();
    Advertising::Reset();
    Time::setTimeScale(1);
    AudioListener::setPause(false);
    AudioListener::setVolume(options.mute ? 0.0f : 1.0f);
    for (AudioChannel c : {AudioChannel::Effects, AudioChannel::Music}) AudioListener::setChannelVolume(c, 1);
    Device::setLanguageOverride(std::nullopt);
}

/// A muted game leaves the listener silent for whatever runs next in the process.
struct ListenerRestore {
    ~ListenerRestore() {
        AudioListener::setPause(false);
        AudioListener::setVolume(1);
    }
};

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
    std::optional<Autoplay> bot;

    /// How each mate kept up with the player while both were in the air.
    struct Aloft {
        double seconds = 0;   // game time both flew
        double farthest = 0;  // the most it fell behind meanwhile
    };
    std::map<std::string, Aloft> aloft;

    explicit Run(const Options& o) : options(o), contentDir(findContent(o)), content(contentDir) {}

    fs::path sceneFile;  // the scene file to start in, when --scene names a file

    /// Scene by name, build index or file. Returns the build index, or -1 for a file
    /// (then in `sceneFile`). Throws ContentError naming --scene.
    int resolveScene(const std::string& scene) {
        const auto& settings = ProjectSettings::current();
        if (scene.empty()) return 0;
        const std::string option = "--scene " + scene;
        if (std::all_of(scene.begin(), scene.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int index = -1;
            const auto [end, ec] =
                std::from_chars(scene.data(), scene.data() + scene.size(), index);
            if (ec != std::errc() || end != scene.data() + scene.size() ||
                index >= static_cast<int>(settings.scenes.size())) {
                throw ContentError(option, "",
                                   "no scene with that build index (the build list has " +
                                       std::to_string(settings.scenes.size()) + ")");
            }
            return index;
        }
        int byName = settings.sceneIndex(scene);
        if (byName >= 0) return byName;
        // A file, as given or inside the content folder.
        std::error_code ec;
        for (const fs::path& p : {fs::path(scene), contentDir / scene}) {
            if (fs::is_regular_file(p, ec)) {
                sceneFile = p;
                return -1;
            }
            if (fs::is_directory(p, ec))
                throw ContentError(option, "", "is a folder, not a scene file");
        }
        throw ContentError(option, "", "no scene of that name in the build list and no such file");
    }

    nlohmann::json report(const FrameStats& stats) const {
        const auto& settings = ProjectSettings::current();
        int index = world.sceneIndex();
        std::string name = index >= 0 && index < static_cast<int>(settings.scenes.size())
                               ? settings.scenes[static_cast<std::size_t>(index)].name
                               : options.scene;
        nlohmann::json out = {
            {"scene", {{"index", index}, {"name", name}}},
            {"frames", world.clock().frameCount},
            {"gameTime", world.clock().time},
            {"seed", seed},
            {"objects", world.objects().size()},
            {"log",
             {{"info", log::count(LogLevel::Info)},
              {"warnings", log::count(LogLevel::Warning)},
              {"errors", log::count(LogLevel::Error)}}},
            {"screens", activeScreens()},
            {"monsters", monstersReport()},
            {"frameMs", stats.toJson()},
            {"render", renderReport(stats)},
            {"memory", {{"peakRssMb", peakRssMb()}}},
            {"transforms", transformsReport()},
            {"camera", cameraReport()},
            {"paused", Time::timeScale() == 0},
        };
        addPlayer(out);
        if (out.contains("player")) out["mates"] = matesReport();
        if (bot) {
            const Autoplay::Stats& b = bot->stats();
            out["autoplay"] = {{"taps", b.taps},           {"casts", b.casts},
                               {"flees", b.flees},         {"pointsSpent", b.pointsSpent},
                               {"takeOffs", b.takeOffs},   {"scenesLoaded", b.scenesLoaded},
                               {"retries", b.retries},     {"matesAccepted", b.matesAccepted}};
        }
        return out;
    }

    /// Living monsters (mob and walker controllers, also those a far region has
    /// switched off; not mates or mate candidates) and the human player's kills.
    nlohmann::json monstersReport() const {
        int alive = 0;
        for (const auto& o : world.objects()) {
            if (o->destroying()) continue;
            auto* c = o->GetComponent<PlayerController>();
            if (!c || dynamic_cast<BasicPlayerController*>(c) || dynamic_cast<MateController*>(c)) {
                continue;
            }
            const Player* p = o->GetComponent<Player>();
            if (p && !p->Dead) ++alive;
        }
        return {{"alive", alive}, {"kills", Player::kills}};
    }

    /// Whether anything has gone where no object can be: a position that is not a number, or
    /// the farthest any object stands from the origin (a runaway shows as a huge figure).
    nlohmann::json transformsReport() const {
        int nonFinite = 0;
        double farthest = 0;
        std::string where;
        for (const auto& o : world.objects()) {
            if (o->destroying()) continue;
            const Vec3 p = o->transform().position();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                ++nonFinite;
                continue;
            }
            if (p.magnitude() > farthest) {
                farthest = p.magnitude();
                where = o->name;
            }
        }
        return {{"nonFinite", nonFinite}, {"farthest", farthest}, {"farthestObject", where}};
    }

    static bool flies(const Player* p) {
        const auto* dragon = dynamic_cast<const DragonCont*>(p);
        return dragon && dragon->flying;
    }

    /// After each frame: how far each mate is from the player while both fly.
    void watchMates() {
        const Player* leader = BasicPlayerController::pl.get();
        if (!leader || !flies(leader)) return;
        const Vec3 at = leader->transform().position();
        for (const Ref<Component>& link : leader->mates) {
            const auto* mate = dynamic_cast<const MateController*>(link.get());
            const Player* own = mate ? mate->ownCharacter() : nullptr;
            if (!own || !flies(own)) continue;
            Aloft& a = aloft[mate->gameObject().name];
            a.seconds += world.clock().deltaTime;
            const double gap = (own->transform().position() - at).magnitude();
            a.farthest = std::max(a.farthest, gap);
        }
    }

    /// The player's mates: where each is, whether it flies, and how it kept up in the air.
    nlohmann::json matesReport() const {
        nlohmann::json out = nlohmann::json::array();
        const Player* leader = BasicPlayerController::pl.get();
        if (!leader) return out;
        for (const Ref<Component>& link : leader->mates) {
            const auto* mate = dynamic_cast<const MateController*>(link.get());
            const Player* own = mate ? mate->ownCharacter() : nullptr;
            if (!own) continue;
            const std::string& name = mate->gameObject().name;
            const auto seen = aloft.find(name);
            const Aloft a = seen == aloft.end() ? Aloft{} : seen->second;
            const Vec3 gap = own->transform().position() - leader->transform().position();
            const Vec3 at = own->transform().position();
            out.push_back({{"name", name},
                           {"level", own->level},
                           {"position", {at.x, at.y, at.z}},
                           {"flying", flies(own)},
                           {"distance", gap.magnitude()},
                           {"secondsAloft", a.seconds},
                           {"farthestAloft", a.farthest}});
        }
        return out;
    }

    /// The follow camera's mode, when the scene has one.
    static nlohmann::json cameraReport() {
        const NewCamera* cam = NewCamera::instance.get();
        if (!cam) return nullptr;
        const auto index = static_cast<std::size_t>(cam->currentType());
        return {{"type", std::string(EnumNames<CameraType>::names[index])}};
    }

    /// The human player's character, when there is one.
    static void addPlayer(nlohmann::json& out) {
        const Player* p = BasicPlayerController::pl.get();
        if (!p) return;
        const Vec3 pos = p->transform().position();
        const auto* dragon = dynamic_cast<const DragonCont*>(p);
        const bool flying = dragon && dragon->flying;
        out["player"] = {{"level", p->level},      {"experience", p->experience}, {"HP", p->HP},
                         {"MP", p->MP},            {"maxhp", p->maxhp},           {"maxmp", p->maxmp},
                         {"position", {pos.x, pos.y, pos.z}},
                         {"heading", p->transform().eulerAngles().y},
                         {"flying", flying}, {"dead", p->Dead},
                         {"mates", p->mates.size()}};
    }

    /// Keys of the registered screens that are showing, in key order.
    static nlohmann::json activeScreens() {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& [key, screen] : NavigationManager::screens()) {
            if (screen && screen->gameObject().activeInHierarchy()) out.push_back(key);
        }
        return out;
    }

    nlohmann::json renderReport(const FrameStats& stats) const {
        const Renderer* r = world.findService<Renderer>();
        nlohmann::json out = {{"drawCalls", 0}, {"triangles", 0}, {"framesDrawn", 0}};
        if (!r || r->framesDrawn() == 0) return out;
        out["drawCalls"] = r->lastFrame().drawCalls;
        out["triangles"] = r->lastFrame().triangles;
        out["framesDrawn"] = r->framesDrawn();
        out["quality"] = QualitySettings::GetQualityLevel();
        out["width"] = Screen::width();
        out["height"] = Screen::height();
        out["fps"] = stats.deliveredFps();
        return out;
    }

    int play() {
        resetProcessState(options);  // the report counts this run's lines and kills
        ListenerRestore listenerRestore;
        AudioSystem::configure({soundOutput(options)});
        DebugHitKey::enabled = options.debug;
        if (!options.lang.empty()) {
            auto lang = languageFromName(options.lang);
            if (!lang) throw ContentError("--lang", "", "unknown language \"" + options.lang + "\"");
            Device::setLanguageOverride(lang);
        }
        loadGameContent(content, world);
        content.validateScenes(world);
        world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
        if (options.quality && *options.quality >= QualitySettings::levelCount()) {
            throw ContentError("--quality " + std::to_string(*options.quality), "",
                               "the project has quality levels 0 to " +
                                   std::to_string(QualitySettings::levelCount() - 1));
        }
        const int index = resolveScene(options.scene);

        std::optional<Script> script;
        if (!options.script.empty()) {
            script = Script::load(options.script);
            // Found now, not when the frame comes and the picture is lost.
            for (const ScriptAction& a : script->actions) {
                if (a.kind != ScriptAction::Kind::Screenshot) continue;
                if (std::string p = outputFileProblem(a.name); !p.empty()) {
                    throw ScriptError(script->file + ":" + std::to_string(a.line) +
                                      ": screenshot " + a.name + ": " + p);
                }
            }
        }

        seed = options.seed.value_or(1);
        Random::InitState(seed);
        if (!Prefs::open(options.prefs.empty() ? Prefs::defaultPath() : fs::path(options.prefs))) {
            std::fprintf(stderr, "emberwing: %s\n", Prefs::global().problem().c_str());
            return 2;
        }
        if (options.headless) {
            // No browser for a run without a window: the link is only written down.
            StoreLink::setOpener([](const std::string& link) { log::info("store link: " + link); });
        }
        PlayerSettings::apply();
        Analytics::setFile(Prefs::global().path().parent_path() / "analytics.jsonl");
        if (options.quality) {
            // The command line wins over the stored preference that play scenes apply.
            QualitySettings::SetQualityLevel(*options.quality);
            world.sceneLoaded.add(Callback<void(int)>([q = *options.quality](int) { QualitySettings::SetQualityLevel(q); }));
        }

        // Headless runs draw only when something asks for a picture; otherwise no GL at all.
        const bool wantsPicture =
            !options.screenshot.empty() || (script && script->hasScreenshots());
        const bool draws = !options.headless || wantsPicture;
        Screen::setSize(options.width.value_or(1280), options.height.value_or(720));
        Window& window = world.service<Window>();
        Renderer* renderer = nullptr;
        if (draws) {
            WindowSettings ws;
            ws.width = Screen::width();
            ws.height = Screen::height();
            ws.offscreen = options.headless;
            // The window's own depth buffer is needed only by a level that draws the scene at
            // the window's size: open it for the level the play scenes will draw at (the
            // command line's, else the player's stored choice). A later change of level works
            // either way (see Renderer).
            const int playLevel = options.quality.value_or(GameManager::storedQualityLevel());
            ws.depthBuffer = QualitySettings::level(playLevel).resolutionScale == 1.0f;
            if (!window.open(ws)) {
                std::fprintf(stderr, "emberwing: cannot open %s\n",
                             options.headless ? "an off-screen GL ES 3.0 context" : "the window");
                return 1;
            }
            renderer = &world.service<Renderer>();
            renderer->attach(&window);
        }
        std::optional<ScriptPlayer> player;
        if (script) {
            player.emplace(world, std::move(*script), renderer);
            window.addInputSource(&*player);
        }
        if (options.autoplay) {
            bot.emplace(world, static_cast<std::uint32_t>(seed ^ (seed >> 32)));
            window.addInputSource(&*bot);
        }

        world.setSceneBuilder([this](World& w, int build) { content.buildScene(w, build); });
        if (index >= 0) {
            world.LoadSceneNow(index);
        } else {
            content.buildSceneFile(world, sceneFile);
            world.sceneLoaded(-1);
        }

        // A window runs on real time unless a fixed step was asked for; headless always steps
        // fixed.
        const bool fixedStep = options.headless || options.fixedDt.has_value();
        const float dt = options.fixedDt.value_or(1.0f / 60.0f);
        std::size_t expected = options.frames ? static_cast<std::size_t>(*options.frames) : 0;
        if (!expected && options.seconds)
            expected = static_cast<std::size_t>(*options.seconds / dt) + 1;
        FrameStats stats(expected);
        using clock = std::chrono::steady_clock;
        const auto runStart = clock::now();
        auto since = [runStart](clock::time_point t) {
            return std::chrono::duration<double>(t - runStart).count();
        };
        auto previous = runStart;
        bool shotTaken = false;
        // A window never runs faster than the frame cap, in every scene; off-screen and
        // headless runs go as fast as they can.
        const bool paced = window.isOpen() && !window.offscreen();
        FramePacer pacer;
        while (!world.quitRequested()) {
            if (options.frames && world.clock().frameCount >= *options.frames) break;
            if (options.seconds && world.clock().time >= *options.seconds - 1e-9) break;
            const auto frameStart = clock::now();
            float frameDt = dt;
            if (!fixedStep) {
                // A stall (a dragged window, a breakpoint) counts as a quarter second at most.
                frameDt =
                    std::min(std::chrono::duration<float>(frameStart - previous).count(), 0.25f);
                if (world.clock().frameCount == 0) frameDt = dt;
            }
            previous = frameStart;
            world.Tick(frameDt);
            watchMates();
            double presentSeconds = 0;
            if (renderer) {
                const int frame = world.clock().frameCount;
                const bool last =
                    world.quitRequested() || (options.frames && frame >= *options.frames) ||
                    (options.seconds && world.clock().time >= *options.seconds - 1e-9);
                if (!options.screenshot.empty() && !shotTaken &&
                    (options.screenshotFrame ? frame == *options.screenshotFrame : last)) {
                    renderer->requestScreenshot(options.screenshot);
                    shotTaken = true;
                }
                const auto drawn = renderer->framesDrawn();
                const auto presentStart = clock::now();
                renderer->present();
                const auto presentEnd = clock::now();
                presentSeconds = std::chrono::duration<double>(presentEnd - presentStart).count();
                if (renderer->framesDrawn() > drawn)
                    stats.shown(since(frameStart), since(presentEnd));
            }
            stats.record(world, presentSeconds);
            if (paced) {
                const double rate =
                    FramePacer::rate(Time::targetFrameRate(), window.refreshRate(), window.vsync());
                std::this_thread::sleep_until(pacer.next(frameStart, clock::now(), rate));
            }
        }
        if (!options.screenshot.empty() && !shotTaken) {
            log::error("the run ended before frame " +
                       std::to_string(options.screenshotFrame.value_or(0)) +
                       "; no screenshot saved to " + options.screenshot);
        }
        if (player) window.removeInputSource(&*player);
        if (bot) window.removeInputSource(&*bot);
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
        window.close();
        return 0;
    }
};

}  // namespace

AudioOutput soundOutput(const Options& options) {
    // Headless runs (tests, CI) and muted ones never open a sound card: the mix goes to memory.
    return options.headless || options.mute ? AudioOutput::Loopback : AudioOutput::Device;
}

int runGame(const Options& options) {
    // Before anything runs: a report or picture that cannot be saved is found now, not
    // after a long run.
    if (std::string problem = checkOptionFiles(options); !problem.empty()) {
        std::fprintf(stderr, "emberwing: %s\n", problem.c_str());
        return 2;
    }
    try {
        Run run(options);
        return run.play();
    } catch (const ContentError& e) {
        std::fprintf(stderr, "emberwing: %s\n", e.what());
        return 2;
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "emberwing: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "emberwing: internal error: %s\n", e.what());
        return 1;
    }
}

}  // namespace ew
