/*
 * Checks the shipped language files against each other, against the fonts and against the scenes
 * and templates. Each test reads files through `entriesOf` into a map, gathers whatever does not
 * fit into a set and expects that set to be empty, so one failure lists every offending key.
 * English is the reference: the other languages must have its keys, and the scenes may use only
 * those.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/ui/Font.h"
#include "ui/XLocalizationFile.h"

namespace ew::test {
namespace {

namespace fs = std::filesystem;

// Each name is also the name of a file in the Lang folder, without its ending.
const char* const kLanguages[] = {"English", "German", "French", "Spanish", "Portuguese", "Russian"};

fs::path langFolder() { return fs::path(EW_SOURCE_CONTENT_DIR) / "resources" / "Lang"; }

std::string readAll(const fs::path& p) {
    // Binary mode keeps carriage returns on every platform, so the check for them sees what the
    // file really holds.
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty string and no error.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Key → value of a shipped language file; warnings while reading it are collected.
std::map<std::string, std::string> entriesOf(const std::string& language, std::vector<std::string>& warnings) {
    // The sink refers to the caller's `warnings`, so it has to be removed again before this
    // function returns.
    log::setSink([&](LogLevel level, std::string_view text) {
        if (level != LogLevel::Info) warnings.emplace_back(text);
    });
    const fs::path file = langFolder() / (language + ".txt");
    const auto parsed = XLocalizationFile::Parse(readAll(file), file.string());
    log::setSink({});
    std::map<std::string, std::string> out;
    // If parsing fails the map stays empty, and every English key is then reported as missing. Of
    // a key given twice the last value counts.
    if (parsed)
        for (const LanguageEntry& e : parsed->entries()) out[e.key] = e.value;
    return out;
}

// Decodes UTF-8 and expects it to be well formed.
std::vector<char32_t> codepoints(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The first byte tells how many bytes the character takes.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the value bits of the first byte, and each further byte adds six. For C3
        // A9, 0xC3 & 0x1F is 3, and 3 shifted by six with 0x29 added is 0xE9, the letter é.
        char32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

/// Every localized text of the scenes and templates: the Key of an XLocalize, or the text
/// beside it, and the lines of a help line.
void localizedKeys(const nlohmann::json& j, std::set<std::string>& keys) {
    if (j.is_object()) {
        if (auto c = j.find("components"); c != j.end() && c->is_array()) {
            std::string text;
            std::optional<std::string> key;
            // The components may come in any order, so text and key are collected from all of them
            // before one is chosen.
            for (const auto& comp : *c) {
                if (comp.value("type", "") == "Text") text = comp.value("text", "");
                if (comp.value("type", "") == "XLocalize") key = comp.value("Key", "");
                if (comp.value("type", "") == "HelpLine")
                    for (const char* line : {"touchText", "keysText", "debugText"})
                        if (!comp.value(line, "").empty()) keys.insert(comp.value(line, ""));
            }
            // `key` is unset without an XLocalize, and that object's text is then not expected in
            // the files. It is set but empty if the text beside it is the key.
            if (key) keys.insert(key->empty() ? text : *key);
        }
        // Goes into every member, so nested objects are found wherever they stand.
        for (const auto& [name, v] : j.items()) localizedKeys(v, keys);
    } else if (j.is_array()) {
        for (const auto& v : j) localizedKeys(v, keys);
    }
}

TEST(LanguageFiles, EveryLanguageReadsCleanlyWithTheSameKeysAsEnglish) {
    std::vector<std::string> warnings;
    const auto english = entriesOf("English", warnings);
    // Guards against comparing with an empty or barely read reference, which would let missing
    // keys pass.
    ASSERT_GT(english.size(), 50u);
    // English is in the list too: its keys match themselves, but its values still get the checks
    // for empty text and carriage returns.
    for (const char* language : kLanguages) {
        const auto entries = entriesOf(language, warnings);
        std::set<std::string> missing, extra;
        for (const auto& [key, value] : english)
            if (!entries.count(key)) missing.insert(key);
        for (const auto& [key, value] : entries) {
            if (!english.count(key)) extra.insert(key);
            // Only FilePath may be empty; any other empty value is reported with a note after its
            // key.
            if (value.empty() && key != "FilePath") extra.insert(key + " (empty)");
            EXPECT_EQ(value.find('\r'), std::string::npos) << language << ": " << key << " ends in a carriage return";
        }
        EXPECT_THAT(missing, ::testing::IsEmpty()) << language;
        EXPECT_THAT(extra, ::testing::IsEmpty()) << language;
    }
    EXPECT_THAT(warnings, ::testing::IsEmpty());
}

TEST(LanguageFiles, TheFontsDrawEveryLetterOfEveryLanguage) {
    // Each style has its own font, and a letter present in one may be lacking in the other.
    for (ui::FontStyle style : {ui::FontStyle::Normal, ui::FontStyle::Bold}) {
        ui::Font* font = ui::Font::get(style);
        ASSERT_NE(font, nullptr);
        for (const char* language : kLanguages) {
            // Left unchecked, as the test above already expects no warnings from these files.
            std::vector<std::string> warnings;
            std::set<std::string> lacking;
            for (const auto& [key, value] : entriesOf(language, warnings))
                for (char32_t cp : codepoints(value))
                    if (cp != '\n' && !font->has(cp)) lacking.insert(key + " U+" + std::to_string(cp));
            EXPECT_THAT(lacking, ::testing::IsEmpty()) << language;
        }
    }
}

TEST(LanguageFiles, EveryLocalizedTextOfTheScenesHasAnEntry) {
    std::vector<std::string> warnings;
    const auto english = entriesOf("English", warnings);
    std::set<std::string> keys;
    // Only files directly in these two folders are read, not those in subfolders.
    for (const char* folder : {"scenes", "templates"})
        for (const auto& f : fs::directory_iterator(fs::path(EW_SOURCE_CONTENT_DIR) / folder))
            if (f.path().extension() == ".json") localizedKeys(nlohmann::json::parse(readAll(f.path())), keys);
    std::set<std::string> missing;
    // English is enough here, because the first test holds every other language to the same keys.
    for (const std::string& k : keys)
        if (!english.count(k)) missing.insert(k);
    EXPECT_THAT(missing, ::testing::IsEmpty());
}

}  // namespace
}  // namespace ew::test
