/*
 * Checks the world as a whole: copying objects, loading scenes, finding, layers, parenting,
 * component steps, events and services. Most tests build a small world of their own, run Tick
 * where steps matter, and look at object state or at what Recorder components noted. The journal,
 * the log and the project settings are shared by the whole process and outlive a test's world, so
 * tests that touch them clear or restore them.
 */
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/core/Log.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"

namespace ew::test {

/// Holds references the way game components do, to check that copies remap them.
class Linker : public Component {
    EW_COMPONENT(Linker, Component)
public:
    // Refs rather than plain pointers: they read as empty once their target is destroyed.
    Ref<GameObject> inside;
    Ref<Recorder> insideComponent;
    Ref<GameObject> outside;
    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        // Copying works on the fields named here, so a new reference has to be added to this list
        // to be carried over and remapped.
        f("inside", &Linker::inside);
        f("insideComponent", &Linker::insideComponent);
        f("outside", &Linker::outside);
    }
};
EW_REGISTER_COMPONENT(Linker)

namespace {

constexpr float kFrame = 1.0f / 60;

TEST(Instantiate, CopiesFieldsAndChildrenAndRemapsReferencesIntoTheCopy) {
    World world;
    GameObject* elsewhere = world.CreateGameObject("elsewhere");
    GameObject* root = world.CreateGameObject("root");
    root->tag = "Player";
    root->setLayer(9);
    GameObject* child = world.CreateGameObject("child", &root->transform());
    // With the copy's root placed at (10, 0, 0), this offset puts the copied child at (10, 2, 0)
    // in the world.
    child->transform().setLocalPosition({0, 2, 0});
    auto* rec = child->AddComponent<Recorder>();
    rec->note_ = "copied";
    auto* link = root->AddComponent<Linker>();
    link->inside = child;
    link->insideComponent = rec;
    link->outside = elsewhere;

    GameObject* copy = world.Instantiate(*root, Vec3(10, 0, 0), Quat::identity());
    auto* copyLink = copy->GetComponent<Linker>();
    ASSERT_NE(copyLink, nullptr);
    // The copy's child is reached through the hierarchy, not by name, since the original child has
    // the same name.
    GameObject* copyChild = &copy->transform().GetChild(0)->gameObject();
    EXPECT_EQ(copy->tag, "Player");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_EQ(copyLink->inside.get(), copyChild) << "a reference inside the tree points into the copy";
    EXPECT_EQ(copyLink->insideComponent.get(), copyChild->GetComponent<Recorder>());
    EXPECT_EQ(copyLink->outside.get(), elsewhere) << "a reference outside the tree is kept";
    EXPECT_EQ(copyChild->GetComponent<Recorder>()->note_, "copied");
    EXPECT_EQ(copyChild->transform().position(), Vec3(10, 2, 0));
    // Describe does not name awakePosition, so the value comes from the copy's own Awake, which
    // must run after the root is placed.
    EXPECT_EQ(copyChild->GetComponent<Recorder>()->awakePosition, Vec3(10, 2, 0))
        << "created after it was placed";
}

TEST(Instantiate, TemplatesStayInactiveAndHidden) {
    World world;
    // Earlier tests may have left entries, and the journal is counted from zero here.
    journal().clear();
    GameObject* t = world.CreateTemplate("T");
    t->AddComponent<Recorder>();
    EXPECT_FALSE(t->activeInHierarchy());
    EXPECT_EQ(world.Find("T"), nullptr);
    EXPECT_TRUE(journal().empty()) << "a template is never created";
    GameObject* copy = world.Instantiate(*t);
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->isTemplate());
    // Both entries come from Instantiate itself, as no Tick has run; steps that wait for a frame
    // are not among them.
    EXPECT_EQ(journal().size(), 2u);
}

