// Language files (ui/XLocalizationFile, ui/XLocalization): any bytes either read as entries
// the table then serves exactly, or are refused with a warning; a picture path taken from a
// file never leaves the content folder.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "ui/XLocalization.h"
#include "ui/XLocalizationFile.h"

namespace ew::fuzz {
namespace {

namespace fs = std::filesystem;

// Built once per process and kept for every input, so the folder, the root and the world are not
// remade each time. Members are destroyed in reverse order, so the world goes first and the folder
// last; keep `temp` on top.
struct Setup {
    TempFolder temp{"language"};
    World world;
    GameObject* picture = nullptr;
    Setup() {
        log::setSink([](LogLevel, std::string_view) {});
        fs::create_directories(temp.path() / "resources" / "Lang");
        Resources::setRoot(temp.path());
        picture = world.CreateGameObject("flag");
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

/// The lines of `text`, cut at line feeds.
std::vector<std::string_view> linesOf(std::string_view text) {
    // Empty text gives no lines, and a final line feed adds none: "a\n" is one line, "a\n\nb" is
    // three. Without a last line feed, `find` gives npos, which is clamped to the size.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void checkPath(const std::string& path) {
    if (!resourcePathProblem(path).empty()) finding("a refused path came back: " + path);
    // Compared component by component, so a sibling such as /content2 does not pass as inside.
    // "../x" normalises to /x, which differs from the root at "content"; an absolute path replaces
    // the root in the join and fails too.
    const fs::path root = "/content";
    const fs::path joined = (root / path).lexically_normal();
    const auto [end, rest] = std::mismatch(root.begin(), root.end(), joined.begin(), joined.end());
    if (end != root.end()) finding("an accepted path leaves the folder: " + path);
}

}  // namespace

int fuzzOne(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = asText(data, size);
    Setup& s = setup();

    const std::optional<XLocalizationFile> parsed = XLocalizationFile::Parse(text, "fuzz.txt");
    if (parsed) {
        const std::vector<std::string_view> lines = linesOf(text);
        std::set<std::string_view> keys;
        int previous = 0;
        for (const LanguageEntry& e : parsed->entries()) {
            if (!keys.insert(e.key).second) finding("a key twice: " + e.key);
            // Strictly rising numbers also mean that no line yields two entries.
            if (e.line <= previous) finding("entries out of line order");
            previous = e.line;
            // Must come before the lookup below, which indexes `lines` with this number less one.
            if (e.line < 1 || static_cast<std::size_t>(e.line) > lines.size()) finding("an entry names line " + std::to_string(e.line));
            std::string_view line = lines[static_cast<std::size_t>(e.line) - 1];
            // A byte order mark is not part of the first key, so it is dropped before the
            // comparison.
            if (e.line == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
            // For "a = b = c" the first separator is at 1, so the key must be "a". A line without
            // one gives npos, which matches no key's length.
            if (line.find(" = ") != e.key.size() || line.substr(0, e.key.size()) != e.key)
                finding("the key is not what comes before the first separator on line " + std::to_string(e.line));
            if (!isValidUtf8(e.key) || !isValidUtf8(e.value)) finding("an entry that is not UTF-8");
            if (e.value.size() > line.size()) finding("a value longer than its line");
        }
    }

    // The same bytes as a language file of the game.
    writeFile(s.temp.path() / "resources" / "Lang" / "English.txt", text);
    // The table is static and outlives this call, so it is reset before the new file is loaded.
    XLocalization::Reset();
    XLocalization::setLanguage("English");
    if (XLocalization::localizationLoaded != parsed.has_value()) finding("loaded a file the parser refuses, or not one it reads");
    if (parsed) {
        if (XLocalization::entries().size() != parsed->entries().size()) finding("the table lost entries");
        for (const LanguageEntry& e : parsed->entries()) {
            if (XLocalization::Get(e.key) != e.value) finding("the table serves another value for " + e.key);
            if (std::optional<std::string> path = XLocalization::ResourcePath(*s.picture, e.key)) checkPath(*path);
        }
        // Comes after the value comparison, since the input may hold a "FilePath" entry of its own
        // that this overwrites. The second pass checks the paths again under a known prefix.
        XLocalization::Set("FilePath", "Flags/");
        for (const LanguageEntry& e : parsed->entries()) {
            if (std::optional<std::string> path = XLocalization::ResourcePath(*s.picture, e.key)) checkPath(*path);
        }
    }
    return 0;
}

}  // namespace ew::fuzz
