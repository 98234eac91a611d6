/*
 * Checks how the physics section of the project settings is parsed and what a bad one leads to.
 * Called directly, the parser throws, and a table pins the full text of the messages; read through
 * the physics world, a bad section is logged and the defaults take over. Layer names resolve
 * against the list the fixture sets up, so the expected results depend on its names and indices.
 */
#include <gtest/gtest.h>

#include <string>

#include "PhysicsFixture.h"
#include "platform/core/ContentError.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsSettings.h"

namespace ew::test {
namespace {

struct SettingsError {
    const char* section;
    const char* expected;
};

// gtest finds this overload by argument-dependent lookup and prints the JSON instead of the raw
// bytes of the struct.
void PrintTo(const SettingsError& c, std::ostream* os) {
    *os << c.section;
}

class PhysicsSettingsErrors : public PhysicsTest,
                              public ::testing::WithParamInterface<SettingsError> {};

TEST_P(PhysicsSettingsErrors, NameTheFileThePlaceAndTheFault) {
    try {
        PhysicsSettings::FromJson(nlohmann::json::parse(GetParam().section));
        FAIL() << "accepted";
    } catch (const ContentError& e) {
        // The whole text is compared, so a change of wording in the parser has to be made in the
        // table too.
        EXPECT_EQ(std::string(e.what()), GetParam().expected);
    }
}

// The path in a message ends at the element at fault: /physics/ignore/0/1 is the second layer of
// the first pair.
INSTANTIATE_TEST_SUITE_P(
    Table, PhysicsSettingsErrors,
    ::testing::Values(
        SettingsError{R"([1])", "content/project.json: /physics: expected an object, got a list"},
        SettingsError{R"({"gravty": [0, -9, 0]})",
                      "content/project.json: /physics/gravty: unknown key \"gravty\" in the "
                      "physics settings (did you "
                      "mean \"gravity\"?)"},
        SettingsError{R"({"gravity": [0, -9]})",
                      "content/project.json: /physics/gravity: expected [x, y, z], got a list"},
        SettingsError{R"({"ignore": [["Player"]]})",
                      "content/project.json: /physics/ignore/0: expected a pair of layers [a, b], "
                      "got a list"},
        SettingsError{R"({"ignore": [["Player", "Enemi"]]})",
                      "content/project.json: /physics/ignore/0/1: unknown layer \"Enemi\" (did you "
                      "mean \"Enemy\"?)"},
        SettingsError{R"({"ignore": [[3, 40]]})",
                      "content/project.json: /physics/ignore/0/1: layer 40 is not in 0..31"},
        SettingsError{
            R"({"ignore": {"Player": "Mate"}})",
            "content/project.json: /physics/ignore: expected a list of layer pairs, got an object"},
        SettingsError{R"({"queriesHitTriggers": 1})",
                      "content/project.json: /physics/queriesHitTriggers: expected true or false, "
                      "got a number"},
        SettingsError{R"({"solverIterations": 0})",
                      "content/project.json: /physics/solverIterations: must be in 1..100"}));

TEST_F(PhysicsTest, SettingsReadGravityTheMatrixAndTheQueryDefault) {
    const PhysicsSettings s = PhysicsSettings::FromJson(nlohmann::json::parse(
        R"({"gravity": [0, -20, 1], "ignore": [["Player", "Mate"]], "queriesHitTriggers": false, "solverIterations": 4})"));
    EXPECT_EQ(s.gravity, Vec3(0, -20, 1));
    EXPECT_FALSE(s.queriesHitTriggers);
    EXPECT_EQ(s.solverIterations, 4);
    // Player is layer 9 and Mate layer 12. The one pair in the file works in both directions, yet
    // Player still collides with itself.
    EXPECT_FALSE(s.Collide(9, 12));
    EXPECT_FALSE(s.Collide(12, 9));
    EXPECT_TRUE(s.Collide(9, 9));
    EXPECT_TRUE(s.Collide(0, 12));
}

TEST_F(PhysicsTest, ABadSectionIsLoggedAndTheDefaultsApply) {
    ProjectSettings::current().physics = nlohmann::json::parse(R"({"gravity": "down"})");
    // Counted after the section is set and before the service is used, so the one new error comes
    // from the call below.
    const auto errors = log::count(LogLevel::Error);
    EXPECT_EQ(physics().gravity(), Vec3(0, -9.81f, 0));
    EXPECT_EQ(log::count(LogLevel::Error), errors + 1);
}

}  // namespace
}  // namespace ew::test