TEST(Scenes, LoadReplacesEverythingButKeptObjectsAndRaisesTheNotification) {
    World world;
    std::vector<int> built;
    world.setSceneBuilder([&](World& w, int index) {
        built.push_back(index);
        w.CreateGameObject("scene" + std::to_string(index));
    });
    world.LoadSceneNow(0);
    GameObject* kept = world.CreateGameObject("kept");
    GameObject* keptChild = world.CreateGameObject("keptChild", &kept->transform());
    world.DontDestroyOnLoad(keptChild);  // keeps its whole root
    // A Ref, so that after the load it can be tested for emptiness without touching a destroyed
    // object.
    Ref<GameObject> old = world.Find("scene0");
    std::vector<int> notified;
    auto* owner = kept->AddComponent<Recorder>();
    // Added after scene 0 was loaded, so only index 2 is noted. Its owner sits on a kept object
    // and so is still there when the new scene is loaded.
    world.sceneLoaded.add(owner, [&](int index) { notified.push_back(index); });

    world.LoadScene(2);
    // The requested load is complete by the end of this tick.
    world.Tick(kFrame);
    EXPECT_FALSE(old);
    EXPECT_NE(world.Find("kept"), nullptr);
    EXPECT_NE(world.Find("kept/keptChild"), nullptr);
    EXPECT_NE(world.Find("scene2"), nullptr);
    EXPECT_EQ(world.sceneIndex(), 2);
    EXPECT_EQ(built, (std::vector<int>{0, 2}));
    EXPECT_EQ(notified, (std::vector<int>{2}));
}

TEST(Finding, ByNameTagAndTypeWithOrWithoutInactiveObjects) {
    World world;
    GameObject* a = world.CreateGameObject("a");
    a->tag = "Player";
    GameObject* b = world.CreateGameObject("b", &a->transform());
    b->AddComponent<Recorder>();
    GameObject* off = world.CreateGameObject("off");
    off->AddComponent<EarlyRecorder>();
    // Switches off the object, not the component, and that is enough to hide both from the
    // searches that leave out inactive objects.
    off->SetActive(false);

    // A bare name finds an object at any depth, while a slash gives the path from parent to child.
    EXPECT_EQ(world.Find("b"), b);
    EXPECT_EQ(world.Find("a/b"), b);
    EXPECT_EQ(world.Find("off"), nullptr);
    EXPECT_EQ(world.FindWithTag("Player"), a);
    EXPECT_EQ(world.FindObjectOfType<EarlyRecorder>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<EarlyRecorder>(true), nullptr);
    std::vector<Recorder*> all;
    world.FindObjectsOfType<Recorder>(all, true);
    // The two are the Recorder on b and the EarlyRecorder on the inactive object, which counts
    // because true is passed.
    EXPECT_EQ(all.size(), 2u) << "subclasses count as the type";
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), b->GetComponent<Recorder>());
    // The search upwards starts at the object itself, so b finds its own component although its
    // parent has none.
    EXPECT_EQ(b->GetComponentInParent<Recorder>(), b->GetComponent<Recorder>());
}

TEST(Layers, NamesAndMasks) {
    // A copy, not a reference: auto drops the reference, so the edits below leave it alone and the
    // last line can restore it.
    auto saved = ProjectSettings::current();
    ProjectSettings::current().layers[11] = "Enemy";
    ProjectSettings::current().layers[12] = "Mate";
    EXPECT_EQ(LayerMask::NameToLayer("Enemy"), 11);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::LayerToName(12), "Mate");
    // The unknown name must be left out before shifting, since its index is -1. The result is 2048
    // + 4096 = 6144.
    EXPECT_EQ(LayerMask::GetMask({"Enemy", "Mate", "Nope"}), (1u << 11) | (1u << 12));
    ProjectSettings::current() = saved;
}

