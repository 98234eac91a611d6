/*
 * Plays small JSON-built controllers on a three-bone rig and checks, frame by frame, which state
 * is current, what the journal recorded and where the bones and root end up. A test builds a Rig,
 * sets parameters or calls Play or CrossFade, advances the world with frames(), then reads the
 * animator, the transforms or animJournal(). Parameters are set before the frame that should react
 * to them, as transitions are taken during a tick. The journal, the time scale and
 * ProbeBehaviour::recordUpdates live outside the rig, so their order of use matters within a test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../math/MathTestUtil.h"
#include "AnimTestUtil.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/math/Mathf.h"

namespace ew::test {
namespace {

// The expected frame numbers depend on this step. Event times such as 0.32 and 0.52 lie between
// two frames, so rounding cannot move them: frame 6 ends at 0.30 s and frame 7 at 0.35 s.
constexpr float kDt = 0.05f;  // 20 frames per second keeps frame counts easy to read

// One cycle per second; the hips turn 90° about X over the cycle, the root walks 1.5 units forward.
const char* kWalkClip = R"({"length": 1, "loop": true,
    "bones": {"Hips": {"rotation": [[0, 0, 0, 0], [1, 90, 0, 0]]},
              "Hips/Spine": {"position": [[0, 0, 1, 0], [1, 0, 2, 0]]}},
    "root": {"position": [[0, 0, 0, 0], [1, 0, 0, 1.5]]},
    "events": [{"time": 0.52, "function": "step"}]})";
// Holds the hips unturned, so in a blend with another clip the hips' angle directly shows that
// clip's share.
const char* kIdleClip = R"({"length": 1, "loop": true, "bones": {"Hips": {"rotation": [[0, 0, 0, 0], [1, 0, 0, 0]]}}})";
// Half a second, once; the hit lands at 0.32 s.
const char* kSkillClip = R"({"length": 0.5, "bones": {"Hips": {"rotation": [[0, 0, 45, 0], [0.5, 0, 45, 0]]}},
    "events": [{"time": 0.32, "function": "hit", "string": "Bite"}]})";

// The names given here are the ones the controllers' "clip" entries refer to; a state naming
// another clip needs it added to this list.
std::vector<AnimationClipPtr> standardClips() {
    return {clipFromJson("walk", kWalkClip), clipFromJson("idle", kIdleClip), clipFromJson("skill", kSkillClip)};
}

/// A walker rig: Walker / Hips / Spine, with an Animator and an EventProbe on the root.
struct Rig {
    // The pointers below refer to objects made in this world and are not freed by the rig, so they
    // must not be used after it is gone.
    World world;
    GameObject* root;
    Transform* hips;
    Transform* spine;
    Animator* anim;

    // Building the rig runs no frame: the animator gets its controller after it is added, and the
    // first step comes with the first frames() call.
    explicit Rig(AnimatorControllerPtr controller, bool probe = true) {
        root = world.CreateGameObject("Walker");
        // The clips address bones by path from the animator's object, so these names and their
        // nesting must match "Hips" and "Hips/Spine".
        hips = &world.CreateGameObject("Hips", &root->transform())->transform();
        spine = &world.CreateGameObject("Spine", hips)->transform();
        if (probe) root->AddComponent<EventProbe>();
        anim = root->AddComponent<Animator>();
        anim->controller = std::move(controller);
        // The journal is shared by all rigs. Clearing it last drops whatever an earlier rig
        // recorded, so a test that builds a second rig must check the first one's entries before
        // that.
        animJournal().clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
    // Gives the name of the layer's current state, which during a blend is still the state being
    // left. The state info is asked name by name: a playing state missing from the list reads "?",
    // and a layer with no valid state reads "none".
    std::string state(int layer = 0) const {
        AnimatorStateInfo s = anim->GetCurrentAnimatorStateInfo(layer);
        // A test that adds a state under a new name must add it here too, or its comparisons see
        // "?".
        for (const char* name : {"Idle", "Walk", "Skill", "Other", "Dead", "Back"}) {
            if (s.IsName(name)) return name;
        }
        return s.valid ? "?" : "none";
    }
};

// --- conditions ---

struct ConditionCase {
    const char* what;
    const char* type;       // parameter type
    const char* condition;  // JSON condition on parameter "p"
    float value;            // value given to "p" (ints and bools converted)
    bool fires;
};

// GoogleTest finds this overload by argument type and prints the case's description when it fails,
// instead of the raw bytes of the struct.
void PrintTo(const ConditionCase& c, std::ostream* os) { *os << c.what; }

class AnimatorConditions : public ::testing::TestWithParam<ConditionCase> {};

// Puts the condition on the only way from Idle to Walk and sets "p" before the first frame. One
// frame is enough, because the first step both enters the default state and tests its transitions.
TEST_P(AnimatorConditions, FireExactlyWhenTheyHold) {
    const ConditionCase& c = GetParam();
    std::string json = std::string(R"({"parameters": {"p": ")") + c.type + R"("}, "layers": [{"states": [
        {"name": "Idle", "clip": "idle", "transitions": [{"to": "Walk", "conditions": [)" + c.condition + R"(]}]},
        {"name": "Walk", "clip": "walk"}]}]})";
    Rig rig(controllerFromJson(json, standardClips()));
    std::string type = c.type;
    if (type == "float") rig.anim->SetFloat("p", c.value);
    if (type == "int") rig.anim->SetInteger("p", static_cast<int>(c.value));
    if (type == "bool") rig.anim->SetBool("p", c.value != 0);
    // A trigger can only be set, not given a value, so 0 here means it is left untouched.
    if (type == "trigger" && c.value != 0) rig.anim->SetTrigger("p");
    rig.frames(1);
    EXPECT_EQ(rig.state(), c.fires ? "Walk" : "Idle");
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorConditions,
    ::testing::Values(ConditionCase{"float above, above", "float", R"(["p", ">", 0.5])", 0.6f, true},
                      ConditionCase{"float above, equal", "float", R"(["p", ">", 0.5])", 0.5f, false},
                      ConditionCase{"float below, below", "float", R"(["p", "<", 0.5])", 0.4f, true},
                      ConditionCase{"float below, above", "float", R"(["p", "<", 0.5])", 0.7f, false},
                      ConditionCase{"int equals, equal", "int", R"(["p", "==", 2])", 2, true},
                      ConditionCase{"int equals, other", "int", R"(["p", "==", 2])", 3, false},
                      ConditionCase{"int not equal, other", "int", R"(["p", "!=", 2])", 3, true},
                      ConditionCase{"int not equal, equal", "int", R"(["p", "!=", 2])", 2, false},
                      ConditionCase{"int above, negative", "int", R"(["p", ">", -1])", -1, false},
                      ConditionCase{"int below", "int", R"(["p", "<", 0])", -1, true},
                      ConditionCase{"bool true, set", "bool", R"(["p", true])", 1, true},
                      ConditionCase{"bool true, clear", "bool", R"(["p", true])", 0, false},
                      ConditionCase{"bool shorthand, set", "bool", R"(["p"])", 1, true},
                      ConditionCase{"bool false, clear", "bool", R"(["p", false])", 0, true},
                      ConditionCase{"bool false, set", "bool", R"(["p", false])", 1, false},
                      ConditionCase{"trigger set", "trigger", R"(["p"])", 1, true},
                      ConditionCase{"trigger not set", "trigger", R"(["p"])", 0, false}));

// Holds one of two conditions back: with Skill at 1 the trigger alone must neither fire the
// transition nor be used up, so that changing Skill to 2 later is enough without setting Attack
// again.
TEST(Animator, AllConditionsOfATransitionMustHold) {
    Rig rig(controllerFromJson(R"({"parameters": {"Attack": "trigger", "Skill": "int"}, "layers": [{"states": [
        {"name": "Idle", "clip": "idle", "transitions": [{"to": "Skill", "conditions": [["Attack"], ["Skill", "==", 2]]}]},
        {"name": "Skill", "clip": "skill"}]}]})", standardClips()));
    rig.anim->SetTrigger("Attack");
    rig.anim->SetInteger("Skill", 1);
    rig.frames(2);
    EXPECT_EQ(rig.state(), "Idle");
    EXPECT_TRUE(rig.anim->GetTrigger("Attack")) << "an unused trigger stays set";
    rig.anim->SetInteger("Skill", 2);
    rig.frames(1);
    EXPECT_EQ(rig.state(), "Skill");
    EXPECT_FALSE(rig.anim->GetTrigger("Attack")) << "the transition that used it consumed it";
}

TEST(Animator, ATriggerIsConsumedOnceAndOnlyByTheTransitionThatFires) {
    // Idle → Walk and Walk → Idle on the same trigger: one SetTrigger moves one step only.
    Rig rig(controllerFromJson(R"({"parameters": {"Go": "trigger", "Other": "trigger"}, "layers": [{"states": [
        {"name": "Idle", "clip": "idle", "transitions": [{"to": "Walk", "conditions": [["Go"]]}]},
        {"name": "Walk", "clip": "walk", "transitions": [{"to": "Idle", "conditions": [["Go"]]},
                                                         {"to": "Other", "conditions": [["Other"]]}]},
        {"name": "Other"}]}]})", standardClips()));
    rig.anim->SetTrigger("Other");  // set early: nothing in Idle tests it, so it waits
    rig.anim->SetTrigger("Go");
    // A layer takes one transition per step here: Go leads to Walk, and Walk's transition on
    // Other, already set, has to wait for the next frame.
    rig.frames(1);
    EXPECT_EQ(rig.state(), "Walk");
    EXPECT_FALSE(rig.anim->GetTrigger("Go"));
    EXPECT_TRUE(rig.anim->GetTrigger("Other"));
    // Go was used up in frame 1, so Walk's first transition, back to Idle, does not hold and the
    // second one is taken.
    rig.frames(1);
    EXPECT_EQ(rig.state(), "Other") << "the waiting trigger fires the first transition that tests it";
    rig.anim->SetTrigger("Go");
    rig.anim->ResetTrigger("Go");
    rig.frames(2);
    EXPECT_EQ(rig.state(), "Other");
}

// --- exit time ---

struct ExitTimeCase {
    const char* what;
    const char* clip;  // "walk" loops, "skill" (0.5 s) does not
    // Counted in lengths of the clip, not seconds: 0.5 on the half-second "skill" is 0.25 s, which
    // is frame 5, and 2.0 on the looping "walk" is two full cycles.
    float exitTime;
    int expectedFrame;  // frame (of 0.05 s) on which the state changes
};

void PrintTo(const ExitTimeCase& c, std::ostream* os) { *os << c.what; }

class AnimatorExitTime : public ::testing::TestWithParam<ExitTimeCase> {};

// Steps one frame at a time and notes the first frame that shows the new state. The transition has
// no duration, so the state changes on the very frame that reaches the exit time.
TEST_P(AnimatorExitTime, LeavesOnTheFrameThePlayedTimeReachesIt) {
    const ExitTimeCase& c = GetParam();
    std::string json = std::string(R"({"layers": [{"states": [{"name": "Idle", "clip": ")") + c.clip +
                       R"(", "transitions": [{"to": "Other", "exitTime": )" + std::to_string(c.exitTime) +
                       R"(}]}, {"name": "Other"}]}]})";
    Rig rig(controllerFromJson(json, standardClips()));
    int changed = -1;
    // Stops after 3 s of play, well beyond the latest expected frame, 40. A state that is never
    // left keeps changed at -1, which matches no case.
    for (int f = 1; f <= 60 && changed < 0; ++f) {
        rig.frames(1);
        if (rig.state() == "Other") changed = f;
    }
    EXPECT_EQ(changed, c.expectedFrame);
}

// The first step enters the default state and plays its first 0.05 s: frame f has played f × 0.05 s.
INSTANTIATE_TEST_SUITE_P(Table, AnimatorExitTime,
                         ::testing::Values(ExitTimeCase{"loop, part of a cycle", "walk", 0.75f, 15},
                                           ExitTimeCase{"loop, two cycles", "walk", 2.0f, 40},
                                           ExitTimeCase{"once, at the end", "skill", 1.0f, 10},
                                           ExitTimeCase{"once, half way", "skill", 0.5f, 5}));

// An exit time is a lower bound, not a single moment. After 30 frames the clip has played 1.5 s, a
// normalized time of 3, and the transition still fires on the first frame after its condition
// comes true.
TEST(Animator, AnExitTimeWithAConditionWaitsForBoth) {
    Rig rig(controllerFromJson(R"({"parameters": {"done": "bool"}, "layers": [{"states": [
        {"name": "Skill", "clip": "skill", "transitions": [{"to": "Idle", "exitTime": 1, "conditions": [["done"]]}]},
        {"name": "Idle", "clip": "idle"}]}]})", standardClips()));
    rig.frames(30);  // well past the end of the half-second clip
    EXPECT_EQ(rig.state(), "Skill");
    EXPECT_GT(rig.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 2.0f) << "time keeps counting past the end";
    rig.anim->SetBool("done", true);
    rig.frames(1);
    EXPECT_EQ(rig.state(), "Idle");
}

// --- any state ---

TEST(Animator, AnyStateTransitionsComeFirstAndMayRestartTheirState) {
    // Die would lead from Idle to Walk by the state's own transition and to Dead by the any-state
    // one, so the state reached shows which was tried first.
    const char* json = R"({"parameters": {"Die": "trigger", "Hit": "trigger"}, "layers": [{"states": [
        {"name": "Idle", "clip": "idle", "transitions": [{"to": "Walk", "conditions": [["Die"]]}]},
        {"name": "Walk", "clip": "walk"},
        {"name": "Dead", "behaviours": [{"type": "ProbeBehaviour", "label": "dead"}]},
        {"name": "Skill", "clip": "skill", "behaviours": [{"type": "ProbeBehaviour", "label": "hit"}]}],
      "anyState": [{"to": "Dead", "conditions": [["Die"]], "canTransitionToSelf": false},
                   {"to": "Skill", "conditions": [["Hit"]]}]}]})";
    Rig rig(controllerFromJson(json, standardClips()));
    rig.frames(1);
    rig.anim->SetTrigger("Die");
    rig.frames(1);
    EXPECT_EQ(rig.state(), "Dead") << "the any-state transition wins over Idle's own";
    // Dead is already current and its transition has canTransitionToSelf false, so the trigger
    // stays set through frames 3 and 4.
    rig.anim->SetTrigger("Die");
    rig.frames(2);
    EXPECT_TRUE(rig.anim->GetTrigger("Die")) << "a transition that may not restart its state does not fire";
    // Die is still set at this point. Left that way, it could lead back to Dead as soon as Skill
    // is current, and the restart below would not be seen.
    rig.anim->ResetTrigger("Die");
    rig.anim->SetTrigger("Hit");
    rig.frames(1);
    // The transition to Skill does not forbid itself, so a second Hit in frame 6 leaves Skill and
    // enters it again; the journal shows both.
    rig.anim->SetTrigger("Hit");
    rig.frames(1);
    EXPECT_EQ(rig.state(), "Skill");
    // Without a blend the old state's exit comes before the new state's enter, both in the same
    // frame.
    EXPECT_EQ(animJournal(), (std::vector<std::string>{"dead:Enter Dead@2", "dead:Exit Dead@5", "hit:Enter Skill@5",
                                                       "hit:Exit Skill@6", "hit:Enter Skill@6"}));
}

// --- blending and behaviours ---

TEST(Animator, ABlendKeepsTheSourceCurrentUntilItEnds) {
    // The duration is deliberately no multiple of the frame step: the blend stands at 0.15 s in
    // frame 5 and passes 0.18 s in frame 6, so its last frame does not hang on rounding.
    Rig rig(controllerFromJson(R"({"parameters": {"go": "bool"}, "layers": [{"states": [
        {"name": "Idle", "clip": "idle", "behaviours": [{"type": "ProbeBehaviour", "label": "idle"}],
         "transitions": [{"to": "Skill", "conditions": [["go"]], "duration": 0.18}]},
        {"name": "Skill", "clip": "skill", "behaviours": [{"type": "ProbeBehaviour", "label": "skill"}]}]}]})",
                               standardClips()));
    rig.frames(1);
    rig.anim->SetBool("go", true);
    rig.frames(1);  // frame 2: the blend starts
    EXPECT_TRUE(rig.anim->IsInTransition(0));
    EXPECT_EQ(rig.state(), "Idle");
    EXPECT_TRUE(rig.anim->GetNextAnimatorStateInfo(0).IsName("Skill"));
    rig.frames(2);  // frame 4: 0.1 of 0.18 s blended
    // Idle holds the hips at 0°, Skill at 45° yaw: 5/9 of the way is 25°.
    EXPECT_NEAR(rig.hips->localRotation().eulerAngles().y, 25.0f, 0.5f);
    rig.frames(2);  // frame 6: the blend is over
    EXPECT_FALSE(rig.anim->IsInTransition(0));
    EXPECT_EQ(rig.state(), "Skill");
    EXPECT_NEAR(rig.hips->localRotation().eulerAngles().y, 45.0f, 0.01f);
    // With a blend the order is reversed: Skill is entered when the blend starts and Idle is left
    // only when it ends. Skill is not entered a second time when it becomes current.
    EXPECT_EQ(animJournal(),
              (std::vector<std::string>{"idle:Enter Idle@1", "skill:Enter Skill@2", "idle:Exit Idle@6"}));
}

// Two animators share one controller in one world, so a single frame steps both. Each must run its
// own copy of the behaviour on its own parameters: both go from the default 3 to -1.
TEST(Animator, EveryAnimatorHasItsOwnBehavioursWithTheControllersFields) {
    auto controller = controllerFromJson(R"({"parameters": {"Skill": {"type": "int", "default": 3}},
        "layers": [{"states": [{"name": "Skill", "clip": "skill",
            "behaviours": [{"type": "ProbeBehaviour", "label": "b", "resetInt": "Skill"}]}]}]})",
                                         standardClips());
    Rig a(controller);
    WarningCapture warnings;  // "Other" has none of the bones
    GameObject* other = a.world.CreateGameObject("Other");
    auto* b = other->AddComponent<Animator>();
    b->controller = controller;
    // The default can be read before any frame has run; only entering the state changes it.
    EXPECT_EQ(a.anim->GetInteger("Skill"), 3);
    a.frames(1);
    EXPECT_EQ(a.anim->GetInteger("Skill"), -1) << "the behaviour reset the parameter on entering";
    EXPECT_EQ(b->GetInteger("Skill"), -1);
    EXPECT_EQ(animJournal(), (std::vector<std::string>{"b:Enter Skill@1", "b:Enter Skill@1"}));
    // The cast relies on the JSON above, where the state's first behaviour is a ProbeBehaviour.
    const auto& proto = static_cast<const ProbeBehaviour&>(*controller->layers[0].states[0].behaviours[0]);
    EXPECT_EQ(proto.enters, 0) << "the controller's own copy is never played";
}

TEST(Animator, BehavioursAreToldOfEveryFrameTheStatePlays) {
    // A static switch that outlasts this test, so it is turned off again right after the frames,
    // before anything is checked; left on, it would add update entries to other tests' journals.
    ProbeBehaviour::recordUpdates = true;
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Skill", "clip": "skill",
        "behaviours": [{"type": "ProbeBehaviour", "label": "s"}],
        "transitions": [{"to": "Idle", "exitTime": 1}]}, {"name": "Idle"}]}]})", standardClips()));
    // Two frames more than the state lasts: Idle has neither clip nor behaviours, so frames 11 and
    // 12 must add nothing.
    rig.frames(12);
    ProbeBehaviour::recordUpdates = false;
    std::vector<std::string> expected{"s:Enter Skill@1"};
    // Exit time 1 of a 0.5 s clip is reached in frame 10. That frame still gets its update, and
    // the exit follows it; frame 1 likewise has both its enter and an update.
    for (int f = 1; f <= 10; ++f) {
        if (f == 7) expected.push_back("Walker:hit Bite@7");  // events fire before the frame's update
        expected.push_back("s:Update Skill@" + std::to_string(f));
    }
    expected.push_back("s:Exit Skill@10");
    EXPECT_EQ(animJournal(), expected);
}

// --- events ---

TEST(Animator, EventsFireOnTheFrameTheirTimeIsPassedOncePerCycle) {
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})", standardClips()));
    // Frame 61 ends at 3.05 s, just past the third wrap, where the event of the fourth cycle is
    // not yet due.
    rig.frames(61);  // the step at 0.52 s of each cycle: 0.55 s, 1.55 s, 2.55 s
    EXPECT_EQ(animJournal(), (std::vector<std::string>{"Walker:step@11", "Walker:step@31", "Walker:step@51"}));
}

// The float parameter named by "speedParameter" sets the speed, so one controller plays the clip
// forwards by default and backwards at -1.
TEST(Animator, EventsPassTheirStringAndPlayBackwardsToo) {
    auto controller = controllerFromJson(R"({"parameters": {"dir": {"type": "float", "default": 1}},
        "layers": [{"states": [{"name": "Skill", "clip": "skill", "speedParameter": "dir"}]}]})", standardClips());
    {
        Rig forward(controller);
        forward.frames(10);
        EXPECT_EQ(animJournal(), (std::vector<std::string>{"Walker:hit Bite@7"}));  // 0.32 s falls in frame 7
    }
    Rig backward(controller);
    // Set before the first frame, so the state is entered with a negative speed and starts from
    // the clip's end: after one frame 0.05 of 0.5 s is played back, leaving 0.9.
    backward.anim->SetFloat("dir", -1);
    backward.frames(1);
    EXPECT_LT(backward.anim->GetCurrentAnimatorStateInfo(0).speed, 0) << "played backwards, speed reads negative";
    EXPECT_NEAR(backward.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.9f, 1e-6f) << "from the end";
    backward.frames(9);
    // Going down from 0.5 s, frame 3 stands at 0.35 s and frame 4 at 0.30 s, so 0.32 s is crossed
    // in frame 4.
    EXPECT_EQ(animJournal(), (std::vector<std::string>{"Walker:hit Bite@4"}));  // 0.18 s before the end
}

// Time 0 is where playing begins, so no step ever moves across it from below; the event must still
// fire on entering, and not again in the frames that follow.
TEST(Animator, AnEventAtTheStartFiresWhenTheStateIsEntered) {
    auto clip = clipFromJson("start", R"({"length": 1, "events": [{"time": 0, "function": "step"}]})");
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Idle", "clip": "start"}]}]})", {clip}));
    rig.frames(3);
    EXPECT_EQ(animJournal(), (std::vector<std::string>{"Walker:step@1"}));
}

TEST(Animator, AnEventNothingAnswersWarnsOnce) {
    auto clip = clipFromJson("odd", R"({"length": 0.2, "loop": true, "events": [{"time": 0.1, "function": "flapp"}]})");
    // Captures from before the rig is built, so a warning given while the animator is set up would
    // count as well.
    WarningCapture warnings;
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Idle", "clip": "odd"}]}]})", {clip}));
    // One second is five cycles of this 0.2 s clip: the event comes up five times, yet only one
    // line may appear.
    rig.frames(20);
    // Must stop the test on failure, since the next check reads the first line and an empty list
    // has none.
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_EQ(warnings.lines[0], "animation event \"flapp\" of clip \"odd\" on \"Walker\": no component of the "
                                 "object answers it");
}

// --- pose ---

TEST(Animator, ThePoseFollowsTheClipAndLeavesOtherBonesAlone) {
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})", standardClips()));
    // A bone no clip mentions, hung under one that is animated: its own local position must
    // survive the pose being written.
    GameObject* tail = rig.world.CreateGameObject("Tail", rig.hips);
    tail->transform().setLocalPosition({0, 0, -1});
    rig.frames(5);  // 0.25 s into the cycle
    // A quarter of the cycle gives 90 × 0.25 = 22.5° for the hips, and the spine's height goes
    // from 1 towards 2, reaching 1.25.
    EXPECT_NEAR(rig.hips->localRotation().eulerAngles().x, 22.5f, 0.01f);
    EXPECT_TRUE(Near(rig.spine->localPosition(), {0, 1.25f, 0}, 1e-4f));
    EXPECT_TRUE(Near(tail->transform().localPosition(), {0, 0, -1}));
}

// Idle keeps the hips at 0° and Skill at 45° of yaw, so half weight gives 22.5° and full weight
// hides the base layer's pose.
TEST(Animator, AHigherLayerOverridesTheBonesItAnimatesByItsWeight) {
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Idle", "clip": "idle"}]},
        {"name": "Upper", "weight": 0.5, "states": [{"name": "Skill", "clip": "skill"}]}]})", standardClips()));
    rig.frames(2);
    EXPECT_NEAR(rig.hips->localRotation().eulerAngles().y, 22.5f, 0.5f);
    rig.anim->SetLayerWeight(1, 1);
    rig.frames(1);
    EXPECT_NEAR(rig.hips->localRotation().eulerAngles().y, 45.0f, 0.01f);
    rig.anim->SetLayerWeight(0, 0.5f);
    EXPECT_EQ(rig.anim->GetLayerWeight(0), 1.0f) << "the base layer always plays in full";
}

// Both calls only ask for a state; the current one changes in the next step, so the state still
// reads Idle right after Play.
TEST(Animator, PlayAndCrossFadeSwitchAtTheNextStep) {
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Idle", "clip": "idle"},
        {"name": "Walk", "clip": "walk"}, {"name": "Skill", "clip": "skill"}]}]})", standardClips()));
    rig.frames(1);
    rig.anim->Play("Walk", 0, 0.5f);
    EXPECT_EQ(rig.state(), "Idle");
    rig.frames(1);
    EXPECT_EQ(rig.state(), "Walk");
    // Play starts half way through the one-second clip, and the step that enters the state also
    // plays its 0.05 s: 0.5 + 0.05 = 0.55.
    EXPECT_NEAR(rig.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.55f, 1e-5f);
    rig.anim->CrossFade("Skill", 0.1f);
    rig.frames(1);
    EXPECT_TRUE(rig.anim->IsInTransition(0));
    WarningCapture warnings;
    // An unknown state is reported by the call itself; no frame runs before the check.
    rig.anim->Play("Nowhere");
    EXPECT_EQ(warnings.lines.size(), 1u);
}

// --- root motion ---

TEST(Animator, RootMotionMovesTheObjectAlongItsOwnHeading) {
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})", standardClips()));
    // The clip walks along its own +Z, which a yaw of 90° turns to world +X, so movement applied
    // without the object's heading would show up on the wrong axis.
    rig.root->transform().setRotation(Quat::Euler(0, 90, 0));  // facing +X
    rig.frames(1);
    EXPECT_TRUE(rig.anim->hasRootMotion());
    // At each wrap the root curve falls from 1.5 back to 0. The distance has to keep adding up
    // across it: 41 frames are 2.05 s, or 3.075 units.
    rig.frames(40);  // across the loop twice
    EXPECT_TRUE(Near(rig.anim->velocity(), {1.5f, 0, 0}, 1e-3f));
    EXPECT_TRUE(Near(rig.root->transform().position(), {41 * kDt * 1.5f, 0, 0}, 1e-3f));
}

// The clip turns 90° per cycle, 4.5° per frame, which is π/2 radians per second about Y. Over 25
// frames that adds up to 112.5°; a wrap taken as a turn back would spoil both the velocity and the
// angle.
TEST(Animator, RootMotionReportsTheTurnAsAnAngularVelocity) {
    auto turn = clipFromJson("turn", R"({"length": 1, "loop": true,
        "root": {"rotation": [[0, 0, 0, 0], [0.5, 0, 45, 0], [1, 0, 90, 0]]}})");
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Idle", "clip": "turn"}]}]})", {turn}));
    rig.frames(25);  // past the wrap at frame 21
    EXPECT_TRUE(Near(rig.anim->angularVelocity(), {0, Mathf::PI / 2, 0}, 1e-3f));
    EXPECT_NEAR(rig.root->transform().eulerAngles().y, 25 * 4.5f, 0.05f);
}

// While an enabled receiver sits on the object, the animator hands it the motion once per step and
// does not move the object, which would otherwise have gone 0.75 units in 10 frames.
TEST(Animator, AReceiverTakesOverRootMotionEveryStepEvenAtTimeScaleZero) {
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})", standardClips()));
    auto* probe = rig.root->AddComponent<RootMotionProbe>();
    rig.frames(10);
    EXPECT_EQ(probe->calls, 10);
    EXPECT_TRUE(Near(probe->lastVelocity, {0, 0, 1.5f}, 1e-3f));
    EXPECT_TRUE(Near(rig.root->transform().position(), Vec3::zero())) << "the animator left the object alone";
    // The receiver is still called while the game clock stands still, with a velocity of zero.
    Time::setTimeScale(0);
    rig.frames(2);
    EXPECT_EQ(probe->calls, 12);
    EXPECT_TRUE(Near(probe->lastVelocity, Vec3::zero()));
    probe->setEnabled(false);
    // The clock has to run again here, or the object would stay put whether or not the disabled
    // receiver was passed over. Two frames then move it 0.15 units.
    Time::setTimeScale(1);
    rig.frames(2);
    EXPECT_EQ(probe->calls, 12);
    EXPECT_GT(rig.root->transform().position().z, 0.1f) << "a disabled receiver does not take over";
}

// --- clocks, parameters, bones ---

TEST(Animator, StopsWithTheGameClockUnlessItRunsOnUnscaledTime) {
    auto controller = controllerFromJson(R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})", standardClips());
    Rig rig(controller);
    WarningCapture warnings;  // "Ui" has none of the bones
    GameObject* ui = rig.world.CreateGameObject("Ui");
    auto* unscaled = ui->AddComponent<Animator>();
    unscaled->controller = controller;
    // This animator goes on while the scaled clock stands: three frames plus four make 7 × 0.05 =
    // 0.35, against 0.15 for the one on game time.
    unscaled->unscaledTime = true;
    rig.frames(3);
    Time::setTimeScale(0);
    rig.frames(4);
    EXPECT_NEAR(rig.anim->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.15f, 1e-5f);
    EXPECT_NEAR(unscaled->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.35f, 1e-5f);
}

// A name and its hash reach the same parameter. Each mistake is made three times but reported
// once, and changes nothing: the int keeps its 0 when written as a float.
TEST(Animator, ParametersBySameNameOrHashAndMistakesWarnOnce) {
    Rig rig(controllerFromJson(R"({"parameters": {"Speed": "float", "Skill": "int"},
        "layers": [{"states": [{"name": "Idle"}]}]})"));
    rig.anim->SetFloat(Animator::StringToHash("Speed"), 0.75f);
    EXPECT_EQ(rig.anim->GetFloat("Speed"), 0.75f);
    WarningCapture warnings;
    for (int i = 0; i < 3; ++i) {
        rig.anim->SetFloat("Sped", 1);
        rig.anim->SetFloat("Skill", 1);
    }
    // Reading the unknown name gives 0 and adds no line, as the list checked below still holds
    // just the two warnings from the loop.
    EXPECT_EQ(rig.anim->GetFloat("Sped"), 0.0f);
    EXPECT_EQ(rig.anim->GetInteger("Skill"), 0);
    EXPECT_EQ(warnings.lines, (std::vector<std::string>{
                                  "animator controller \"test\" has no parameter \"Sped\"",
                                  "animator controller \"test\": parameter \"Skill\" is of type int, not float"}));
}

TEST(Animator, HumanoidBonesByMappingOrByName) {
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Idle"}]}]})"));
    GameObject* head = rig.world.CreateGameObject("Head", rig.spine);
    GameObject* claw = rig.world.CreateGameObject("ClawL", rig.spine);
    // "ClawL" is not the name of the human bone it stands for, so it needs a mapping, given as a
    // path from the animator's object. Hips and Head are found by name, however deep they sit.
    rig.anim->humanBones.push_back({HumanBodyBones::LeftHand, "Hips/Spine/ClawL"});
    EXPECT_EQ(rig.anim->GetBoneTransform(HumanBodyBones::Hips), rig.hips);
    EXPECT_EQ(rig.anim->GetBoneTransform(HumanBodyBones::Head), &head->transform());
    EXPECT_EQ(rig.anim->GetBoneTransform(HumanBodyBones::LeftHand), &claw->transform());
    // With neither a mapping nor an object of that name the result is null, which callers must
    // expect.
    EXPECT_EQ(rig.anim->GetBoneTransform(HumanBodyBones::Jaw), nullptr);
}

TEST(Animator, ReEnablingStartsAgainFromTheDefaultState) {
    Rig rig(controllerFromJson(R"({"parameters": {"go": "bool"}, "layers": [{"states": [
        {"name": "Idle", "transitions": [{"to": "Walk", "conditions": [["go"]]}]}, {"name": "Walk", "clip": "walk"}]}]})",
                               standardClips()));
    rig.anim->SetBool("go", true);
    rig.frames(2);
    EXPECT_EQ(rig.state(), "Walk");
    // No frame runs between switching off and on or before the checks, so the return to Idle
    // happens at once. The parameters go back to their defaults too; otherwise "go" would lead
    // straight to Walk again.
    rig.root->SetActive(false);
    rig.root->SetActive(true);
    EXPECT_EQ(rig.state(), "Idle");
    EXPECT_FALSE(rig.anim->GetBool("go"));
}

// One path the rig lacks must cost only its own curve: the hips in the same clip still reach 10°,
// and two frames give a single warning.
TEST(Animator, ABoneMissingFromTheRigWarnsAndTheRestStillPlays) {
    auto clip = clipFromJson("wing", R"({"length": 1, "loop": true, "bones": {
        "Hips/Wing": {"rotation": [[0, 0, 0, 0], [1, 0, 0, 90]]}, "Hips": {"rotation": [[0, 10, 0, 0], [1, 10, 0, 0]]}}})");
    WarningCapture warnings;
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Idle", "clip": "wing"}]}]})", {clip}));
    rig.frames(2);
    EXPECT_NEAR(rig.hips->localRotation().eulerAngles().x, 10.0f, 0.01f);
    ASSERT_EQ(warnings.lines.size(), 1u);
    EXPECT_NE(warnings.lines[0].find("\"Hips/Wing\", which is not a child"), std::string::npos) << warnings.lines[0];
}

// The service counts enabled animators: one is counted as soon as the rig is built, before any
// frame, and disabling it takes it off at once.
TEST(Animator, StepsInTheAnimationPhaseThroughItsService) {
    Rig rig(controllerFromJson(R"({"layers": [{"states": [{"name": "Walk", "clip": "walk"}]}]})", standardClips()));
    EXPECT_EQ(rig.world.service<AnimationSystem>().count(), 1u);
    rig.anim->setEnabled(false);
    EXPECT_EQ(rig.world.service<AnimationSystem>().count(), 0u);
}

}  // namespace
}  // namespace ew::test
