// GameObject::componentChangeCount(): caches of what an object's components are (the
// animators' root-motion receivers) and of pointers to objects (their bones) trust
// themselves while it stays the same, so every change they depend on must move it.

#include <gtest/gtest.h>

#include <functional>

#include "Recorder.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace ew::test {
namespace {

constexpr float kFrame = 1.0f / 60;

// Members are initialised in the order they are declared: the world must come first, and the
// object before the child and the recorder that hang on it. The pointers own nothing; the objects
// belong to the world.
struct Scene {
    World world;
    GameObject* object = world.CreateGameObject("object");
    GameObject* child = world.CreateGameObject("child", &object->transform());
    Recorder* recorder = object->AddComponent<Recorder>();
};

// The change runs against a fresh Scene that has already had one frame. It may make checks of its
// own where the final comparison cannot tell two steps apart.
struct ChangeCase {
    const char* what;
    std::function<void(Scene&)> change;
    bool counted;  // the count has moved once `change` returns
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.what; }

class ComponentChangeCount : public ::testing::TestWithParam<ChangeCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentChangeCount,
    ::testing::Values(
        ChangeCase{"a component added", [](Scene& s) { s.child->AddComponent<Recorder>(); }, true},
        ChangeCase{"a component disabled", [](Scene& s) { s.recorder->setEnabled(false); }, true},
        ChangeCase{"a component enabled again",
                   [](Scene& s) {
                       s.recorder->setEnabled(false);
                       s.world.Tick(kFrame);
                       // Disabling has already moved the count, so the final check would pass even
                       // if enabling did nothing. A second reading taken here tests the enabling
                       // alone.
                       const auto before = GameObject::componentChangeCount();
                       s.recorder->setEnabled(true);
                       EXPECT_GT(GameObject::componentChangeCount(), before);
                   },
                   true},
        ChangeCase{"a component marked for destruction (it goes at the end of the frame)",
                   [](Scene& s) { s.world.Destroy(s.recorder); }, true},
        ChangeCase{"a component removed at the end of the frame",
                   [](Scene& s) {
                       s.world.Destroy(s.recorder);
                       // Marking moves the count once; the removal itself must move it again,
                       // since a cache refilled between the two would still hold the component.
                       const auto marked = GameObject::componentChangeCount();
                       s.world.Tick(kFrame);
                       EXPECT_GT(GameObject::componentChangeCount(), marked);
                   },
                   true},
        ChangeCase{"an object destroyed at the end of the frame",
                   [](Scene& s) {
                       // The child has no components, so this shows that the loss of an object
                       // counts by itself.
                       s.world.Destroy(s.child);
                       const auto marked = GameObject::componentChangeCount();
                       s.world.Tick(kFrame);
                       EXPECT_GT(GameObject::componentChangeCount(), marked)
                           << "pointers to the object must be looked up again";
                   },
                   true},
        ChangeCase{"an object copied with its components", [](Scene& s) { s.world.Instantiate(*s.object); }, true},
        ChangeCase{"enabling what is enabled", [](Scene& s) { s.recorder->setEnabled(true); }, false},
        ChangeCase{"objects moved and a frame run",
                   [](Scene& s) {
                       // Transforms change and a whole frame runs, yet the components stay the
                       // same. If the count moved here, caches would be thrown away every frame.
                       s.object->transform().setLocalPosition({1, 2, 3});
                       s.child->transform().setLocalRotation(Quat::Euler(0, 30, 0));
                       s.world.Tick(kFrame);
                   },
                   false},
        ChangeCase{"an object made without components", [](Scene& s) { s.world.CreateGameObject("empty"); },
                   false}));

TEST_P(ComponentChangeCount, MovesWithEveryChangeOfComponentsAndOnlyThen) {
    const ChangeCase& c = GetParam();
    Scene scene;
    // Gets the scene's first frame out of the way, so that whatever it does to the count is not
    // blamed on the change.
    scene.world.Tick(kFrame);
    const auto before = GameObject::componentChangeCount();
    c.change(scene);
    // Checks both directions: a case marked true must move the count, and one marked false must
    // leave it exactly as it was.
    EXPECT_EQ(GameObject::componentChangeCount() != before, c.counted);
}

}  // namespace
}  // namespace ew::test
