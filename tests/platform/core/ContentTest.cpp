/*
 * Checks how JSON content is read into a World and what message a fault in it produces. FieldBox
 * is the target: its described fields take both right and wrong values from a scene. The
 * table-driven tests write a project, a scene and sometimes a template through ContentDir, run
 * loadError and compare the whole message. The others build scenes and inspect the objects, or
 * start the game and read its exit status. Journal lines and class execution orders outlive a
 * World, so the test that uses them clears the first and restores the second.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ContentDir.h"
#include "Recorder.h"
#include "app/Game.h"
#include "platform/core/Content.h"
#include "platform/core/ContentError.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"

namespace ew::test {

/// A component with one field of every kind content can set.
class FieldBox : public Component {
    EW_COMPONENT(FieldBox, Component)
public:
    // Element type of the entries list. It describes its own fields, so the keys of an entry are
    // checked like those of a component: a second entry of {"levle": 2} is reported at
    // entries/1/levle.
    struct Entry {
        EW_STRUCT()
        std::string name;
        int level = 1;
        template <class F>
        static void Describe(F& f) {
            f("name", &Entry::name);
            // The range applies inside each entry of the list, so a level of 0 in the first entry
            // is refused at entries/0/level.
            f("level", &Entry::level, Range{1, 99});
        }
    };
    bool flag = false;
    // Even without a Range, content must give a whole number that fits an int: 2.5 and 1e300 are
    // both refused, with different messages.
    int count = 3;
    // With no Range of its own, the field still has limits of -1000000 and 1000000, which the
    // -1e300 case expects in its message.
    float speed = 1.5f;
    std::string text = "x";
    Vec3 offset;
    Vec3 extent{1, 1, 1};
    std::vector<float> weights;
    Color tint = Color::white();
    std::vector<Entry> entries;
    // Content writes {"ref": "hero"}; the id is looked up among the objects of the same file.
    Ref<GameObject> target;
    // Takes the same {"ref": id} form as target but resolves to the Recorder on that object. An
    // object without one is an error.
    Ref<Recorder> recorder;
    // Content writes {"template": "Pup"}, and the field then points at the template itself, not at
    // a new instance.
    Ref<GameObject> prefab;

    // Pairs each JSON key with a member pointer for the visitor. The keys are part of the expected
    // messages, as are the ranges, so a change here must be matched in the table below.
    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("flag", &FieldBox::flag);
        f("count", &FieldBox::count);
        f("speed", &FieldBox::speed);
        f("text", &FieldBox::text);
        f("offset", &FieldBox::offset);
        // The range holds for each of the three numbers and includes its ends: [0.5, 2, 1] loads,
        // while [1, 3, 1] fails at extent/1.
        f("extent", &FieldBox::extent, Range{0.5, 2});
        // Checked per element, not on the length of the list: [0, 0.5, 1.5] fails at weights/2.
        f("weights", &FieldBox::weights, Range{0, 1});
        f("tint", &FieldBox::tint);
        f("entries", &FieldBox::entries);
        f("target", &FieldBox::target);
        f("recorder", &FieldBox::recorder);
        f("prefab", &FieldBox::prefab);
    }
};
EW_REGISTER_COMPONENT(FieldBox)

namespace {

const char* kProject = R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}]})";

// Runs the loading steps in order and returns the text of the first ContentError. Templates come
// before scenes because scenes refer to them by name, so a fault in a template is reported before
// one in a scene. Exceptions of other types are not caught here and fail the test.
std::string loadError(const std::map<std::string, std::string>& files) {
    ContentDir c(files);
    World world;
    Content content(c.dir());
    try {
        content.loadProject();
        content.loadTemplates(world);
        content.validateScenes(world);
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

struct ErrorCase {
    const char* what;
    std::string scene;  // scenes/main.json
    std::string expected;
    std::string templ = "";  // templates/t.json
};

// gtest finds this overload through the namespace of ErrorCase and shows the label for a failing
// row; otherwise it would dump the bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class ContentErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ContentErrors, NameTheFileThePlaceAndTheFault) {
    std::map<std::string, std::string> files{{"project.json", kProject}, {"scenes/main.json", GetParam().scene}};
    // The template file is written only for rows that carry template text, so in the other rows no
    // template name is known.
    if (!GetParam().templ.empty()) files["templates/t.json"] = GetParam().templ;
    // Compares the full text, so file, JSON path, wording and suggestion must all match.
    EXPECT_EQ(loadError(files), GetParam().expected) << GetParam().what;
}

// Each expected message is the file, then the path of the value as keys and zero-based indexes,
// then the fault. For example, "heor" in the second object's first component gives
// /objects/1/components/0/target, and the suggestion "hero" comes from the ids in that file.
// "Wolf" gets no suggestion, as those rows define no templates. The last row has a scene without
// objects, so its error can only come from the template.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentErrors,
    ::testing::Values(
        ErrorCase{"malformed JSON", "{\"objects\": [\n  {\"name\": \"a\",}\n]}",
                  "content/scenes/main.json: malformed JSON at line 2, column 17: syntax error while "
                  "parsing object key - unexpected '}'; expected string literal"},
        ErrorCase{"unknown component", R"({"objects": [{"name": "a", "components": [{"type": "Spiner"}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/type: unknown component \"Spiner\" "
                  "(did you mean \"Spinner\"?)"},
        ErrorCase{"unknown field",
                  R"({"objects": [{"components": [{"type": "FieldBox", "cuont": 2}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/cuont: unknown field \"cuont\" in "
                  "FieldBox (did you mean \"count\"?)"},
        ErrorCase{"wrong type", R"({"objects": [{"components": [{"type": "FieldBox", "speed": "fast"}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/speed: expected a number, got a string"},
        ErrorCase{"fraction for an int", R"({"objects": [{"components": [{"type": "FieldBox", "count": 2.5}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/count: expected a whole number, got 2.5"},
        ErrorCase{"whole number beyond an int", R"({"objects": [{"components": [{"type": "FieldBox", "count": 1e300}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/count: expected a whole number from "
                  "-2147483648 to 2147483647, got 1e+300"},
        ErrorCase{"number beyond a float", R"({"objects": [{"components": [{"type": "FieldBox", "speed": -1e300}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/speed: expected a number from -1000000 to "
                  "1000000, got -1e+300"},
        ErrorCase{"vector component outside its field's range",
                  R"({"objects": [{"components": [{"type": "FieldBox", "extent": [1, 3, 1]}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/extent/1: expected a number from 0.5 to 2, got 3"},
        ErrorCase{"list element outside its field's range",
                  R"({"objects": [{"components": [{"type": "FieldBox", "weights": [0, 0.5, 1.5]}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/weights/2: expected a number from 0 to 1, got 1.5"},
        ErrorCase{"entry field outside its range",
                  R"({"objects": [{"components": [{"type": "FieldBox", "entries": [{"level": 0}]}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/entries/0/level: expected a whole number from "
                  "1 to 99, got 0"},
        ErrorCase{"short vector", R"({"objects": [{"position": [1, 2]}]})",
                  "content/scenes/main.json: /objects/0/position: expected [x, y, z], got a list of 2"},
        ErrorCase{"bad entry in a list of structs",
                  R"({"objects": [{"components": [{"type": "FieldBox", "entries": [{"name": "a"}, {"levle": 2}]}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/entries/1/levle: unknown field \"levle\" "
                  "in this entry (did you mean \"level\"?)"},
        ErrorCase{"unknown reference",
                  R"({"objects": [{"id": "hero"}, {"components": [{"type": "FieldBox", "target": {"ref": "heor"}}]}]})",
                  "content/scenes/main.json: /objects/1/components/0/target: no object with id \"heor\" in "
                  "this file (did you mean \"hero\"?)"},
        ErrorCase{"reference to a missing component",
                  R"({"objects": [{"id": "hero"}, {"components": [{"type": "FieldBox", "recorder": {"ref": "hero"}}]}]})",
                  "content/scenes/main.json: /objects/1/components/0/recorder: \"hero\" has no Recorder component"},
        ErrorCase{"unknown template field value",
                  R"({"objects": [{"components": [{"type": "FieldBox", "prefab": {"template": "Wolf"}}]}]})",
                  "content/scenes/main.json: /objects/0/components/0/prefab: unknown template \"Wolf\""},
        ErrorCase{"unknown template instance", R"({"objects": [{"template": "Wolf"}]})",
                  "content/scenes/main.json: /objects/0/template: unknown template \"Wolf\""},
        ErrorCase{"unknown object key", R"({"objects": [{"nmae": "a"}]})",
                  "content/scenes/main.json: /objects/0/nmae: unknown key \"nmae\" in an object (did you "
                  "mean \"name\"?)"},
        ErrorCase{"unknown layer", R"({"objects": [{"layer": "Enemi"}]})",
                  "content/scenes/main.json: /objects/0/layer: unknown layer \"Enemi\""},
        ErrorCase{"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})",
                  "content/scenes/main.json: /objects/1/id: id \"a\" is used twice in this file"},
        ErrorCase{"error inside a template", R"({"objects": []})",
                  "content/templates/t.json: /children/0/components/0/flag: expected true or false, got a number",
                  R"({"name": "T", "children": [{"components": [{"type": "FieldBox", "flag": 1}]}]})"}));

// The project names scenes/main.json but no such file is written; the message names the scene file
// and has no JSON path, since there is no text to point into.
TEST(Content, MissingSceneFileIsNamed) {
    EXPECT_EQ(loadError({{"project.json", kProject}}),
              "content/scenes/main.json: cannot be read (missing or not accessible)");
}

TEST(Content, SceneFilesMustStayInsideTheContentFolder) {
    EXPECT_EQ(loadError({{"project.json", R"({"scenes": [{"name": "x", "file": "../../etc/passwd"}]})"}}),
              "content/project.json: /scenes/0/file: scene files must lie inside the content folder");
}

TEST(Content, FieldsReferencesAndTemplatesLoad) {
    ContentDir c({{"project.json", kProject},
                  {"templates/t.json", R"({"name": "Pup", "components": [{"type": "Recorder"}]})"},
                  {"scenes/main.json", R"({"objects": [
                      {"id": "hero", "name": "Hero", "components": [{"type": "Recorder"}]},
                      {"name": "Box", "components": [{"type": "FieldBox", "flag": true, "count": 7,
                        "speed": 2.25, "text": "hi", "offset": [1, 2, 3], "tint": "#ff000080",
                        "extent": [0.5, 2, 1], "weights": [0, 1],
                        "entries": [{"name": "Bite", "level": 3}],
                        "target": {"ref": "hero"}, "recorder": {"ref": "hero"},
                        "prefab": {"template": "Pup"}}]},
                      {"template": "Pup", "name": "Pup 2", "position": [4, 0, 0]}]})"}});
    World world;
    Content content(c.dir());
    content.loadProject();
    content.loadTemplates(world);
    // Builds without calling validateScenes first, so this also covers buildScene on its own.
    content.buildScene(world, 0);
    auto* box = world.Find("Box")->GetComponent<FieldBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->flag);
    EXPECT_EQ(box->count, 7);
    EXPECT_FLOAT_EQ(box->speed, 2.25f);
    EXPECT_EQ(box->text, "hi");
    EXPECT_EQ(box->offset, Vec3(1, 2, 3));
    EXPECT_EQ(box->extent, Vec3(0.5f, 2, 1));  // a range includes its ends
    EXPECT_EQ(box->weights, (std::vector<float>{0, 1}));
    // The last two hex digits of "#ff000080" are alpha: 80 hex is 128, so a is 128/255, about
    // 0.502.
    EXPECT_NEAR(box->tint.a, 128.0f / 255, 1e-6);
    ASSERT_EQ(box->entries.size(), 1u);
    EXPECT_EQ(box->entries[0].level, 3);
    EXPECT_EQ(box->target.get(), world.Find("Hero"));
    EXPECT_EQ(box->recorder.get(), world.Find("Hero")->GetComponent<Recorder>());
    EXPECT_EQ(box->prefab.get(), world.findTemplate("Pup"));
    GameObject* pup = world.Find("Pup 2");
    ASSERT_NE(pup, nullptr);
    EXPECT_EQ(pup->transform().position(), Vec3(4, 0, 0));
    // The scene entry lists no components, so the Recorder must come from the template, while the
    // name and position come from the entry.
    EXPECT_NE(pup->GetComponent<Recorder>(), nullptr);
}

// The first object is valid and the second has a number for its scale. Even so, the valid one must
// not stay in the world after the throw.
TEST(Content, ABrokenSceneLeavesNothingBehind) {
    ContentDir c({{"project.json", kProject},
                  {"scenes/main.json", R"({"objects": [{"name": "ok"}, {"name": "bad", "scale": 1}]})"}});
    World world;
    Content content(c.dir());
    content.loadProject();
    EXPECT_THROW(content.buildScene(world, 0), ContentError);
    EXPECT_TRUE(world.objects().empty());
}

// "first" comes first in the file, but "second" carries the class with order -5 and so must wake
// before it. Index 2 is checked because each object writes Awake and then OnEnable.
TEST(Content, SceneCreationFollowsExecutionOrderAcrossTheWholeScene) {
    ContentDir c({{"project.json", R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}],
                                      "executionOrder": {"EarlyRecorder": -5}})"},
                  {"scenes/main.json", R"({"objects": [
                      {"name": "first", "components": [{"type": "Recorder"}]},
                      {"name": "second", "components": [{"type": "EarlyRecorder"}]}]})"}});
    journal().clear();
    {
        World world;
        Content content(c.dir());
        content.loadProject();
        content.buildScene(world, 0);
    }
    Content(c.dir()).loadProject();  // leaves the order as the file says; reset below
    // The order is held by the class, not by the World, so -5 would carry over into later tests in
    // the same process. Resetting before the ASSERT matters, because a failed ASSERT leaves the
    // function at once.
    EarlyRecorder::StaticClass().executionOrder = 0;
    ASSERT_GE(journal().size(), 4u);
    EXPECT_EQ(journal()[0], "second:Awake@0");
    EXPECT_EQ(journal()[2], "first:Awake@0");
}

// Runs the real entry point instead of Content alone: the ContentError has to end up as status 2
// and one prefixed line on stderr.
TEST(Content, BadContentExitsWithStatusTwo) {
    ContentDir c({{"project.json", kProject}, {"scenes/main.json", R"({"objects": [{"name": 3}]})"}});
    Options o;
    o.headless = true;
    o.frames = 1;
    o.content = c.dir().string();
    o.prefs = (c.dir().parent_path() / "prefs.json").string();
    testing::internal::CaptureStderr();
    int status = runGame(o);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "emberwing: content/scenes/main.json: /objects/0/name: expected a string, got a number\n");
}

}  // namespace
}  // namespace ew::test
