// The preference store's reader and writer (platform/services/Prefs): any bytes at the store's
// path load without harm, a read-only look moves nothing, and what a save writes reads back as
// itself.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "platform/core/Log.h"
#include "platform/services/Prefs.h"

namespace ew::fuzz {
namespace {

namespace fs = std::filesystem;

struct Setup {
    TempFolder temp{"prefs"};
    int logged = 0;  // warnings and errors since the last reset
    Setup() {
        log::setSink([this](LogLevel level, std::string_view) {
            if (level != LogLevel::Info) ++logged;
        });
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

fs::path freshFolder(const std::string& name) {
    const fs::path dir = setup().temp.path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// What the game reads at start-up, so the typed getters and the range checks see the file too.
void readAsTheGameDoes(const Prefs& p) {
    for (const char* key : {"level", "EXP", "hp", "mp", "agility", "defance", "stats", "skill"})
        p.GetIntInRange(key, 0, 0, 100000);
    p.GetInt("quality", 2);
    p.GetInt("player", 0);
    p.GetInt("drawtree", 1);
    p.GetFloat("terrainerror", 150);
    p.GetString("lang", "");
}

// Saves the store at `dir`/prefs.json holding `bytes` and returns what the save wrote, or
// nothing when the store refuses the file; `warnings` counts what loading it logged.
std::optional<std::string> loadAndSave(const fs::path& dir, std::string_view bytes, int& warnings) {
    const fs::path file = dir / "prefs.json";
    writeFile(file, bytes);
    setup().logged = 0;
    Prefs store(file);
    warnings = setup().logged;
    if (!store.problem().empty()) {
        if (readFile(file) != bytes) finding("a refused file was changed");
        return std::nullopt;
    }
    readAsTheGameDoes(store);
    if (!store.Save()) finding("a save to a fresh folder failed");
    return readFile(file);
}

}  // namespace

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = asText(data, size);

    // A read-only look: any bytes, and nothing in the folder moves or changes.
    {
        const fs::path dir = freshFolder("look");
        const fs::path file = dir / "prefs.json";
        writeFile(file, bytes);
        Prefs look(file, Prefs::Access::ReadOnly);
        if (!look.readOnly()) finding("a read-only store says it can save");
        if (!look.problem().empty() && look.problem().rfind(file.string() + ": ", 0) != 0)
            finding("a refusal that does not name the file: " + look.problem());
        readAsTheGameDoes(look);
        if (listing(dir) != std::set<std::string>{"prefs.json"}) finding("a read-only load made or moved files");
        if (readFile(file) != bytes) finding("a read-only load changed the file");
    }

    // The game's own store: load, save, and the saved file must read back as itself, without a
    // single warning.
    int warnings = 0;
    const std::optional<std::string> saved = loadAndSave(freshFolder("first"), bytes, warnings);
    if (!saved) return 0;
    const std::optional<std::string> again = loadAndSave(freshFolder("second"), *saved, warnings);
    if (!again) finding("the store refuses its own file:\n" + *saved);
    if (warnings != 0) finding("loading the store's own file warned:\n" + *saved);
    if (*again != *saved) finding("a saved store does not read back as itself:\n" + *saved + "\nthen\n" + *again);
    return 0;
}

}  // namespace ew::fuzz
