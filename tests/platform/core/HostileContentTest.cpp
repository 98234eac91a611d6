/*
 * Starts the whole game on content with values out of bounds, or with nesting or references that
 * go too far, and checks the exit status and the exact text on stderr. A table row holds just the
 * files that differ; the test lays them over a default project and an empty scene, writes them
 * with ContentDir and calls runGame with the options from headlessRun. Small string builders make
 * the scenes, sounds and deep nesting that would be too long to write out. Two further tests load
 * content that keeps within the limits and expect status 0, so a limit set too tight is noticed as
 * well.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ContentDir.h"
#include "app/Game.h"
#include "app/Options.h"

namespace ew::test {
namespace {

// Content a designer's typo, or a hostile file, can hold: the game must stop at start-up with
// exit status 2 and one line naming the file, the place in it and the limit, instead of
// overflowing, hanging, filling the disk or crashing.

const char* kProject = R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}]})";

// Joins n copies of s; n of 0 or less gives no text. JSON allows no trailing comma, so callers add
// the last element themselves: repeat("0, ", 99) + "0" is a list of 100. For nesting, the opening
// and closing parts are repeated equally often. With 20000 children, the root, the objects list
// and the first object make 3 levels and each child adds 2, so 3 + 2 × 63 = 129 is the first depth
// beyond 128, which is why the expected path repeats /children/0 63 times.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Wraps component JSON in a scene of one object, so the first component is reported under
// /objects/0/components/0. The text is inserted as it is, which lets a row pass very deep lists. A
// list in the axis field is at depth 6 (root, objects, object, components, component, axis), so
// the path with 123 more steps reaches 129, one past the limit of 128.
std::string scene(const std::string& components) {
    return R"({"objects": [{"name": "x", "components": [)" + components + "]}]}";
}

// Builds a sound of n very short voices. For 2000 voices the durations add up to only 20 seconds,
// so the row is about the number of voices and not about the length of the sound.
std::string voices(int n) {
    std::string out = R"({"voices": [)";
    // The separator goes before each voice except the first, which keeps the list valid JSON for
    // any n.
    for (int i = 0; i < n; ++i) out += std::string(i ? ", " : "") + R"({"duration": 0.01})";
    return out + "]}";
}

// Options for one headless frame on the given folder. They hold paths as text and do not keep the
// folder alive, so the ContentDir must outlive the runGame call.
Options headlessRun(const ContentDir& c) {
    Options o;
    o.headless = true;
    o.frames = 1;
    o.content = c.dir().string();
    // Placed beside content/ and not in it, so it is not part of the content, yet still in the
    // folder that ContentDir removes at the end.
    o.prefs = (c.dir().parent_path() / "prefs.json").string();
    return o;
}

// One row of the table: a label, the files that differ from the defaults, and the message expected
// for them.
struct Hostile {
    const char* what;
    std::map<std::string, std::string> files;  // under content/; project.json and the scene have defaults
    std::string expected;                      // the message after "emberwing: "
};

// Makes gtest show the label of a failing row. It must stay in the same namespace as Hostile to be
// found.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.what; }

// Ties the TEST_P to its table. gtest registers those tests under Values/HostileContent, so the
// plain TEST(HostileContent, ...) tests below form a separate suite and can share the name without
// sharing this fixture.
class HostileContent : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileContent, StopsTheGameWithStatusTwoNamingFilePlaceAndLimit) {
    // Both defaults are valid content, so a fault can only come from the files of the row.
    std::map<std::string, std::string> files{{"project.json", kProject},
                                             {"scenes/main.json", R"({"objects": []})"}};
    // Assignment through operator[] replaces a default of the same name. With insert the default
    // would be kept, and a row that gives its own project.json would test nothing.
    for (const auto& [name, text] : GetParam().files) files[name] = text;
    // Stays in scope past runGame; its destructor deletes the files the game reads.
    ContentDir c(files);
    // Capture begins right before the run and is ended before the checks. gtest allows only one
    // stderr capture at a time, so each start needs its matching GetCapturedStderr.
    testing::internal::CaptureStderr();
    const int status = runGame(headlessRun(c));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    // Compares everything written to stderr, so a second line, such as a warning or a follow-up
    // error, fails the row too.
    EXPECT_EQ(err, "emberwing: " + GetParam().expected + "\n");
}

// Many rows sit just past a limit: 1001 curve keys against 1000, 51 object levels against 50.
// Layer 4294967297 is 2^32 + 1, which would turn into layer 1 if cut to 32 bits. The long sound
// has 41 notes, each counted with its release: 41 × (0.5 + 9) = 389.5 seconds, reported as 389.
// 1e300 fits a double and is reported by the field's range, whereas 1e999 does not and is reported
// with its line and column. The two-template cycle is reported at the reference in a.json, with
// the names in the order they are followed.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileContent,
    ::testing::Values(
        Hostile{"an int field written 1e300",
                {{"scenes/main.json", scene(R"({"type": "MeshRenderer", "seed": 1e300})")}},
                "content/scenes/main.json: /objects/0/components/0/seed: expected a whole number from "
                "-2147483648 to 2147483647, got 1e+300"},
        Hostile{"grass beyond any terrain",
                {{"scenes/main.json", scene(R"({"type": "Terrain", "grassCount": 2147483647})")}},
                "content/scenes/main.json: /objects/0/components/0/grassCount: expected a whole number from "
                "0 to 200000, got 2147483647"},
        Hostile{"a crowd no frame can move",
                {{"scenes/main.json", scene(R"({"type": "RegionController", "mobcount": 2000000})")}},
                "content/scenes/main.json: /objects/0/components/0/mobcount: expected a whole number from "
                "1 to 500, got 2000000"},
        Hostile{"a region of no monsters",
                {{"scenes/main.json", scene(R"({"type": "RegionController", "mobcount": 0})")}},
                "content/scenes/main.json: /objects/0/components/0/mobcount: expected a whole number from "
                "1 to 500, got 0"},
        Hostile{"a fixed step of a tenth of a microsecond",
                {{"project.json", R"({"fixedTimestep": 1e-7})"}},
                "content/project.json: /fixedTimestep: expected a number from 0.001 to 1, got 1e-07"},
        Hostile{"two thousand voices in one sound", {{"sounds/hum.json", voices(2000)}},
                "content/sounds/hum.json: /voices: a sound has at most 32 voices, got 2000"},
        Hostile{"a sound that renders ten minutes",
                {{"sounds/hum.json",
                  R"({"voices": [{"duration": 0.5, "envelope": {"release": 9}, "notes": [)" +
                      repeat("0, ", 40) + "0]}]}"}},
                "content/sounds/hum.json: /voices: the voices render 389 seconds of sound in all, more than 120"},
        Hostile{"a voice of a hundred notes",
                {{"sounds/hum.json", R"({"voices": [{"duration": 0.01, "notes": [)" + repeat("0, ", 99) + "0]}]}"}},
                "content/sounds/hum.json: /voices/0/notes: a voice plays at most 64 notes, got 100"},
        Hostile{"a terrain of no size",
                {{"scenes/main.json", scene(R"({"type": "Terrain", "size": 0})")}},
                "content/scenes/main.json: /objects/0/components/0/size: expected a number from 1 to 100000, got 0"},
        Hostile{"water of negative width",
                {{"scenes/main.json", scene(R"({"type": "Water", "size": [-5, 10]})")}},
                "content/scenes/main.json: /objects/0/components/0/size/0: expected a number from 0.01 to 100000, "
                "got -5"},
        Hostile{"a flat box collider",
                {{"scenes/main.json", scene(R"({"type": "BoxCollider", "size": [1, 0, 1]})")}},
                "content/scenes/main.json: /objects/0/components/0/size/1: expected a number from 0.001 to 100000, "
                "got 0"},
        Hostile{"a camera that sees nothing",
                {{"scenes/main.json", scene(R"({"type": "Camera", "fieldOfView": 0})")}},
                "content/scenes/main.json: /objects/0/components/0/fieldOfView: expected a number from 1 to 179, "
                "got 0"},
        Hostile{"a position beyond a float",
                {{"scenes/main.json", R"({"objects": [{"position": [0, 1e300, 0]}]})"}},
                "content/scenes/main.json: /objects/0/position/1: expected a number from -100000 to 100000, "
                "got 1e+300"},
        Hostile{"a float field beyond a float",
                {{"scenes/main.json", scene(R"({"type": "Spinner", "degreesPerSecond": 1e300})")}},
                "content/scenes/main.json: /objects/0/components/0/degreesPerSecond: expected a number from "
                "-1000000 to 1000000, got 1e+300"},
        Hostile{"a layer that wraps around",
                {{"scenes/main.json", R"({"objects": [{"layer": 4294967297}]})"}},
                "content/scenes/main.json: /objects/0/layer: layer 4294967297 is not in 0..31"},
        Hostile{"a curve of more keys than a frame can sort",
                {{"scenes/main.json",
                  scene(R"({"type": "DamageText", "curve": [)" + repeat("[0, 0], ", 1000) + "[0, 0]]}")}},
                "content/scenes/main.json: /objects/0/components/0/curve/keys: a curve has at most 1000 keys, "
                "got 1001"},
        Hostile{"1e999 in a scene",
                {{"scenes/main.json", R"({"objects": [{"position": [0, 1e999, 0]}]})"}},
                "content/scenes/main.json: /objects/0/position/1: the number 1e999 is too large (line 1, column 31)"},
        Hostile{"1e999 in the project", {{"project.json", "{\"fixedTimestep\":\n  1e999}"}},
                "content/project.json: /fixedTimestep: the number 1e999 is too large (line 2, column 3)"},
        Hostile{"1e999 in a template", {{"templates/t.json", R"({"name": "T", "scale": [1e999, 1, 1]})"}},
                "content/templates/t.json: /scale/0: the number 1e999 is too large (line 1, column 25)"},
        Hostile{"1e999 in a sound", {{"sounds/s.json", R"({"voices": [{"volume": -1e999}]})"}},
                "content/sounds/s.json: /voices/0/volume: the number -1e999 is too large (line 1, column 24)"},
        Hostile{"1e999 in a clip", {{"clips/c.json", R"({"length": 1e999})"}},
                "content/clips/c.json: /length: the number 1e999 is too large (line 1, column 12)"},
        Hostile{"1e999 in an animator",
                {{"animators/a.json", R"({"parameters": {"s": {"type": "float", "default": 1e999}}})"}},
                "content/animators/a.json: /parameters/s/default: the number 1e999 is too large (line 1, column "
                "51)"},
        Hostile{"a clip longer than an hour", {{"clips/c.json", R"({"length": 1e300})"}},
                "content/clips/c.json: /length: expected a number from 0.001 to 3600, got 1e+300"},
        Hostile{"gravity beyond a float", {{"project.json", R"({"physics": {"gravity": [0, -1e300, 0]}})"}},
                "content/project.json: /physics/gravity/1: expected a number from -1000 to 1000, got -1e+300"},
        Hostile{"objects nested 51 deep",
                {{"scenes/main.json", R"({"objects": [)" + repeat(R"({"children": [)", 50) + "{}" +
                                          repeat("]}", 50) + "]}"}},
                "content/scenes/main.json: /objects/0" + repeat("/children/0", 49) +
                    "/children: objects are nested more than 50 deep"},
        Hostile{"twenty thousand nested objects",
                {{"scenes/main.json", R"({"objects": [)" + repeat(R"({"children": [)", 20000) + "{}" +
                                          repeat("]}", 20000) + "]}"}},
                "content/scenes/main.json: /objects/0" + repeat("/children/0", 63) +
                    ": lists and objects are nested more than 128 deep"},
        Hostile{"lists nested in a field",
                {{"scenes/main.json", scene(R"({"type": "Spinner", "axis": )" + repeat("[", 200) +
                                            repeat("]", 200) + "}")}},
                "content/scenes/main.json: /objects/0/components/0/axis" + repeat("/0", 123) +
                    ": lists and objects are nested more than 128 deep"},
        Hostile{"a template that spawns itself",
                {{"templates/wolf.json", R"({"name": "Wolf", "children": [{"name": "Den", "components": [
                      {"type": "RegionController", "templates": [{"template": "Wolf"}]}]}]})"}},
                "content/templates/wolf.json: /children/0/components/0/templates/0: template \"Wolf\" refers to "
                "itself: every instance would make another"},
        Hostile{"templates that spawn each other",
                {{"templates/a.json", R"({"name": "Wolf", "children": [{"name": "Den", "components": [
                      {"type": "RegionController", "templates": [{"template": "Troll"}]}]}]})"},
                 {"templates/b.json", R"({"name": "Troll", "components": [
                      {"type": "PoolShowcase", "prefab": {"template": "Wolf"}}]})"}},
                "content/templates/a.json: /children/0/components/0/templates/0: templates refer to each other in "
                "a cycle: \"Wolf\" → \"Troll\" → \"Wolf\" (every instance would make another)"},
        Hostile{"an unknown services key",
                {{"project.json", R"({"services": {"packageIdentifer": "com.emberwing.game"}})"}},
                "content/project.json: /services/packageIdentifer: unknown key \"packageIdentifer\" in the "
                "services settings (did you mean \"packageIdentifier\"?)"},
        Hostile{"a publisher id that is a number", {{"project.json", R"({"services": {"publisherId": 7}})"}},
                "content/project.json: /services/publisherId: expected a string, got a number"},
        Hostile{"a services section that is a list", {{"project.json", R"({"services": []})"}},
                "content/project.json: /services: expected an object, got a list"},
        Hostile{"a package identifier with a query",
                {{"project.json", R"({"services": {"packageIdentifier": "com.game&x=1"}})"}},
                "content/project.json: /services/packageIdentifier: \"com.game&x=1\" is not a package identifier "
                "(two or more parts separated by dots, each a letter followed by letters, digits or underscores, "
                "like \"com.emberwing.game\")"},
        Hostile{"a short publisher id", {{"project.json", R"({"services": {"publisherId": "4d3b9f"}})"}},
                "content/project.json: /services/publisherId: a publisher id is 32 lowercase hexadecimal "
                "characters, got \"4d3b9f\""},
        Hostile{"a store base that runs a program",
                {{"project.json", R"({"services": {"storeBase": "file:///bin/sh"}})"}},
                "content/project.json: /services/storeBase: expected an https:// or market:// link without a "
                "query, spaces or quotes (at most 2000 characters), got \"file:///bin/sh\""},
        Hostile{"a store base with its own query",
                {{"project.json", R"({"services": {"storeBase": "https://store.example/?x=1"}})"}},
                "content/project.json: /services/storeBase: expected an https:// or market:// link without a "
                "query, spaces or quotes (at most 2000 characters), got \"https://store.example/?x=1\""}));

// The counterpart of the row with 51 levels. Here 49 wrappers and the innermost {} make exactly 50
// objects inside each other, the deepest nesting allowed. In JSON terms that is 3 + 2 × 49 = 101
// levels, well under 128, so the limit on objects is the one being tested.
TEST(HostileContent, FiftyLevelsOfObjectsStillLoad) {
    ContentDir c({{"project.json", kProject},
                  {"scenes/main.json", R"({"objects": [)" + repeat(R"({"children": [)", 49) + "{}" +
                                           repeat("]}", 49) + "]}"}});
    EXPECT_EQ(runGame(headlessRun(c)), 0);
}

TEST(HostileContent, TheGamesOwnServicesSettingsPass) {
    ContentDir c({{"project.json", R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}],
                     "services": {"packageIdentifier": "com.emberwing.game",
                                  "publisherId": "4d3b9f0c2a6e41b8a7c5e19d0f2b6a83",
                                  "storeBase": "market://details"}})"},
                  {"scenes/main.json", R"({"objects": []})"}});
    // Status 0 shows that the settings were accepted at start-up; the values themselves are not
    // looked at.
    EXPECT_EQ(runGame(headlessRun(c)), 0);
}

}  // namespace
}  // namespace ew::test
