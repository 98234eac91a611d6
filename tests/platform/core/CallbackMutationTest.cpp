// Game code runs inside the engine's own walks over objects and components: an
// OnDisable, OnDestroy or Update may add components, make objects or destroy
// others. These cases run under AddressSanitizer in CI; each also checks that
// nothing of the destroyed objects is left reachable.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Recorder.h"
#include "platform/core/Register.h"
#include "platform/core/Routine.h"

namespace ew::test {

/// A component whose steps run whatever the test puts in them.
class Hook : public Component {
    EW_COMPONENT(Hook, Component)
public:
    // An empty function means the step does nothing. Each one is handed the hook itself, so a test
    // can reach its object without capturing a pointer to it.
    std::function<void(Hook&)> onDisable, onDestroy, onUpdate, onLateUpdate, onStart;
    int lateUpdates = 0;
    int disables = 0;

    void OnDisable() override {
        // Counted before the callback runs, so the callback already sees its own call in the
        // total.
        ++disables;
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
    void Start() override {
        if (onStart) onStart(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        ++lateUpdates;
        if (onLateUpdate) onLateUpdate(*this);
    }
};

// Behaves as Hook does, but has a class object of its own, so its execution order can be changed
// without moving plain hooks.
class LateHook : public Hook {
    EW_COMPONENT(LateHook, Hook)
};

EW_REGISTER_COMPONENT(Hook)
EW_REGISTER_COMPONENT(LateHook)

namespace {

using ::testing::ElementsAre;

constexpr float kFrame = 1.0f / 60;

// A case must see to it that the victim is destroyed within the three ticks that the test runs
// afterwards, either by destroying it directly or by leaving a hook that does.
struct MutationCase {
    const char* name;
    // Sets up `victim` (and anything else) in `w`, then does what the case is about.
    std::function<void(World& w, GameObject& victim)> run;
};

void PrintTo(const MutationCase& c, std::ostream* os) { *os << c.name; }

class MutationDuringTeardown : public ::testing::TestWithParam<MutationCase> {};

TEST_P(MutationDuringTeardown, LeavesNothingBehindAndNoDanglingMemory) {
    // The count covers more than one world, so it is taken before this one exists and compared
    // again after the inner block has destroyed it.
    const std::uint32_t liveBefore = HandleTable::liveCount();
    {
        World w;
        GameObject* victim = w.CreateGameObject("victim");
        // The plain pointer must not be used once the victim is gone; the Ref can still be asked,
        // and turns false.
        Ref<GameObject> ref = victim;
        GetParam().run(w, *victim);
        // Some cases only plant an Update hook and need a tick to act at all. The further ticks
        // walk whatever the teardown left behind.
        for (int i = 0; i < 3; ++i) w.Tick(kFrame);
        EXPECT_FALSE(ref) << "the victim is gone by the end of the frame";
        // Looks for survivors by name, so a case that makes more objects must name them to match
        // if they have to go as well.
        for (const auto& o : w.objects()) {
            EXPECT_NE(o->name, "victim");
            EXPECT_NE(o->name, "child of victim") << "made under a dying object, it goes with it";
        }
    }
    EXPECT_EQ(HandleTable::liveCount(), liveBefore) << "every handle of the world was released";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MutationDuringTeardown,
    ::testing::Values(
        MutationCase{"component added from OnDisable while the object is deactivated, then destroyed",
                     [](World& w, GameObject& v) {
                         auto* h = v.AddComponent<Hook>();
                         // The extra components give the walk several entries to visit, while the
                         // hook below adds eight more in the middle of it. A walk that kept a
                         // pointer into a list that grows would then read stale memory.
                         for (int i = 0; i < 6; ++i) v.AddComponent<Recorder>();
                         h->onDisable = [](Hook& self) {
                             for (int i = 0; i < 8; ++i) self.gameObject().AddComponent<Recorder>();
                         };
                         // The object is turned off first, so the destruction that follows meets
                         // one that is already inactive and has grown new components.
                         v.SetActive(false);
                         w.Destroy(&v);
                     }},
        MutationCase{"component added from OnDisable during destruction",
                     [](World& w, GameObject& v) {
                         auto* h = v.AddComponent<Hook>();
                         h->onDisable = [](Hook& self) {
                             for (int i = 0; i < 8; ++i) self.gameObject().AddComponent<Recorder>();
                         };
                         // Nothing has turned the object off here, so OnDisable runs as part of
                         // the teardown itself.
                         w.Destroy(&v);
                     }},
        MutationCase{"component added from OnDestroy",
                     [](World& w, GameObject& v) {
                         for (int i = 0; i < 3; ++i) v.AddComponent<Recorder>();
                         auto* h = v.AddComponent<Hook>();
                         h->onDestroy = [](Hook& self) {
                             // The added hooks have no callbacks, so their own OnDestroy adds
                             // nothing and the growth stops after one round.
                             for (int i = 0; i < 8; ++i) self.gameObject().AddComponent<Hook>();
                         };
                         w.Destroy(&v);
                     }},
        MutationCase{"child made under the object from its OnDestroy",
                     [](World& w, GameObject& v) {
                         auto* h = v.AddComponent<Hook>();
                         h->onDestroy = [&w](Hook& self) {
                             // The new object's parent is already being destroyed, so it has to be
                             // caught by the same teardown instead of staying behind under a dead
                             // transform.
                             w.CreateGameObject("child of victim", &self.transform())->AddComponent<Recorder>();
                         };
                         w.Destroy(&v);
                     }},
        MutationCase{"Destroy(child), then DestroyImmediate(parent) before the frame ends",
                     [](World& w, GameObject& v) {
                         GameObject* child = w.CreateGameObject("child of victim", &v.transform());
                         child->AddComponent<Recorder>();
                         // The child is now waiting for the end of the frame, but goes with its
                         // parent on the next line. The later flush must cope with an entry whose
                         // object no longer exists.
                         w.Destroy(child);
                         w.DestroyImmediate(&v);
                     }},
        MutationCase{"Destroy(component), then DestroyImmediate(its object)",
                     [](World& w, GameObject& v) {
                         // The same stale entry as with the child, this time for a component whose
                         // object goes first.
                         w.Destroy(v.AddComponent<Recorder>());
                         w.DestroyImmediate(&v);
                     }},
        MutationCase{"DestroyImmediate of its own object from Update",
                     [](World& w, GameObject& v) {
                         v.AddComponent<Recorder>();
                         auto* h = v.AddComponent<Hook>();
                         v.AddComponent<Recorder>();
                         // The hook sits between two recorders, so the object vanishes with
                         // components both before and after the running one. The lambda does not
                         // touch self after the call, which a hook like this must not do.
                         h->onUpdate = [&w](Hook& self) { w.DestroyImmediate(&self.gameObject()); };
                     }},
        MutationCase{"DestroyImmediate of its own object from OnDisable",
                     [](World& w, GameObject& v) {
                         auto* h = v.AddComponent<Hook>();
                         v.AddComponent<Recorder>();
                         // SetActive is still on the call stack when its object is destroyed
                         // beneath it, so it has to return without relying on that object.
                         h->onDisable = [&w](Hook& self) { w.DestroyImmediate(&self.gameObject()); };
                         v.SetActive(false);
                     }},
        MutationCase{"OnDestroy moves a child out of the dying subtree",
                     [](World& w, GameObject& v) {
                         GameObject* child = w.CreateGameObject("child", &v.transform());
                         auto* h = child->AddComponent<Hook>();
                         // Changes the parent's list of children while the parent is being
                         // destroyed. The child is not named as a victim, so the test does not say
                         // whether it survives, only that the handles balance in the end.
                         h->onDestroy = [](Hook& self) { self.transform().SetParent(nullptr); };
                         w.Destroy(&v);
                     }},
        MutationCase{"a component's OnDestroy destroys another object with a pending destruction",
                     [](World& w, GameObject& v) {
                         // Carries the victim's name as well, so the search for survivors covers
                         // both objects.
                         GameObject* other = w.CreateGameObject("victim");
                         other->AddComponent<Recorder>();
                         auto* h = v.AddComponent<Hook>();
                         Ref<GameObject> otherRef = other;
                         // Holds a Ref because the other object is marked first and may already be
                         // gone when this hook runs.
                         h->onDestroy = [&w, otherRef](Hook&) { w.DestroyImmediate(otherRef.get()); };
                         w.Destroy(other);
                         w.Destroy(&v);
                     }}));

TEST(SceneTeardown, ObjectsMadeWhileTheSceneClosesGoUnlessMarkedToSurvive) {
    World w;
    std::vector<std::string> made;
    w.setSceneBuilder([&](World& world, int index) {
        GameObject* o = world.CreateGameObject("monster " + std::to_string(index));
        auto* h = o->AddComponent<Hook>();
        h->onDestroy = [&world, &made](Hook&) {
            // A death sound, and one that asks to outlive the scene.
            world.CreateGameObject("death sound")->AddComponent<Recorder>();
            GameObject* keep = world.CreateGameObject("kept sound");
            // The mark is set while the old scene is closing, and must still count for an object
            // made that late.
            world.DontDestroyOnLoad(keep);
            made.push_back("made");
        };
    });
    w.LoadSceneNow(0);
    w.Tick(kFrame);
    // Unlike LoadSceneNow, this leaves the change to the tick that follows, so the old scene
    // closes inside a frame.
    w.LoadScene(1);
    w.Tick(kFrame);
    std::vector<std::string> names;
    for (const auto& o : w.objects()) names.push_back(o->name);
    // The kept sound was made while scene 0 closed, before scene 1 was built, so it comes first.
    // The unmarked death sound is gone.
    EXPECT_THAT(names, ElementsAre("kept sound", "monster 1"));
    // Only monster 0 has been destroyed by now; monster 1 is still alive.
    EXPECT_EQ(made.size(), 1u);
}

TEST(SceneTeardown, ASceneThatKeepsMakingObjectsWhileItClosesStillCloses) {
    World w;
    // A named std::function, because the hook has to call it again from inside. Each echo makes
    // another as it dies, so a scene that closed by repeating until nothing was left would never
    // finish.
    std::function<void(World&)> spawnMortal = [&](World& world) {
        auto* h = world.CreateGameObject("echo")->AddComponent<Hook>();
        h->onDestroy = [&](Hook&) { spawnMortal(world); };
    };
    w.setSceneBuilder([&](World& world, int index) {
        // Only scene 0 makes an echo, so one found after scene 1 has loaded would be a leftover.
        if (index == 0) spawnMortal(world);
    });
    w.LoadSceneNow(0);
    w.LoadSceneNow(1);
    EXPECT_TRUE(w.objects().empty());
}

// --- frame order in the Start and timed-sequence phases ---

Routine note(std::vector<std::string>& order, std::string who) {
    // Waiting first means the name is noted when the engine resumes the sequence, not when it is
    // started. The name is taken by value because the coroutine outlives the call, while the
    // vector must outlive the coroutine.
    co_await NextFrame{};
    order.push_back(who);
}

TEST(FrameOrder, StartsAndResumedSequencesFollowClassOrderThenCreation) {
    auto& early = LateHook::StaticClass();  // a class the project places first
    // Lower numbers run first. The class object is shared by the whole program, so the value is
    // put back to 0 before the test ends.
    early.executionOrder = -5;
    World w;
    std::vector<std::string> starts, resumed;
    std::vector<Hook*> hooks;
    // Queued in this order: late a, early b, late c, early d.
    for (const char* name : {"a", "b", "c", "d"}) {
        GameObject* o = w.CreateGameObject(name);
        const bool isEarly = name[0] == 'b' || name[0] == 'd';
        Hook* h = isEarly ? o->AddComponent<LateHook>() : o->AddComponent<Hook>();
        h->onStart = [&starts](Hook& self) { starts.push_back(self.gameObject().name); };
        hooks.push_back(h);
    }
    // Sequences started in reverse creation order.
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        (*it)->StartCoroutine(note(resumed, (*it)->gameObject().name));
    }
    // Two ticks are enough for both lists: one for the Starts, and another for sequences that
    // waited a frame.
    w.Tick(kFrame);
    w.Tick(kFrame);
    early.executionOrder = 0;
    EXPECT_THAT(starts, ElementsAre("b", "d", "a", "c"));
    // Order of starting would give d, c, b, a. Class order puts b and d in front, and creation
    // order settles each pair.
    EXPECT_THAT(resumed, ElementsAre("b", "d", "a", "c"));
}

// --- deactivating or disabling what is already marked for destruction ---

TEST(MarkedForDestruction, StillObeysDeactivationAndDisablingUntilTheFrameEnds) {
    struct Row {
        const char* what;
        bool destroyComponentOnly;
        bool disableComponentOnly;
    };
    const Row rows[] = {
        {"object marked, then deactivated", false, false},
        {"object marked, then its component disabled", false, true},
        {"component marked, then disabled", true, true},
        {"component marked, then its object deactivated", true, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        World w;
        GameObject* o = w.CreateGameObject("wolf");
        Hook* h = o->AddComponent<Hook>();
        // Lets the hook start and get one LateUpdate before the callbacks are set; that one is the
        // count expected at the end.
        w.Tick(kFrame);
        // Minus one cannot be a real count, so a callback that never ran fails the checks instead
        // of passing as zero.
        int disablesInUpdate = -1, lateUpdatesAtEnd = -1;
        h->onUpdate = [&](Hook& self) {
            if (r.destroyComponentOnly) {
                w.Destroy(&self);
            } else {
                w.Destroy(&self.gameObject());
            }
            if (r.disableComponentOnly) {
                self.setEnabled(false);
            } else {
                self.gameObject().SetActive(false);
            }
            // Read inside the same Update, straight after the hook was turned off, so an OnDisable
            // put off to the end of the frame would show as 0.
            disablesInUpdate = self.disables;
        };
        // The hook is gone after the tick, so its count is copied out in its last callback. A
        // LateUpdate in the second frame would make it 2.
        h->onDestroy = [&](Hook& self) { lateUpdatesAtEnd = self.lateUpdates; };
        Ref<Hook> ref = h;
        w.Tick(kFrame);
        EXPECT_FALSE(ref);
        EXPECT_EQ(disablesInUpdate, 1) << "OnDisable at once, not at the flush";
        EXPECT_EQ(lateUpdatesAtEnd, 1) << "no LateUpdate after it was turned off";
    }
}

}  // namespace
}  // namespace ew::test

namespace ew::test {
namespace {

// Content limits how deep a file may nest; code can still build any chain.
TEST(DeepChains, ActivationCopyingAndDestructionNeedNoDeepStack) {
    World w;
    GameObject* root = w.CreateGameObject("root");
    GameObject* last = root;
    // At this depth, a walk that calls itself once per level would need 20000 nested calls and
    // could run out of stack.
    for (int i = 0; i < 20000; ++i) last = w.CreateGameObject("link", &last->transform());
    // Sits on the deepest link, so switching the root has to reach the far end of the chain to
    // affect it.
    last->AddComponent<Recorder>();
    root->SetActive(false);
    EXPECT_FALSE(last->activeInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(last->activeInHierarchy());
    GameObject* copy = w.Instantiate(*root);
    Ref<GameObject> copyRef = copy;
    w.Destroy(root);
    // Both chains wait for the same tick, which then has more than 40000 objects to destroy.
    w.Destroy(copy);
    w.Tick(1.0f / 60);
    EXPECT_FALSE(copyRef);
    EXPECT_TRUE(w.objects().empty());
}

}  // namespace
}  // namespace ew::test
