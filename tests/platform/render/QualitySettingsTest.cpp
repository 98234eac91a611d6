/*
 * Loads quality level lists from JSON and checks the values read, the defaults for omitted keys,
 * the clamping of the chosen level and the error for a malformed list. The levels and the chosen
 * index are static state shared by the whole process, so a load in one test would leak into the
 * next; the fixture therefore puts the built-in levels back after each test.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/core/ContentError.h"
#include "platform/render/QualitySettings.h"

namespace ew {
namespace {

struct QualityFixture : ::testing::Test {
    void TearDown() override { QualitySettings::reset(); }
};

TEST_F(QualityFixture, ReadsTheProjectsLevels) {
    QualitySettings::load(nlohmann::json::parse(R"([
        {"name": "Low", "resolutionScale": 0.5, "shadows": false, "foliageDensity": 0},
        {"name": "High", "shadows": true, "shadowMapSize": 2048, "shadowTaps": 1,
         "terrainShadows": false, "drawDistance": 900}
    ])"));
    ASSERT_EQ(QualitySettings::levelCount(), 2);
    EXPECT_EQ(QualitySettings::names(), (std::vector<std::string>{"Low", "High"}));
    EXPECT_FLOAT_EQ(QualitySettings::level(0).resolutionScale, 0.5f);
    EXPECT_TRUE(QualitySettings::level(1).shadows);
    EXPECT_EQ(QualitySettings::level(1).shadowMapSize, 2048);
    EXPECT_EQ(QualitySettings::level(0).shadowTaps, 4) << "soft shadows unless a level says";
    EXPECT_EQ(QualitySettings::level(1).shadowTaps, 1);
    EXPECT_TRUE(QualitySettings::level(0).terrainShadows) << "the ground casts unless a level says";
    EXPECT_FALSE(QualitySettings::level(1).terrainShadows);
    // No level was chosen before this point. The built-in default is 2, which a list of two
    // entries cannot hold, so loading lowers it to 1.
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1)
        << "the level in force is clamped to the new list";
    QualitySettings::SetQualityLevel(7);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    QualitySettings::SetQualityLevel(0);
    EXPECT_FALSE(QualitySettings::current().shadows);
}

TEST_F(QualityFixture, BuiltInLevelsGrowFromFastToFine) {
    ASSERT_EQ(QualitySettings::levelCount(), 6);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 2);
    // Levels 0 and 1 go without shadows, 2 to 5 have them.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(QualitySettings::level(i).shadows, i >= 2) << i;
    for (int i = 1; i < 6; ++i) {
        EXPECT_GE(QualitySettings::level(i).drawDistance,
                  QualitySettings::level(i - 1).drawDistance);
        EXPECT_GE(QualitySettings::level(i).foliageDensity,
                  QualitySettings::level(i - 1).foliageDensity);
    }
}

TEST_F(QualityFixture, BadLevelsNameTheEntry) {
    // Each entry pairs a level list with the JSON pointer its error must carry. Pointers begin at
    // /quality although the list is parsed on its own, because they give the place within
    // project.json.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"name": "x"})", "/quality"},
        {R"([{"shadows": "yes"}])", "/quality/0/shadows"},
        {R"([{}, {"resolutionScale": 9}])", "/quality/1/resolutionScale"},
        {R"([{"shadow": true}])", "/quality/0/shadow"},
        {R"([3])", "/quality/0"},
        {R"([{"shadowTaps": 2}])", "/quality/0/shadowTaps"},
        {R"([{"shadowTaps": 4.5}])", "/quality/0/shadowTaps"},
        {R"([{"shadowTaps": "4"}])", "/quality/0/shadowTaps"},
        {R"([{"terrainShadows": 1}])", "/quality/0/terrainShadows"},
    };
    for (const auto& [text, pointer] : bad) {
        try {
            QualitySettings::load(nlohmann::json::parse(text));
            // Reached only if the load did not throw. The failure is not fatal, so the remaining
            // entries are still tried.
            ADD_FAILURE() << "accepted " << text;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "project.json");
            EXPECT_EQ(e.pointer(), pointer) << e.what();
        }
    }
}

}  // namespace
}  // namespace ew
