/*
 * Checks what loading animation content accepts and what it says when it refuses. Each error case
 * is a file with one fault, written beside a valid walk clip into a temporary folder and loaded
 * into the static AnimationLibrary; the whole message is compared, with its file, JSON pointer and
 * suggestion. The last two tests follow valid content from the library into controllers, scene
 * objects and their copies. The library is shared by the whole program, so it is cleared before
 * each load.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "AnimTestUtil.h"
#include "platform/anim/AnimationLibrary.h"
#include "platform/core/Content.h"
#include "platform/core/ContentError.h"
#include "platform/core/World.h"

namespace ew::test {
namespace {

// A valid clip that animates just "Hips", which is why the controller test below expects that
// single bone path.
const char* kWalk = R"({"length": 1, "loop": true, "bones": {"Hips": {"rotation": [[0, 0, 0, 0], [1, 0, 10, 0]]}}})";

// Loads the files into an emptied library and returns the ContentError's text. A load that
// succeeds returns an empty string, so a fault that goes unnoticed fails the comparison with the
// expected message. Other exceptions pass through and fail the test by themselves.
std::string loadError(const std::map<std::string, std::string>& files) {
    AnimationLibrary::clear();
    TempContent content(files);
    try {
        AnimationLibrary::loadContent(content.dir());
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

// One faulty file and the exact message it must cause; the label serves to name the case in test
// output.
struct ErrorCase {
    const char* what;
    std::string file;  // under content/
    std::string text;
    std::string expected;
};

// GoogleTest finds this by argument type and prints the label in place of the struct's raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class AnimationContentErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(AnimationContentErrors, NameTheFileThePlaceAndTheFault) {
    const ErrorCase& c = GetParam();
    // The valid walk clip is there in every case, so that "wlak" has a near name to suggest. A
    // case must use another path than clips/walk.json, since the map holds one entry per path.
    EXPECT_EQ(loadError({{"clips/walk.json", kWalk}, {c.file, c.text}}), c.expected);
}

// Wraps a comma-separated list of states in a controller with one layer and the parameters Speed
// and Go. The extra text lands inside the layer just before "states", so it must end with its own
// comma: passing "defaultState": "Idle", gives a layer that starts with that key.
std::string controller(const std::string& states, const std::string& extra = "") {
    return R"({"parameters": {"Speed": "float", "Go": "trigger"}, "layers": [{)" + extra + R"("states": [)" + states + "]}]}";
}

INSTANTIATE_TEST_SUITE_P(
    Clips, AnimationContentErrors,
    ::testing::Values(
        ErrorCase{"clip without length", "clips/a.json", R"({"loop": true})",
                  "content/clips/a.json: a clip needs a \"length\" in seconds"},
        ErrorCase{"misspelt clip key", "clips/a.json", R"({"length": 1, "lop": true})",
                  "content/clips/a.json: /lop: unknown key \"lop\" in a clip (did you mean \"loop\"?)"},
        ErrorCase{"keys out of order", "clips/a.json",
                  R"({"length": 1, "bones": {"Hips": {"rotation": [[0.5, 0, 0, 0], [0.2, 0, 0, 0]]}}})",
                  "content/clips/a.json: /bones/Hips/rotation/1: keys must be in time order"},
        ErrorCase{"key after the end", "clips/a.json",
                  R"({"length": 1, "bones": {"Hips": {"position": [[2, 0, 0, 0]]}}})",
                  "content/clips/a.json: /bones/Hips/position/0: key time 2 is outside the clip (0 to its length)"},
        ErrorCase{"short key", "clips/a.json", R"({"length": 1, "root": {"position": [[0, 1, 2]]}})",
                  "content/clips/a.json: /root/position/0: expected a key [time, x, y, z]"},
        ErrorCase{"text in a key of a nested bone", "clips/a.json",
                  R"({"length": 1, "bones": {"Hips/Tail": {"rotation": [[0, 0, "x", 0]]}}})",
                  "content/clips/a.json: /bones/Hips~1Tail/rotation/0/2: expected a number, got a string"},
        ErrorCase{"bone that animates nothing", "clips/a.json", R"({"length": 1, "bones": {"Hips": {}}})",
                  "content/clips/a.json: /bones/Hips: a bone animates nothing"},
        ErrorCase{"event without a method", "clips/a.json", R"({"length": 1, "events": [{"time": 0.5}]})",
                  "content/clips/a.json: /events/0: an event needs a \"function\""}));

// A suggestion appears just for a near miss: "wlak" is offered "walk", while "Idle" in a layer
// that has only "Walk" gets none. Within a condition, index 0 is the parameter and index 1 the
// comparison, so a message points at the part that is wrong. The duplicate state is reported at
// its second appearance, states/1. Cases about the parameters themselves, or about missing layers,
// write out the whole file because controller() fixes both.
INSTANTIATE_TEST_SUITE_P(
    Controllers, AnimationContentErrors,
    ::testing::Values(
        ErrorCase{"unknown clip", "animators/c.json", controller(R"({"name": "Walk", "clip": "wlak"})"),
                  "content/animators/c.json: /layers/0/states/0/clip: unknown clip \"wlak\" (did you mean \"walk\"?)"},
        ErrorCase{"unknown destination", "animators/c.json",
                  controller(R"({"name": "Walk", "transitions": [{"to": "Wak", "conditions": [["Go"]]}]})"),
                  "content/animators/c.json: /layers/0/states/0/transitions/0/to: unknown state \"Wak\" (did you "
                  "mean \"Walk\"?)"},
        ErrorCase{"unknown default state", "animators/c.json", controller(R"({"name": "Walk"})", R"("defaultState": "Idle", )"),
                  "content/animators/c.json: /layers/0/defaultState: unknown state \"Idle\""},
        ErrorCase{"unknown parameter", "animators/c.json",
                  controller(R"({"name": "Walk", "transitions": [{"to": "Walk", "conditions": [["Sped", ">", 1]]}]})"),
                  "content/animators/c.json: /layers/0/states/0/transitions/0/conditions/0/0: unknown parameter "
                  "\"Sped\" (did you mean \"Speed\"?)"},
        ErrorCase{"float compared for equality", "animators/c.json",
                  controller(R"({"name": "Walk", "transitions": [{"to": "Walk", "conditions": [["Speed", "==", 1]]}]})"),
                  "content/animators/c.json: /layers/0/states/0/transitions/0/conditions/0/1: floats are compared "
                  "with \">\" or \"<\", not \"==\""},
        ErrorCase{"trigger with a comparison", "animators/c.json",
                  controller(R"({"name": "Walk", "transitions": [{"to": "Walk", "conditions": [["Go", true]]}]})"),
                  "content/animators/c.json: /layers/0/states/0/transitions/0/conditions/0/1: a trigger condition "
                  "is just [\"Go\"]"},
        ErrorCase{"transition that would always fire", "animators/c.json",
                  controller(R"({"name": "Walk", "transitions": [{"to": "Walk"}]})"),
                  "content/animators/c.json: /layers/0/states/0/transitions/0: a transition needs conditions or an "
                  "exit time (otherwise it would fire every frame)"},
        ErrorCase{"exit time from any state", "animators/c.json",
                  controller(R"({"name": "Walk"})", R"("anyState": [{"to": "Walk", "exitTime": 1}], )"),
                  "content/animators/c.json: /layers/0/anyState/0/exitTime: a transition from any state has no exit time"},
        ErrorCase{"duplicate state", "animators/c.json", controller(R"({"name": "Walk"}, {"name": "Walk"})"),
                  "content/animators/c.json: /layers/0/states/1/name: a state named \"Walk\" exists already in this layer"},
        ErrorCase{"unknown behaviour", "animators/c.json",
                  controller(R"({"name": "Walk", "behaviours": [{"type": "ProbeBehavior"}]})"),
                  "content/animators/c.json: /layers/0/states/0/behaviours/0/type: unknown state behaviour "
                  "\"ProbeBehavior\" (did you mean \"ProbeBehaviour\"?)"},
        ErrorCase{"component that is not a behaviour", "animators/c.json",
                  controller(R"({"name": "Walk", "behaviours": [{"type": "Animator"}]})"),
                  "content/animators/c.json: /layers/0/states/0/behaviours/0/type: \"Animator\" is not a state "
                  "behaviour (it must derive from StateMachineBehaviour)"},
        ErrorCase{"misspelt behaviour field", "animators/c.json",
                  controller(R"({"name": "Walk", "behaviours": [{"type": "ProbeBehaviour", "lable": "x"}]})"),
                  "content/animators/c.json: /layers/0/states/0/behaviours/0/lable: unknown field \"lable\" in "
                  "ProbeBehaviour (did you mean \"label\"?)"},
        ErrorCase{"unknown parameter type", "animators/c.json", R"({"parameters": {"Speed": "flot"}, "layers": []})",
                  "content/animators/c.json: /parameters/Speed: expected a parameter type \"float\", \"int\", "
                  "\"bool\" or \"trigger\""},
        ErrorCase{"trigger with a default", "animators/c.json",
                  R"({"parameters": {"Go": {"type": "trigger", "default": true}}, "layers": []})",
                  "content/animators/c.json: /parameters/Go/default: a trigger has no default (it starts unset)"},
        ErrorCase{"no layers", "animators/c.json", R"({"parameters": {}})",
                  "content/animators/c.json: an animator controller needs \"layers\""}));

// The file name without its folder and extension is the key, and clips and controllers are
// separate sets: "walk" is found as a clip but not as a controller.
TEST(AnimationLibrary, LoadsClipsAndControllersByFileName) {
    AnimationLibrary::clear();
    TempContent content({{"clips/walk.json", kWalk},
                         {"animators/walker.json", controller(R"({"name": "Walk", "clip": "walk"})")}});
    AnimationLibrary::loadContent(content.dir());
    ASSERT_TRUE(AnimationLibrary::findClip("walk"));
    EXPECT_TRUE(AnimationLibrary::findClip("walk")->loop);
    AnimatorControllerPtr c = AnimationLibrary::findController("walker");
    ASSERT_TRUE(c);
    // Pointers are compared, so the state must share the library's clip object and not hold a copy
    // of it.
    EXPECT_EQ(c->layers[0].states[0].clip, AnimationLibrary::findClip("walk"));
    // The controller gathers the bone paths from the clips that its states use.
    EXPECT_EQ(c->bonePaths, (std::vector<std::string>{"Hips"}));
    EXPECT_FALSE(AnimationLibrary::findController("walk"));
}

// The project lists main.json alone, with its misspelt controller; good.json is outside the list
// and is built by its path. One folder can so serve both the working scene and the failing
// validation.
TEST(AnimationLibrary, AScenesAnimatorNamesItsControllerOrFailsWithItsPlace) {
    AnimationLibrary::clear();
    TempContent content({{"project.json", R"({"scenes": [{"name": "Main", "file": "scenes/main.json"}]})"},
                         {"clips/walk.json", kWalk},
                         {"animators/walker.json", controller(R"({"name": "Walk", "clip": "walk"})")},
                         {"scenes/good.json", R"({"objects": [{"name": "W", "components": [
                              {"type": "Animator", "controller": "walker", "humanBones": [{"bone": "Head", "path": "Hips"}]}]}]})"},
                         {"scenes/main.json", R"({"objects": [{"name": "W", "components": [
                              {"type": "Animator", "controller": "wlker"}]}]})"}});
    // The library is filled before any scene is built, because an Animator in a scene names its
    // controller and receives the library's object.
    AnimationLibrary::loadContent(content.dir());
    World world;
    Content loader(content.dir());
    loader.loadProject();
    loader.buildSceneFile(world, "scenes/good.json");
    auto* anim = world.Find("W")->GetComponent<Animator>();
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->controller, AnimationLibrary::findController("walker"));
    EXPECT_EQ(anim->humanBones.at(0).bone, HumanBodyBones::Head);
    // Instantiating copies the component but shares the controller, so both animators point at the
    // same object.
    GameObject* copy = world.Instantiate(*world.Find("W"));
    EXPECT_EQ(copy->GetComponent<Animator>()->controller, anim->controller);
    try {
        loader.validateScenes(world);
        // FAIL records the failure and returns from the test; it throws no ContentError, so the
        // handler below cannot hide it.
        FAIL() << "the misspelt controller was accepted";
    } catch (const ContentError& e) {
        EXPECT_STREQ(e.what(), "content/scenes/main.json: /objects/0/components/0/controller: unknown animator "
                               "controller \"wlker\" (did you mean \"walker\"?)");
    }
}

}  // namespace
}  // namespace ew::test
