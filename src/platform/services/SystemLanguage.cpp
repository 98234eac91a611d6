/*
 * Maps between language values, their names and locale codes, and picks the device's language from
 * them. Device::systemLanguage returns the override when one is set; otherwise it turns SDL's
 * preferred locales into codes and passes them to languageFromLocales, which takes the first that
 * languageFromLocale recognises. Names go through one table indexed by the enum value, while
 * locale codes go through a separate table that several codes may share for one language.
 */
#include "platform/services/SystemLanguage.h"

#include <SDL.h>

#include <array>
#include <cctype>

namespace ew {
namespace {

// Indexed by the enum's value, so the order must match SystemLanguage exactly: Unknown is 41 and
// Hungarian comes after it at 42. A surplus name fails to compile, but a missing one leaves an
// empty name at the end.
constexpr std::array<std::string_view, 43> kNames = {
    "Afrikaans", "Arabic", "Basque", "Belarusian", "Bulgarian", "Catalan", "Chinese", "Czech",
    "Danish", "Dutch", "English", "Estonian", "Faroese", "Finnish", "French", "German", "Greek",
    "Hebrew", "Icelandic", "Indonesian", "Italian", "Japanese", "Korean", "Latvian", "Lithuanian",
    "Norwegian", "Polish", "Portuguese", "Romanian", "Russian", "SerboCroatian", "Slovak",
    "Slovenian", "Spanish", "Swedish", "Thai", "Turkish", "Ukrainian", "Vietnamese",
    "ChineseSimplified", "ChineseTraditional", "Unknown", "Hungarian",
};

struct Code {
    std::string_view iso;
    SystemLanguage language;
};

// ISO 639-1 codes of the languages above.
constexpr Code kCodes[] = {
    {"af", SystemLanguage::Afrikaans}, {"ar", SystemLanguage::Arabic}, {"eu", SystemLanguage::Basque},
    {"be", SystemLanguage::Belarusian}, {"bg", SystemLanguage::Bulgarian}, {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech}, {"da", SystemLanguage::Danish}, {"nl", SystemLanguage::Dutch},
    {"en", SystemLanguage::English}, {"et", SystemLanguage::Estonian}, {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish}, {"fr", SystemLanguage::French}, {"de", SystemLanguage::German},
    {"el", SystemLanguage::Greek}, {"he", SystemLanguage::Hebrew}, {"iw", SystemLanguage::Hebrew},
    {"is", SystemLanguage::Icelandic}, {"id", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},
    {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean}, {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian}, {"no", SystemLanguage::Norwegian}, {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian}, {"pl", SystemLanguage::Polish}, {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian}, {"ru", SystemLanguage::Russian}, {"sh", SystemLanguage::SerboCroatian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sk", SystemLanguage::Slovak}, {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish}, {"sv", SystemLanguage::Swedish}, {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish}, {"uk", SystemLanguage::Ukrainian}, {"vi", SystemLanguage::Vietnamese},
    {"hu", SystemLanguage::Hungarian},
};

// Built on first use and returned by reference, so the setter and the readers share one value.
std::optional<SystemLanguage>& override() {
    static std::optional<SystemLanguage> o;
    return o;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which bytes above 127 can be where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string_view languageName(SystemLanguage language) {
    // A negative value would become a huge index here, so the single bound check covers both ends.
    auto i = static_cast<std::size_t>(language);
    return i < kNames.size() ? kNames[i] : "Unknown";
}

// The match is case-sensitive. "Unknown" is itself in the table, so it gives
// SystemLanguage::Unknown rather than nullopt.
std::optional<SystemLanguage> languageFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (kNames[i] == name) return static_cast<SystemLanguage>(i);
    }
    return std::nullopt;
}

SystemLanguage languageFromLocale(std::string_view locale) {
    const std::string l = lower(locale);
    // Without a separator find_first_of returns npos and the whole code is kept. "pt_BR" is
    // lowered to "pt_br" and cut to "pt", which the table maps to Portuguese.
    const std::string iso = l.substr(0, l.find_first_of("-_"));
    if (iso == "zh") {
        // Script or region tells the two written forms apart.
        bool traditional = l.find("hant") != std::string::npos || l.find("tw") != std::string::npos ||
                           l.find("hk") != std::string::npos || l.find("mo") != std::string::npos;
        // Chinese is settled here because the code table has no entry for it. A bare "zh" gives
        // the simplified form, and the plain Chinese value is not returned.
        return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    }
    for (const Code& c : kCodes) {
        if (c.iso == iso) return c.language;
    }
    return SystemLanguage::Unknown;
}

SystemLanguage languageFromLocales(const std::vector<std::string>& locales) {
    // With "ga_IE" then "de_AT", the first has no entry and is skipped, and the second gives
    // German. An empty list falls through to English.
    for (const std::string& code : locales) {
        const SystemLanguage lang = languageFromLocale(code);
        if (lang != SystemLanguage::Unknown) return lang;
    }
    return SystemLanguage::English;
}

std::string languageNames() {
    std::string out;
    for (std::string_view name : kNames) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

SystemLanguage Device::systemLanguage() {
    // An override wins before SDL is asked, even when it is Unknown.
    if (override()) return *override();
    std::vector<std::string> codes;
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL ends the array with an entry whose language is null, and country may be null too.
        // The texts are copied into codes because SDL_free below releases the whole array.
        for (SDL_Locale* l = locales; l->language; ++l) {
            std::string code = l->language;
            if (l->country) code += std::string("_") + l->country;
            codes.push_back(std::move(code));
        }
        SDL_free(locales);
    }
    return languageFromLocales(codes);
}

void Device::setLanguageOverride(std::optional<SystemLanguage> language) { override() = language; }

std::optional<SystemLanguage> Device::languageOverride() { return override(); }

}  // namespace ew
