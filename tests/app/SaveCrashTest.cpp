// Kills the real game with SIGKILL while it is saving, over and over, and checks after every
// kill that the player's store on disk is whole and has lost nothing that an earlier run had
// saved. Each game run plays the Valley with the debug strike key pressed every other frame, so
// it kills monsters, levels up and saves several times a second.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The progress a store holds, in the order the game only ever adds to it.
struct Progress {
    long long level = 1, exp = 0, stats = 0, skill = 0;
    auto key() const { return std::tie(level, exp); }
};

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The store's contents when it is a whole JSON object, or nothing.
std::optional<Progress> readStore(const fs::path& file, std::string& why) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        why = file.filename().string() + " is missing";
        return std::nullopt;
    }
    const std::string text = readAll(file);
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = file.filename().string() + " is not a whole JSON object (" +
              std::to_string(text.size()) + " bytes)";
        return std::nullopt;
    }
    Progress p;
    const auto get = [&doc](const char* key, long long& out) {
        if (doc.contains(key) && doc[key].is_number_integer()) out = doc[key].get<long long>();
    };
    get("level", p.level);
    get("EXP", p.exp);
    get("stats", p.stats);
    get("skill", p.skill);
    return p;
}

struct Worker {
    fs::path dir;
    std::mt19937 random;
    int kills = 0, insideSave = 0;
    std::vector<std::string> faults;
    int watch = -1;  // inotify on `dir`: tells when a save begins

    fs::path store() const { return dir / "prefs.json"; }

    // What the next start will read: the store, or its backup when the store is gone.
    std::optional<Progress> onDisk(std::string& why) const {
        if (fs::exists(store())) return readStore(store(), why);
        if (fs::exists(dir / "prefs.json.bak")) return readStore(dir / "prefs.json.bak", why);
        why = "nothing saved yet";
        return std::nullopt;
    }

    pid_t start(const fs::path& script) {
        std::vector<std::string> args = {EW_GAME_BINARY, "--content", EW_SOURCE_CONTENT_DIR,
                                         "--headless", "--mute", "--debug", "--scene", "Valley",
                                         "--frames", "1000000", "--prefs", store().string(),
                                         "--script", script.string()};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
                                        "ASAN_OPTIONS=detect_leaks=0"};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (entry.rfind("SDL_VIDEODRIVER=", 0) != 0 && entry.rfind("ALSOFT_DRIVERS=", 0) != 0 &&
                entry.rfind("ASAN_OPTIONS=", 0) != 0) {
                env.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string log = (dir / "game.log").string();
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        const int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return err == 0 ? pid : -1;
    }

    // Returns when the game has begun its `count`th save of this run (or after 30 s).
    void waitForSaves(int count) {
        const auto give_up = Clock::now() + std::chrono::seconds(30);
        int seen = 0;
        alignas(inotify_event) char buffer[4096];
        while (seen < count && Clock::now() < give_up) {
            pollfd p{watch, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(watch, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && std::string(e->name).rfind("prefs.json.tmp-", 0) == 0) ++seen;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
    }

    // One run killed after a random time; false when the game could not be started at all.
    bool round(const fs::path& script, int index) {
        std::string why;
        const std::optional<Progress> before = onDisk(why);
        const pid_t pid = start(script);
        if (pid < 0) {
            faults.push_back("cannot start " EW_GAME_BINARY);
            return false;
        }
        // Most kills aim at a save: when the game creates its temporary file it has begun one,
        // and a random wait of up to a couple of milliseconds lands the kill somewhere inside it
        // (or just after it). The rest land at any moment, start-up and loading included.
        std::uniform_int_distribution<int> choice(0, 4);
        if (choice(random) == 0) {
            std::uniform_int_distribution<int> wait(50, 2500);
            std::this_thread::sleep_for(std::chrono::milliseconds(wait(random)));
        } else {
            std::uniform_int_distribution<int> nth(1, 4), micros(0, 2500);
            waitForSaves(nth(random));
            std::this_thread::sleep_for(std::chrono::microseconds(micros(random)));
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            ++kills;
        } else {
            faults.push_back("run " + std::to_string(index) + " ended by itself (status " +
                             std::to_string(status) + "): " + readAll(dir / "game.log"));
            return true;
        }
        // A temporary file left behind means the kill landed in the middle of a save.
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().filename().string().rfind("prefs.json.tmp", 0) == 0) {
                ++insideSave;
                break;
            }
        }
        const std::optional<Progress> now = onDisk(why);
        const std::string at = "kill " + std::to_string(index) + ": ";
        if (!now) {
            // A kill before the very first save leaves nothing, and that is whole too.
            if (before || fs::exists(store()) || fs::exists(dir / "prefs.json.bak")) {
                faults.push_back(at + why);
            }
            return true;
        }
        if (before && now->key() < before->key()) {
            faults.push_back(at + "progress went back from level " + std::to_string(before->level) +
                             " EXP " + std::to_string(before->exp) + " to level " +
                             std::to_string(now->level) + " EXP " + std::to_string(now->exp));
        }
        return true;
    }
};

TEST(SaveCrashSafety, KillingTheGameWhileItSavesNeverLeavesABrokenStoreOrLosesProgress) {
    const fs::path root = fs::temp_directory_path() / ("ew_savekill_" + std::to_string(::getpid()));
    fs::create_directories(root);
    // The debug strike key every other frame: a kill every few frames, each one saved.
    const fs::path script = root / "strike.txt";
    {
        std::ofstream out(script);
        for (int frame = 3; frame < 60 * 600; frame += 2) {
            out << "at " << frame / 60.0 << " key K down\n"
                << "at " << (frame + 1) / 60.0 << " key K up\n";
        }
    }

    constexpr int kWorkers = 4;
    constexpr int kKillsEach = 50;
    std::vector<Worker> workers(kWorkers);
    for (int w = 0; w < kWorkers; ++w) {
        workers[w].dir = root / ("w" + std::to_string(w));
        fs::create_directories(workers[w].dir);
        workers[w].random.seed(1234u + static_cast<unsigned>(w));
        workers[w].watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(workers[w].watch, 0);
        ASSERT_GE(::inotify_add_watch(workers[w].watch, workers[w].dir.c_str(), IN_CREATE), 0);
    }
    std::vector<std::future<void>> running;
    for (Worker& worker : workers) {
        running.push_back(std::async(std::launch::async, [&worker, &script] {
            for (int i = 0; worker.kills < kKillsEach && i < 2 * kKillsEach; ++i) {
                if (!worker.round(script, i)) return;
            }
        }));
    }
    for (auto& r : running) r.get();
    for (Worker& worker : workers) ::close(worker.watch);

    int kills = 0, insideSave = 0;
    Progress best;
    best.level = 0;
    for (const Worker& worker : workers) {
        kills += worker.kills;
        insideSave += worker.insideSave;
        for (const std::string& fault : worker.faults) ADD_FAILURE() << worker.dir << ": " << fault;
        std::string why;
        if (auto p = readStore(worker.store(), why); p && best.key() < p->key()) best = *p;
    }
    EXPECT_GE(kills, kWorkers * kKillsEach);
    // The runs must really have played and saved, or the kills proved nothing.
    EXPECT_TRUE(best.level > 1 || best.exp > 0) << "no progress was ever saved";
    std::cout << kills << " kills, " << insideSave
              << " of them inside a save (a temporary file was left); the most progress kept: level "
              << best.level << ", experience " << best.exp << "\n";
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
