#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ew {

/// The device languages the game knows by name (language files are named after them).
enum class SystemLanguage {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch,
    English, Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Icelandic, Indonesian,
    Italian, Japanese, Korean, Latvian, Lithuanian, Norwegian, Polish, Portuguese, Romanian, Russian,
    SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese,
    ChineseSimplified, ChineseTraditional, Unknown, Hungarian,
};

/// The language's name as the game writes it ("English", "ChineseSimplified").
std::string_view languageName(SystemLanguage language);
/// The language with exactly this name, if any.
std::optional<SystemLanguage> languageFromName(std::string_view name);
/// The language of a locale code such as "de", "pt_BR" or "zh-Hant"; Unknown if none fits.
SystemLanguage languageFromLocale(std::string_view locale);
/// The first of `locales` (most preferred first) that maps to a language the game knows,
/// or English when none does.
SystemLanguage languageFromLocales(const std::vector<std::string>& locales);
/// Every language name in the platform's order, joined by ", " (for messages).
std::string languageNames();

/// The device's system language: the one set by `--lang` if any, otherwise the
/// first of the user's preferred locales that the game knows, otherwise English.
class Device {
public:
    static SystemLanguage systemLanguage();
    /// Override the language (the command line's `--lang`); nullopt goes back to the device's.
    static void setLanguageOverride(std::optional<SystemLanguage> language);
    /// The language set by `--lang`, if any.
    static std::optional<SystemLanguage> languageOverride();
};

}  // namespace ew
