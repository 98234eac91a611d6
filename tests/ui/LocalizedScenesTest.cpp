/*
 * Builds the real Menu scene from the source content and reads the texts of its active localized
 * objects, first in German through the device language and then in Russian through a direct
 * switch. A log sink gathers everything above Info while this runs, so a problem in loading the
 * content or the scene also fails the test. The language, the log sink and the GUI state outlive
 * the test's World, so the last lines put them back for the tests that follow.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "app/ContentLoader.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"
#include "platform/services/SystemLanguage.h"
#include "platform/ui/Text.h"
#include "ui/GameGUI.h"
#include "ui/XLocalization.h"
#include "ui/XLocalize.h"

namespace ew::test {
namespace {

// The Menu as the game builds it: every localized text shows its entry of the device's
// language, and follows a change of language at once.
TEST(LocalizedScenes, TheMenusTextsFollowTheLanguage) {
    TempStore store;
    std::vector<std::string> problems;
    log::setSink([&](LogLevel level, std::string_view text) {
        if (level != LogLevel::Info) problems.emplace_back(text);
    });
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    loadGameContent(content, world);
    XLocalization::Reset();
    Device::setLanguageOverride(SystemLanguage::German);
    world.setSceneBuilder([&](World& w, int index) { content.buildScene(w, index); });
    world.LoadSceneNow(ProjectSettings::current().sceneIndex("Menu"));
    world.Tick(1.0f / 60);

    auto texts = [&] {
        // Walks the world afresh on each call. No Tick runs between setLanguage and the second
        // reading, so a text that waited for the next frame would fail.
        std::vector<std::string> out;
        for (const auto& o : world.objects())
            if (o->GetComponent<XLocalize>() && o->activeInHierarchy()) out.push_back(o->GetComponent<ui::Text>()->text);
        return out;
    };
    EXPECT_THAT(texts(), ::testing::IsSupersetOf({"Spielen", "Einstellungen", "Beenden"}));
    XLocalization::setLanguage("Russian");
    EXPECT_THAT(texts(), ::testing::IsSupersetOf({"Играть", "Настройки", "Выход"}));
    EXPECT_THAT(problems, ::testing::IsEmpty());

    // The sink holds a reference to the local problems, so it has to go before the test returns.
    log::setSink(nullptr);
    GameGUI::Clear();
    XLocalization::Reset();
    Device::setLanguageOverride(std::nullopt);
}

}  // namespace
}  // namespace ew::test
