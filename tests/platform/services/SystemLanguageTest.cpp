/*
 * Checks the path from locale strings to a game language: one locale is mapped, a preference list
 * is reduced to its first known entry, and the device's list is taken from the environment unless
 * an override is set. The environment and the override are shared by the whole process, so a test
 * that changes them puts them back before it ends.
 */
#include <gtest/gtest.h>

#include "platform/services/SystemLanguage.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ew {
namespace {

TEST(SystemLanguage, LocalesMapToTheGamesLanguageNames) {
    // The separator may be `-` or `_`, and letter case does not matter ("FR_ca" is French). For
    // Chinese the region or script picks the variant: CN gives simplified, TW and Hant
    // traditional.
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"},          {"en_US", "English"},
        {"de-AT", "German"},        {"de-DE", "German"},
        {"pt-BR", "Portuguese"},   {"pt_PT", "Portuguese"},        {"pt_BR", "Portuguese"},
        {"ru", "Russian"},          {"FR_ca", "French"},
        {"zh_CN", "ChineseSimplified"}, {"zh-Hant", "ChineseTraditional"},
        {"zh_TW", "ChineseTraditional"}, {"nb_NO", "Norwegian"},
        {"hu", "Hungarian"},        {"xx", "Unknown"},
        {"", "Unknown"},
    };
    for (const auto& [locale, name] : cases) {
        EXPECT_EQ(languageName(languageFromLocale(locale)), name) << locale;
    }
}

TEST(SystemLanguage, TheFirstPreferredLocaleTheGameKnowsIsTheLanguage) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"de-DE"}, "German"},
        {{"pt-BR"}, "Portuguese"},
        {{"es_MX", "en_US"}, "Spanish"},
        {{"xx", "fr"}, "French"},       // an unknown locale is passed over
        {{"C", "POSIX"}, "English"},    // what a bare system reports
        {{"xx"}, "English"},
        {{}, "English"},
    };
    for (const auto& [locales, name] : cases) {
        // An empty list has no locales[0] to print, hence the "none".
        EXPECT_EQ(languageName(languageFromLocales(locales)), name) << (locales.empty() ? "none" : locales[0]);
    }
}

TEST(SystemLanguage, TheDevicesLanguageComesFromItsLocaleSettings) {
    // SDL reads LANG, then the fallbacks of LANGUAGE.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* v = std::getenv(name);
        // Copied into a string because the pointer from getenv may not survive the setenv calls
        // below; nullopt keeps an unset variable apart from an empty one.
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto lang = saved("LANG"), language = saved("LANGUAGE");
    struct Case {
        const char* lang;
        const char* language;
        SystemLanguage expected;
    };
    // In the third case C and xx_XX are both passed over, so de_AT decides.
    const Case cases[] = {
        {"ru_RU.UTF-8", "", SystemLanguage::Russian},
        {"pt_BR.UTF-8", "en", SystemLanguage::Portuguese},
        {"C.UTF-8", "xx_XX:de_AT", SystemLanguage::German},
        {"C", "", SystemLanguage::English},
    };
    for (const Case& c : cases) {
        ::setenv("LANG", c.lang, 1);
        ::setenv("LANGUAGE", c.language, 1);
        EXPECT_EQ(languageName(Device::systemLanguage()), languageName(c.expected)) << c.lang << " " << c.language;
    }
    auto restore = [](const char* name, const std::optional<std::string>& v) {
        if (v) ::setenv(name, v->c_str(), 1); else ::unsetenv(name);
    };
    restore("LANG", lang);
    restore("LANGUAGE", language);
}

TEST(SystemLanguage, NamesRoundTripAndTheOverrideWins) {
    EXPECT_EQ(languageName(SystemLanguage::Arabic), "Arabic");
    EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
    EXPECT_EQ(languageFromName("Spanish"), SystemLanguage::Spanish);
    EXPECT_EQ(languageFromName("spanish"), std::nullopt) << "names are exact";
    // 27 is the length of the first three names with their separators: 11 + 8 + 8.
    EXPECT_EQ(languageNames().substr(0, 27), "Afrikaans, Arabic, Basque, ");
    Device::setLanguageOverride(SystemLanguage::German);
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::German);
    EXPECT_EQ(Device::languageOverride(), SystemLanguage::German);
    // A leftover override would win over the locale in later tests.
    Device::setLanguageOverride(std::nullopt);
    EXPECT_NE(Device::systemLanguage(), SystemLanguage::Unknown) << "the device's, or English";
}

}  // namespace
}  // namespace ew
