#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Image.h"
#include "ui/XLocalizationFile.h"

namespace ew {

class GameObject;

/// The table of localized texts for the whole run, read from the language file
/// `filePath` + language name (content/resources/Lang/German.txt for "Lang/" and
/// German; format in XLocalizationFile.h).
///
/// Which language: the one the player chose (the `language` setter, remembered in
/// the preference key "lang"); otherwise `--lang`; otherwise the one stored in "lang"
/// by an earlier run; otherwise the device's. When that language has no file, English
/// is used (after the warning "[Localization] Localization not found: Lang/…").
///
/// Objects that asked for an entry through the object-taking Get are remembered, so a
/// change of language localizes them again. Main thread only.
class XLocalization {
  public:
    /// The resource folder of the language files.
    static inline std::string filePath = "Lang/";
    /// True once a language file has been read.
    static inline bool localizationLoaded = false;
    /// The language whose file is used when the chosen one has none.
    static constexpr std::string_view kDefaultLanguage = "English";
    /// The preference key holding the player's choice (a language name).
    static constexpr const char* kPrefKey = "lang";

    /// The name of the language in use ("" until the first load).
    static const std::string& language();
    /// Use `name` from now on: loads its file and localizes every remembered object
    /// that still exists again. Does not touch the preference store (LanguageButton does).
    static void setLanguage(std::string name);

    /// Same as LoadLocalization.
    static void Load();
    /// Read the language file, unless one is loaded already. A missing file warns and
    /// falls back to English; when that is missing too the table stays unloaded and the
    /// next request tries again.
    static void LoadLocalization();

    /// The entry of `key`; `key` itself, with a warning, when nothing is loaded or the
    /// key is missing.
    static std::string Get(std::string_view key);
    /// The entry of `key` for `object` (remembered for language changes; the table is
    /// loaded if needed); nullopt when no language file was found or the key is missing
    /// (warned).
    static std::optional<std::string> Get(GameObject& object, std::string_view key);
    /// For texts the game builds every frame (the HUD's "Level " + n): the entry of `key`,
    /// loading the table if needed, or `key` itself when there is none (warned once per
    /// key and language). Allocates nothing once warned; the view is valid until the
    /// language changes or Set is called.
    static std::string_view Label(std::string_view key);
    /// Add an entry, or replace the value of an existing key where it stands.
    static void Set(std::string key, std::string value);

    /// The resource path of the picture named by `key` for `object`: the "FilePath" entry
    /// followed by `key`'s entry. nullopt when either is missing or the path would leave
    /// the content folder (a warning names the language file and the line).
    /// `folder`, when given, receives the "FilePath" entry ("" without one).
    static std::optional<std::string> ResourcePath(GameObject& object, std::string_view key,
                                                   std::string* folder = nullptr);

    /// Textures that raw images can be given by resource path (pictures made by the game).
    static void AddTexture(std::string path, std::shared_ptr<const ew::Image> texture);
    static std::shared_ptr<const ew::Image> FindTexture(std::string_view path);

    /// The entries in their order (tests, the fuzz target).
    static const std::vector<LanguageEntry>& entries();
    /// The language file in use, as the warnings name it.
    static const std::string& file();

    /// Back to the state at start: nothing loaded or chosen, no objects remembered.
    static void Reset();
};

}  // namespace ew
