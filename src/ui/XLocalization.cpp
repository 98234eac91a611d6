/*
 * Keeps one table of localized texts for the whole process and answers lookups in it.
 * LoadLocalization settles the language, empties the table and fills it through readLanguage; the
 * lookups then go through find. State holds the table, the objects to localize again and the
 * textures, while localizationLoaded is a separate flag that has to change along with it.
 * setLanguage clears that flag to force a new read, then calls LoadKey on the remembered objects,
 * which ask for their entries here again.
 */
#include "ui/XLocalization.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/services/Prefs.h"
#include "platform/services/SystemLanguage.h"
#include "ui/XLocalize.h"

namespace ew {
namespace {

// Together with std::equal_to<>, the is_transparent tag lets the containers be searched with a
// string_view, without building a std::string for each lookup.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct State {
    std::vector<LanguageEntry> entries;
    // Maps a key to its position in `entries`. Positions stay right when the vector grows, which
    // pointers would not, but the two must be filled and cleared together.
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index;
    std::string currentLanguage;
    std::string chosen;  // set by the player; wins over everything else
    std::string file;    // the language file in use, for warnings
    std::vector<Ref<GameObject>> objects;
    // The key() of each object in `objects`, so that an object asking many times is listed once.
    std::unordered_set<std::uint64_t> remembered;
    std::size_t pruneAt = 256;
    std::unordered_map<std::string, std::shared_ptr<const ew::Image>, TextHash, std::equal_to<>> textures;
    std::unordered_set<std::string, TextHash, std::equal_to<>> labelsWarned;  // for this language
    bool labelTriedLoad = false;  // a HUD asks every frame: no file read per frame
};

State& state() {
    static State s;
    return s;
}

// Packs a handle into one number: index 5 with generation 2 gives 0x500000002. Handles that share
// an index but differ in generation therefore count as different objects.
std::uint64_t key(Handle h) { return (static_cast<std::uint64_t>(h.index) << 32) | h.generation; }

/// The file a resource path names, as the warnings show it.
std::string fileOf(const std::string& resource) {
    return (Resources::root() / "resources" / (resource + ".txt")).string();
}

/// The language to load: the player's choice, then `--lang`, then an earlier run's
/// choice, then the device's.
std::string wantedLanguage() {
    State& s = state();
    if (!s.chosen.empty()) return s.chosen;
    if (auto lang = Device::languageOverride()) return std::string(languageName(*lang));
    const Prefs& store = Prefs::global();
    const std::string stored = store.GetString(XLocalization::kPrefKey, "");
    if (!stored.empty()) {
        // The stored name becomes part of a file path, so it is used only if it is a known
        // language name. setLanguage makes the same test before it sets `chosen`.
        if (languageFromName(stored)) return stored;
        log::warning(store.path().string() + ": \"" + XLocalization::kPrefKey + "\" holds \"" + stored +
                     "\", which is no language name; the device's language is used");
    }
    return std::string(languageName(Device::systemLanguage()));
}

/// Read the file of `language` into the table; false when there is none (or it is
/// refused whole).
bool readLanguage(const std::string& language) {
    // Adds to the table without clearing it, so the caller has to empty it first. `file` changes
    // only after a successful parse.
    State& s = state();
    const std::string resource = XLocalization::filePath + language;
    std::optional<std::string> text = Resources::LoadText(resource);
    if (!text) {
        log::warning("[Localization] Localization not found: " + resource);
        return false;
    }
    std::optional<XLocalizationFile> parsed = XLocalizationFile::Parse(*text, fileOf(resource));
    if (!parsed) return false;
    s.file = parsed->file();
    for (const LanguageEntry& e : parsed->entries()) {
        // The size before push_back is the position the entry is about to get: the first entry is
        // indexed as 0, the second as 1.
        s.index.emplace(e.key, s.entries.size());
        s.entries.push_back(e);
    }
    return true;
}

// The pointer leads into the `entries` vector, so it must not be kept across a load or a Set that
// adds an entry.
const LanguageEntry* find(std::string_view k) {
    State& s = state();
    auto it = s.index.find(k);
    return it == s.index.end() ? nullptr : &s.entries[it->second];
}

void remember(GameObject& object) {
    State& s = state();
    if (!s.remembered.insert(key(object.handle())).second) return;
    s.objects.emplace_back(&object);
    if (s.objects.size() < s.pruneAt) return;
    // Scenes come and go: forget the objects that are gone, so the list stays as long
    // as what is alive.
    std::erase_if(s.objects, [](const Ref<GameObject>& o) { return !o; });
    // The set still holds the keys of the objects just dropped, so it is rebuilt from the list.
    s.remembered.clear();
    for (const Ref<GameObject>& o : s.objects) s.remembered.insert(key(o.handle()));
    // Doubling the limit keeps the sweeps rare. With 200 objects left the next one comes at 400;
    // with 100 left it comes at 256, the lower bound.
    s.pruneAt = std::max<std::size_t>(256, s.objects.size() * 2);
}

}  // namespace

const std::string& XLocalization::language() { return state().currentLanguage; }

void XLocalization::setLanguage(std::string name) {
    if (!languageFromName(name)) {
        log::warning("[Localization] unknown language \"" + name + "\"; the names are " + languageNames());
        return;
    }
    State& s = state();
    // `chosen` has to be set before Load, because wantedLanguage looks at it first. It is copied
    // here since the next line moves from `name`.
    s.chosen = name;
    s.currentLanguage = std::move(name);
    s.labelTriedLoad = false;
    // Without this, Load would return at once and keep the old table.
    localizationLoaded = false;
    Load();
    // Copy: localizing may remember more objects.
    const std::vector<Ref<GameObject>> objects = s.objects;
    for (const Ref<GameObject>& o : objects) {
        if (!o) continue;
        // Objects can also be remembered through a direct call of Get, so one without an XLocalize
        // is passed over.
        if (XLocalize* x = o->GetComponent<XLocalize>()) x->LoadKey();
    }
}

