#include <gtest/gtest.h>

#include "platform/services/SystemLanguage.h"

namespace ew {
namespace {

TEST(SystemLanguage, LocalesMapToTheGamesLanguageNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"en", "English"},          {"en_US", "English"},
        {"de-AT", "German"},        {"pt_BR", "Portuguese"},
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

TEST(SystemLanguage, NamesRoundTripAndTheOverrideWins) {
    EXPECT_EQ(languageName(SystemLanguage::Arabic), "Arabic");
    EXPECT_EQ(static_cast<int>(SystemLanguage::English), 10);
    EXPECT_EQ(languageFromName("Spanish"), SystemLanguage::Spanish);
    EXPECT_EQ(languageFromName("spanish"), std::nullopt) << "names are exact";
    Device::setLanguageOverride(SystemLanguage::German);
    EXPECT_EQ(Device::systemLanguage(), SystemLanguage::German);
    Device::setLanguageOverride(std::nullopt);
    EXPECT_NE(Device::systemLanguage(), SystemLanguage::Unknown) << "the device's, or English";
}

}  // namespace
}  // namespace ew
