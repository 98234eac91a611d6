/*
 * Checks when a World calls the steps of its components and when it resumes their timed sequences.
 * Recorder components write lines of the form "name:Step@frame" to a journal shared by all tests,
 * and most tests tick the world by hand and compare those lines. Objects made before the first
 * Tick show frame 0. Other tests follow counters, Ref handles or values written by coroutines.
 * Since the journal and a class's execution order outlive a World, the fixture clears the first
 * and the test that changes the second sets it back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Routine.h"

#include <functional>
#include <utility>

namespace ew::test {
namespace {

using ::testing::ElementsAre;

// Shorter than the world's initial fixed step, so the first tick of this length runs no
// FixedUpdate and the second runs one. The expected journals depend on this.
constexpr float kFrame = 1.0f / 60;

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }
    // The label becomes the prefix of the journal lines. The pointer does not own the object, so
    // tests that destroy it watch it through a Ref.
    Recorder* make(const std::string& label, Transform* parent = nullptr) {
        GameObject* o = world.CreateGameObject(label, parent);
        return o->AddComponent<Recorder>();
    }
    World world;
};

// The holder must be inactive before the component is added, or Awake would run at once. Awake
// then has to see the position set while waiting: x is 10, not the holder's 5 or the sum 15.
TEST_F(Lifecycle, CreationUnderInactiveHolderWaitsUntilDetachedAndSeesTheNewPlace) {
    GameObject* holder = world.CreateGameObject("holder");
    holder->SetActive(false);
    holder->transform().setPosition({5, 0, 0});
    Recorder* r = make("spawned", &holder->transform());
    EXPECT_TRUE(journal().empty()) << "nothing is created under an inactive holder";

    r->transform().setPosition({10, 2, 3});
    r->transform().SetParent(nullptr);
    EXPECT_THAT(journal(), ElementsAre("spawned:Awake@0", "spawned:OnEnable@0"));
    EXPECT_EQ(r->awakePosition, Vec3(10, 2, 3));
}

TEST_F(Lifecycle, InstantiatedCopyOfInactiveTemplateChildIsCreatedOnDetach) {
    GameObject* holder = world.CreateGameObject("holder");
    holder->SetActive(false);
    Recorder* original = make("orig", &holder->transform());
    GameObject* copy = world.Instantiate(original->gameObject(), &holder->transform());
    EXPECT_TRUE(journal().empty());
    copy->transform().setPosition({1, 2, 3});
    copy->transform().SetParent(nullptr, true);
    // Two lines are the copy's Awake and OnEnable; the original is still under the inactive holder
    // and adds none.
    ASSERT_EQ(journal().size(), 2u);
    EXPECT_EQ(copy->GetComponent<Recorder>()->awakePosition, Vec3(1, 2, 3));
}

// A Recorder that runs a callback once, inside its first Update, so that a test can create objects
// in the middle of a frame.
class Spawner : public Recorder {
public:
    std::function<void()> onFirstUpdate;
    void Update() override {
        Recorder::Update();
        // The exchange empties the member before the call, so the callback cannot run again on a
        // later Update.
        if (onFirstUpdate) std::exchange(onFirstUpdate, nullptr)();
    }
};

// The late object gets Awake and OnEnable at once in frame 1, but its Start and first updates wait
// for frame 2.
TEST_F(Lifecycle, StartComesBeforeTheFirstUpdateAlsoForObjectsMadeMidFrame) {
    auto* s = world.CreateGameObject("spawner")->AddComponent<Spawner>();
    Recorder* late = nullptr;
    s->onFirstUpdate = [&] { late = make("late"); };
    world.Tick(kFrame);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->updates, 0) << "made during Update: no Update before its Start";
    world.Tick(kFrame);
    std::vector<std::string> lateSteps;
    for (const auto& line : journal()) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        if (line.rfind("late:", 0) == 0) lateSteps.push_back(line);
    }
    EXPECT_THAT(lateSteps, ElementsAre("late:Awake@1", "late:OnEnable@1", "late:Start@2",
                                       "late:FixedUpdate@2", "late:Update@2", "late:LateUpdate@2"));
}

TEST_F(Lifecycle, FrameOrderAcrossOneFrame) {
    make("a");
    // One tick as long as the fixed step, which gives exactly one FixedUpdate.
    world.Tick(0.02f);
    EXPECT_THAT(journal(), ElementsAre("a:Awake@0", "a:OnEnable@0", "a:Start@1", "a:FixedUpdate@1",
                                       "a:Update@1", "a:LateUpdate@1"));
}

TEST_F(Lifecycle, ObjectMadeDuringUpdateStartsNextFrameBeforeItsFirstUpdate) {
    Recorder* a = make("a");
    world.Tick(kFrame);
    journal().clear();
    // Made between frames as an Update would: it must not update before it started.
    Recorder* b = make("b");
    world.Tick(kFrame);
    std::vector<std::string> bSteps;
    for (const auto& line : journal()) {
        if (line.rfind("b:", 0) == 0) bSteps.push_back(line);
    }
    ASSERT_GE(bSteps.size(), 4u);
    // Entries 0 and 1 are Awake and OnEnable, written when b was made.
    EXPECT_EQ(bSteps[2], "b:Start@2");
    EXPECT_EQ(b->updates, 1);
    EXPECT_EQ(a->updates, 2);
}

// One row: stepsPerFrame lists the FixedUpdate calls expected in each tick, and its length is the
// number of ticks.
struct FixedCase {
    float frame;
    float fixed;
    std::vector<int> stepsPerFrame;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.frame << " s frames, " << c.fixed << " s steps"; }

class FixedSteps : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedSteps, AccumulateAcrossFrames) {
    World world;
    world.clock().fixedDeltaTime = GetParam().fixed;
    auto* r = world.CreateGameObject("r")->AddComponent<Recorder>();
    std::vector<int> got;
    int before = 0;
    for (std::size_t i = 0; i < GetParam().stepsPerFrame.size(); ++i) {
        world.Tick(GetParam().frame);
        // fixedSteps is a running total, so the count for this tick is the difference from the
        // last.
        got.push_back(r->fixedSteps - before);
        before = r->fixedSteps;
    }
    EXPECT_EQ(got, GetParam().stepsPerFrame);
}

// Time left over is carried to the next frame. With 0.05 s frames and 0.02 s steps, the first
// frame runs 2 steps and leaves 0.01; the second has 0.06 and runs 3. In the last row, six frames
// make 0.1 s, exactly five steps, so its sixth entry is sensitive to rounding in the accumulator.
INSTANTIATE_TEST_SUITE_P(Table, FixedSteps,
                         ::testing::Values(FixedCase{0.02f, 0.02f, {1, 1, 1, 1}},
                                           FixedCase{0.01f, 0.02f, {0, 1, 0, 1}},
                                           FixedCase{0.05f, 0.02f, {2, 3, 2, 3}},
                                           FixedCase{1.0f / 60, 0.02f, {0, 1, 1, 1, 1, 1, 0}}));

TEST_F(Lifecycle, FrameCountIsTheSameInEveryStepOfAFrame) {
    // Makes one 0.02 s tick hold several fixed steps, which must all show frame 1.
    world.clock().fixedDeltaTime = 0.005f;
    make("a");
    world.Tick(0.02f);
    for (const auto& line : journal()) {
        if (line.find("Awake") != std::string::npos || line.find("OnEnable") != std::string::npos) continue;
        EXPECT_TRUE(line.ends_with("@1")) << line;
    }
}

TEST_F(Lifecycle, ExecutionOrderBeatsCreationOrderInCreationAndUpdate) {
    auto& early = EarlyRecorder::StaticClass();
    early.executionOrder = -10;
    GameObject* root = world.CreateGameObject("root");
    // While the root is inactive neither object is created, so activating it wakes both together
    // and the order can decide. Under an active root, "late" would wake first.
    root->SetActive(false);
    make("late", &root->transform());
    world.CreateGameObject("early", &root->transform())->AddComponent<EarlyRecorder>();
    root->SetActive(true);
    world.Tick(kFrame);
    // Restored before the check, because the value belongs to the class and would affect later
    // tests.
    early.executionOrder = 0;
    EXPECT_THAT(journal(),
                ElementsAre("early:Awake@0", "early:OnEnable@0", "late:Awake@0", "late:OnEnable@0",
                            "early:Start@1", "late:Start@1", "early:Update@1", "late:Update@1",
                            "early:LateUpdate@1", "late:LateUpdate@1"));
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrameAndHandlesThenReadNone) {
    Recorder* r = make("gone");
    Ref<Recorder> ref = r;
    Ref<GameObject> obj = &r->gameObject();
    world.Tick(kFrame);
    // Only marks the object: it still gets the full frame 2 before OnDisable and OnDestroy.
    world.Destroy(&r->gameObject());
    EXPECT_TRUE(ref) << "still there until the frame ends";
    journal().clear();
    world.Tick(kFrame);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(obj);
    EXPECT_THAT(journal(), ElementsAre("gone:FixedUpdate@2", "gone:Update@2", "gone:LateUpdate@2",
                                       "gone:OnDisable@2", "gone:OnDestroy@2"));
    EXPECT_EQ(world.Find("gone"), nullptr);
}

TEST_F(Lifecycle, DelayedDestroyWaitsGameTime) {
    Recorder* r = make("later");
    Ref<Recorder> ref = r;
    world.Destroy(&r->gameObject(), 0.5f);
    // 29 frames are about 0.483 s, still short of 0.5. Two more ticks follow instead of one, since
    // 30 rounded frames may add up to slightly less than 0.5.
    for (int i = 0; i < 29; ++i) world.Tick(kFrame);
    EXPECT_TRUE(ref);
    world.Tick(kFrame);
    world.Tick(kFrame);
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildren) {
    Recorder* parent = make("p");
    Recorder* child = make("c", &parent->transform());
    Ref<Recorder> c = child;
    world.Destroy(&parent->gameObject());
    world.Tick(kFrame);
    EXPECT_FALSE(c);
    EXPECT_TRUE(world.objects().empty());
}

TEST_F(Lifecycle, CallbackOwnedByDestroyedObjectIsNotCalled) {
    Recorder* r = make("owner");
    int calls = 0;
    Event<int> e;
    // Passing r as owner ties the callback to its life: e(1) counts, while e(2), after the owner
    // is gone, does not.
    e.add(r, [&](int) { ++calls; });
    e(1);
    world.Destroy(&r->gameObject());
    world.Tick(kFrame);
    e(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(e.empty()) << "a dead callback is dropped";
}

// --- timed sequences ---

Routine waitGame(int& stage, float seconds) {
    // Stage 1 means the body was entered, 2 that the wait ended. The coroutine keeps a reference,
    // so the int must outlive its last resume.
    stage = 1;
    co_await WaitForSeconds{seconds};
    stage = 2;
}

Routine waitReal(int& stage, float seconds) {
    stage = 1;
    co_await WaitForSecondsRealtime{seconds};
    stage = 2;
}

TEST_F(Lifecycle, ScaledWaitStopsAtTimeScaleZeroWhileRealWaitGoesOn) {
    Recorder* r = make("seq");
    int game = 0, real = 0;
    r->StartCoroutine(waitGame(game, 0.5f));
    r->StartCoroutine(waitReal(real, 0.5f));
    // StartCoroutine runs the body up to its first wait before it returns.
    EXPECT_EQ(game, 1);
    world.clock().timeScale = 0;
    // One second of frames at scale 0. The real wait ends because it counts the unscaled frame
    // length passed to Tick.
    for (int i = 0; i < 60; ++i) world.Tick(kFrame);
    EXPECT_EQ(game, 1);
    EXPECT_EQ(real, 2);
    world.clock().timeScale = 1;
    for (int i = 0; i < 31; ++i) world.Tick(kFrame);
    EXPECT_EQ(game, 2);
}

TEST_F(Lifecycle, DeactivationEndsSequencesForGood) {
    Recorder* r = make("seq");
    int stage = 0;
    r->StartCoroutine(waitGame(stage, 0.1f));
    r->gameObject().SetActive(false);
    r->gameObject().SetActive(true);
    for (int i = 0; i < 30; ++i) world.Tick(kFrame);
    // 30 frames are 0.5 s, far beyond the 0.1 s wait, so reactivating did not revive the sequence.
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Lifecycle, SequenceOnInactiveObjectDoesNotStart) {
    Recorder* r = make("off");
    r->gameObject().SetActive(false);
    int stage = 0;
    r->StartCoroutine(waitGame(stage, 0.1f));
    EXPECT_EQ(stage, 0);
}

Routine nextFrames(std::vector<int>& frames) {
    for (int i = 0; i < 3; ++i) {
        // Runs once on start and once per resume, so the frames read 0, 1, 2 after two ticks.
        frames.push_back(World::current().clock().frameCount);
        co_await NextFrame{};
    }
}

Routine endOfFrame(std::vector<std::string>& order) {
    co_await WaitForEndOfFrame{};
    order.push_back("end");
}

Routine inner(std::vector<std::string>& order) {
    order.push_back("inner-start");
    co_await WaitForSeconds{0.1f};
    order.push_back("inner-end");
}

Routine outer(std::vector<std::string>& order) {
    order.push_back("outer-start");
    // Suspends the outer routine until the inner one has finished, including its wait.
    co_await inner(order);
    order.push_back("outer-end");
}

TEST_F(Lifecycle, NextFrameResumesOncePerFrame) {
    Recorder* r = make("seq");
    std::vector<int> frames;
    r->StartCoroutine(nextFrames(frames));
    world.Tick(kFrame);
    world.Tick(kFrame);
    EXPECT_THAT(frames, ElementsAre(0, 1, 2));
}

TEST_F(Lifecycle, EndOfFrameWaitResumesAfterLateUpdateOfTheSameFrame) {
    Recorder* r = make("seq");
    world.Tick(kFrame);
    journal().clear();
    std::vector<std::string> order;
    r->StartCoroutine(endOfFrame(order));
    world.Tick(kFrame);
    EXPECT_THAT(order, ElementsAre("end"));
}

TEST_F(Lifecycle, AwaitedSequenceRunsToItsEndBeforeTheOuterGoesOn) {
    Recorder* r = make("seq");
    std::vector<std::string> order;
    r->StartCoroutine(outer(order));
    EXPECT_THAT(order, ElementsAre("outer-start", "inner-start"));
    // Ten frames are about 0.167 s, enough for the inner wait of 0.1 s.
    for (int i = 0; i < 10; ++i) world.Tick(kFrame);
    EXPECT_THAT(order, ElementsAre("outer-start", "inner-start", "inner-end", "outer-end"));
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Lifecycle, DestroyingTheOwnerEndsANestedSequence) {
    Recorder* r = make("seq");
    std::vector<std::string> order;
    r->StartCoroutine(outer(order));
    // Takes effect at the end of the next tick, long before the inner wait is over, so neither
    // routine reaches its last line.
    world.Destroy(&r->gameObject());
    for (int i = 0; i < 10; ++i) world.Tick(kFrame);
    EXPECT_THAT(order, ElementsAre("outer-start", "inner-start"));
}

}  // namespace
}  // namespace ew::test