void XLocalization::Load() { LoadLocalization(); }

void XLocalization::LoadLocalization() {
    if (localizationLoaded) return;
    State& s = state();
    s.currentLanguage = wantedLanguage();
    s.entries.clear();
    s.index.clear();
    s.file.clear();
    s.labelsWarned.clear();
    if (!readLanguage(s.currentLanguage)) {
        // The default file is the one that has just failed, so reading it again is pointless. On
        // this return and the one below, localizationLoaded stays false.
        if (s.currentLanguage == kDefaultLanguage) return;
        s.entries.clear();
        s.index.clear();
        if (!readLanguage(std::string(kDefaultLanguage))) return;
        log::info("[Localization] " + s.currentLanguage + " has no language file; English is shown");
        // language() then names what is really shown, which XLocalize relies on to order its text.
        // `chosen` keeps the player's own pick.
        s.currentLanguage = std::string(kDefaultLanguage);
    }
    localizationLoaded = true;
}

std::string XLocalization::Get(std::string_view k) {
    if (!localizationLoaded) {
        log::warning("[Localization] Localization hasn't been loaded yet.");
        return std::string(k);
    }
    if (const LanguageEntry* e = find(k)) return e->value;
    log::warning("[Localization] Could not find the key " + std::string(k));
    return std::string(k);
}

std::optional<std::string> XLocalization::Get(GameObject& object, std::string_view k) {
    // Remembered before the lookup, so that an object whose key is missing now is still localized
    // again after a change of language.
    remember(object);
    if (!localizationLoaded) LoadLocalization();
    if (!localizationLoaded) return std::nullopt;
    if (const LanguageEntry* e = find(k)) return e->value;
    log::warning("[Localization] Could not find the key " + std::string(k));
    return std::nullopt;
}

std::string_view XLocalization::Label(std::string_view k) {
    // One attempt is made here until setLanguage or Reset clears the flag; a load through another
    // method still makes the table usable.
    if (!localizationLoaded && !state().labelTriedLoad) {
        state().labelTriedLoad = true;
        LoadLocalization();
    }
    if (localizationLoaded) {
        if (const LanguageEntry* e = find(k)) return e->value;
    }
    State& s = state();
    // Searching with the view first means that a repeated miss builds no string.
    if (s.labelsWarned.find(k) == s.labelsWarned.end()) {
        s.labelsWarned.emplace(k);
        log::warning(localizationLoaded ? "[Localization] Could not find the key " + std::string(k)
                                        : "[Localization] Localization hasn't been loaded yet.");
    }
    // This view refers to the caller's own characters, so it lives only as long as they do.
    return k;
}

void XLocalization::Set(std::string k, std::string value) {
    // Loading comes first because a load that runs after the insertion would clear the new entry
    // away.
    if (!localizationLoaded) LoadLocalization();
    State& s = state();
    if (auto it = s.index.find(k); it != s.index.end()) {
        s.entries[it->second].value = std::move(value);
        return;
    }
    s.index.emplace(k, s.entries.size());
    s.entries.push_back({std::move(k), std::move(value), 0});
}

std::optional<std::string> XLocalization::ResourcePath(GameObject& object, std::string_view k,
                                                       std::string* folderOut) {
    const std::optional<std::string> folder = Get(object, "FilePath");
    if (folderOut) *folderOut = folder.value_or("");
    const std::optional<std::string> name = Get(object, k);
    if (!name) return std::nullopt;
    const std::string path = folder.value_or("") + *name;
    // The joined path is tested, not just its parts: folder "a/." and name "./b" each pass, but
    // together they make "a/../b". In that case the warning names both lines.
    const std::string problem = resourcePathProblem(path);
    if (problem.empty()) return path;

    auto lineOf = [](std::string_view entry) {
        const LanguageEntry* e = find(entry);
        return e && e->line > 0 ? std::to_string(e->line) : std::string("?");
    };
    std::string where;
    if (folder && !resourcePathProblem(*folder).empty())
        where = ", line " + lineOf("FilePath");
    else if (!resourcePathProblem(*name).empty())
        where = ", line " + lineOf(k);
    else
        where = ", lines " + lineOf("FilePath") + " and " + lineOf(k);
    const std::string source = state().file.empty() ? filePath + state().currentLanguage : state().file;
    log::warning("[Localization] " + source + where + ": the resource path \"" + path + "\" " +
                 problem + "; refused for \"" + object.name + "\"");
    return std::nullopt;
}

void XLocalization::AddTexture(std::string path, std::shared_ptr<const ew::Image> texture) {
    state().textures[std::move(path)] = std::move(texture);
}

std::shared_ptr<const ew::Image> XLocalization::FindTexture(std::string_view path) {
    const State& s = state();
    auto it = s.textures.find(path);
    return it == s.textures.end() ? nullptr : it->second;
}

const std::vector<LanguageEntry>& XLocalization::entries() { return state().entries; }

const std::string& XLocalization::file() { return state().file; }

void XLocalization::Reset() {
    State& s = state();
    s = State{};
    // This flag is not part of State, so the assignment above does not reset it.
    localizationLoaded = false;
}

}  // namespace ew
