/*
 * Keeps a process-wide table from sound name to clip. Loading reads the JSON files of the sounds
 * folder in sorted order, has Synth build each one and adds it under its file stem; an exception
 * on the way leaves the sounds added before it in the table.
 */
#include "platform/audio/SoundLibrary.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/audio/Synth.h"
#include "platform/core/Content.h"
#include "platform/core/LoadContext.h"

namespace ew {

namespace fs = std::filesystem;

namespace {
// The transparent comparator lets find() look up a string_view without building a string.
std::map<std::string, AudioClipPtr, std::less<>>& table() {
    static std::map<std::string, AudioClipPtr, std::less<>> t;
    return t;
}
}  // namespace

void SoundLibrary::loadContent(const fs::path& contentDir) {
    const fs::path dir = contentDir / "sounds";
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());  // the same order, and the same first error, everywhere
    for (const fs::path& file : files) {
        LoadContext ctx;
        auto rel = fs::relative(file, contentDir.parent_path(), ec);
        // Errors show the path from the content folder's parent, such as content/sounds/hit.json,
        // or the full path if that cannot be worked out.
        ctx.file = ec || rel.empty() ? file.string() : rel.string();
        nlohmann::json j = Content::readJson(file, ctx.file);
        add(Synth::Build(file.stem().string(), j, ctx));
    }
}

AudioClipPtr SoundLibrary::find(std::string_view name) {
    auto it = table().find(name);
    return it == table().end() ? nullptr : it->second;
}

void SoundLibrary::add(AudioClipPtr clip) {
    if (clip) table()[clip->name()] = std::move(clip);
}

std::vector<std::string> SoundLibrary::names() {
    std::vector<std::string> out;
    for (const auto& [name, clip] : table()) out.push_back(name);
    return out;
}

void SoundLibrary::clear() { table().clear(); }

}  // namespace ew