TEST(Hierarchy, ReparentingKeepsWorldPlacementAndRefusesCycles) {
    World world;
    GameObject* p = world.CreateGameObject("p");
    p->transform().setPosition({1, 0, 0});
    p->transform().setRotation(Quat::Euler(0, 90, 0));
    GameObject* c = world.CreateGameObject("c");
    c->transform().setPosition({1, 0, 5});
    c->transform().SetParent(&p->transform());
    EXPECT_NEAR((c->transform().position() - Vec3(1, 0, 5)).magnitude(), 0, 1e-5);
    // The child lies 5 along the world z axis from its parent. Seen from a parent turned 90
    // degrees about y, that is -5 along x.
    EXPECT_NEAR((c->transform().localPosition() - Vec3(-5, 0, 0)).magnitude(), 0, 1e-5);

    // The count covers the whole process, so the test compares with the value before. The empty
    // sink keeps the expected error off the output, and it is counted all the same.
    std::uint64_t errors = log::count(LogLevel::Error);
    log::setSink([](LogLevel, std::string_view) {});
    p->transform().SetParent(&c->transform());
    log::setSink(nullptr);
    EXPECT_EQ(p->transform().parent(), nullptr);
    EXPECT_EQ(log::count(LogLevel::Error), errors + 1);
}

TEST(Components, DisablingStopsStepsAndEnablingResumesThem) {
    World world;
    auto* r = world.CreateGameObject("r")->AddComponent<Recorder>();
    world.Tick(kFrame);
    r->setEnabled(false);
    world.Tick(kFrame);
    // Still 1 from the first tick: the tick while disabled adds nothing.
    EXPECT_EQ(r->updates, 1);
    r->setEnabled(true);
    world.Tick(kFrame);
    EXPECT_EQ(r->updates, 2);
    journal().clear();
}

TEST(Components, DestroyingAComponentDuringUpdateSkipsItsLaterSteps) {
    class Killer : public Recorder {
    public:
        // A Ref goes empty with its target, so the killer is not left holding a dangling pointer.
        Ref<Recorder> victim;
        void Update() override {
            Recorder::Update();
            world().Destroy(victim.get());
        }
    };
    World world;
    auto* killer = world.CreateGameObject("killer")->AddComponent<Killer>();
    auto* victim = world.CreateGameObject("victim")->AddComponent<Recorder>();
    killer->victim = victim;
    Ref<Recorder> v = victim;
    world.Tick(kFrame);
    // The component is gone by the end of the same tick, and this second Ref to it reads empty as
    // well.
    EXPECT_FALSE(v);
    EXPECT_NE(world.Find("victim"), nullptr) << "the object stays; only the component went";
    journal().clear();
}

}  // namespace
}  // namespace ew::test

namespace ew::test {
namespace {

TEST(Events, ClearDuringARaiseKeepsCallbacksAddedAfterIt) {
    Event<int> e;
    int later = 0, skipped = 0;
    e.add(Callback<void(int)>([&](int) {
        // Removes the callback that is running right now. It goes on to use its captures, so they
        // have to stay valid until it returns.
        e.clear();
        e.add(Callback<void(int)>([&](int) { ++later; }));
    }));
    e.add(Callback<void(int)>([&](int) { ++skipped; }));
    e(1);
    EXPECT_EQ(skipped, 0) << "cleared before its turn";
    e(2);
    // Would be 2 if the callback added during the first raise had already run in that raise.
    EXPECT_EQ(later, 1);
    EXPECT_EQ(e.size(), 1u);
}

}  // namespace
}  // namespace ew::test

namespace ew::test {
namespace {

/// Makes a second service the first time it runs, as a first sound brings the audio system.
struct Spawning : Subsystem {
    explicit Spawning(World& w) : world(w) {}
    struct Late : Subsystem {
        explicit Late(World&) {}
        int frames = 0;
        void beginFrame() override { ++frames; }
    };
    World& world;
    // Asked for in each frame, but only the first request makes the service; later ones get the
    // same one back.
    void beginFrame() override { world.service<Late>(); }
};

TEST(Services, AServiceMadeDuringAPhaseJoinsFromTheNextPhaseOn) {
    World world;
    world.service<Spawning>();
    world.Tick(1.0f / 60);
    world.Tick(1.0f / 60);
    ASSERT_NE(world.findService<Spawning::Late>(), nullptr);
    // The first tick makes it and does not call it, the second calls it once. A new service per
    // request would show 0 here.
    EXPECT_EQ(world.findService<Spawning::Late>()->frames, 1) << "not called in the pass that made it";
}

}  // namespace
}  // namespace ew::test
