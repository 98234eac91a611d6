/*
 * Runs the property tweens through the same checks: playing by themselves, sampling at fixed
 * factors, re-aiming their start or end, and giving up when a component they need is absent. A
 * table holds for each kind how to add it, how to read its property back and what to expect, and
 * each check builds a fresh world per row. Properties of different shapes are all turned into a
 * Vec4, so that one comparison serves them all. The last test loads a scene and checks only the
 * fields it sets.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../platform/ui/UiFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/math/Vec4.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/tween/XTweenAlpha.h"
#include "ui/tween/XTweenBlink.h"
#include "ui/tween/XTweenColor.h"
#include "ui/tween/XTweenFOV.h"
#include "ui/tween/XTweenHeight.h"
#include "ui/tween/XTweenPosObj.h"
#include "ui/tween/XTweenPosition.h"
#include "ui/tween/XTweenRotation.h"
#include "ui/tween/XTweenScale.h"
#include "ui/tween/XTweenSize.h"
#include "ui/tween/XTweenTransform.h"
#include "ui/tween/XTweenWidth.h"

namespace ew {
namespace {

// An eighth of a second: exact in binary, so passes end on whole frames, and under the
// tweens' 0.2 s frame cap.
constexpr float kFrame = 0.125f;

// Compares all four parts; kinds with fewer values fill the rest with zeros on both sides.
void expectNear(const Vec4& got, const Vec4& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.z, want.z, 1e-3) << what;
    EXPECT_NEAR(got.w, want.w, 1e-3) << what;
}

// Pads with zeros, so that the unused parts compare equal.
Vec4 v2(Vec2 v) {
    return {v.x, v.y, 0, 0};
}
Vec4 v3(const Vec3& v) {
    return {v, 0};
}
Vec4 col(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}

/// Errors written while it lives.
class ErrorLog {
  public:
    // The sink holds this object's address, so an ErrorLog has to stay where it was built and must
    // outlive the logging it watches. Only the error level is kept; warnings do not count.
    ErrorLog() {
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) lines.emplace_back(text);
        });
    }
    // Clears the sink; one that was set before the ErrorLog is not put back.
    ~ErrorLog() { log::setSink(nullptr); }
    std::vector<std::string> lines;
};

/// A UI widget 80 × 60 at the origin, white, with a camera for the zoom tween.
GameObject* makeWidget(World& world) {
    // Carries a component for each kind in the table: the rectangle for size and position, the
    // image for alpha and colour, the camera for the zoom. Width and height differ so that a tween
    // writing the wrong side shows up.
    GameObject* o = world.CreateGameObject("Widget");
    auto* rect = o->AddComponent<ui::RectTransform>();
    rect->setSizeDelta({80, 60});
    o->AddComponent<ui::Image>();
    o->AddComponent<Camera>();
    return o;
}

/// One property tween kind: how to add it with its from and to, how to read
/// its property back, and the property at factors 0, 0.5 and 1.
struct KindCase {
    // The kind's name also labels the failures, because all rows run through the same
    // expectations.
    const char* kind;
    std::function<XTweener*(GameObject&)> add;
    std::function<Vec4(GameObject&)> read;
    // The middle value is the plain average of the two ends, since the tweens run evenly by
    // default: a scale from 1 to 4 has 2.5 there.
    Vec4 from, mid, to;
    /// SetEndValue aims from `from` to the current value (the rotation differs).
    bool plainSetEnd = true;
};

// Sets the fields right after adding the tween, before any tick, so that its start step finds
// them. T has to be named at the call, because it cannot be deduced from a lambda passed as a
// std::function.
template <class T>
T* addTween(GameObject& o, std::function<void(T&)> set) {
    T* t = o.AddComponent<T>();
    set(*t);
    return t;
}

// Rows with an empty setter rely on the tween's defaults, which the from and to columns spell out:
// width, height and size run from 100 to 0, the zoom from 50 to 0. The height row keeps the
// widget's width of 80 throughout and the width row its height of 60, so each also proves that the
// other side is left alone.
std::vector<KindCase> kindCases() {
    auto image = [](GameObject& o) { return col(o.GetComponent<ui::Image>()->color); };
    auto size = [](GameObject& o) { return v2(o.GetComponent<ui::RectTransform>()->sizeDelta()); };
    return {
        {"XTweenAlpha",
         [](GameObject& o) { return addTween<XTweenAlpha>(o, [](XTweenAlpha&) {}); },
         [](GameObject& o) { return Vec4(o.GetComponent<ui::Image>()->color.a, 0, 0, 0); },
         {1, 0, 0, 0},
         {0.5f, 0, 0, 0},
         {0, 0, 0, 0}},
        {"XTweenColor",
         [](GameObject& o) {
             // From white to blue only red and green move, so the middle is (0.5, 0.5, 1) and the
             // alpha stays at 1.
             return addTween<XTweenColor>(o, [](XTweenColor& t) { t.to = Color(0, 0, 1, 1); });
         },
         image,
         {1, 1, 1, 1},
         {0.5f, 0.5f, 1, 1},
         {0, 0, 1, 1}},
        {"XTweenFOV",
         [](GameObject& o) { return addTween<XTweenFOV>(o, [](XTweenFOV&) {}); },
         [](GameObject& o) { return Vec4(o.GetComponent<Camera>()->fieldOfView, 0, 0, 0); },
         {50, 0, 0, 0},
         {25, 0, 0, 0},
         {0, 0, 0, 0}},
        {"XTweenHeight",
         [](GameObject& o) { return addTween<XTweenHeight>(o, [](XTweenHeight&) {}); },
         size,
         {80, 100, 0, 0},
         {80, 50, 0, 0},
         {80, 0, 0, 0}},
        {"XTweenWidth",
         [](GameObject& o) { return addTween<XTweenWidth>(o, [](XTweenWidth&) {}); },
         size,
         {100, 60, 0, 0},
         {50, 60, 0, 0},
         {0, 60, 0, 0}},
        {"XTweenSize",
         [](GameObject& o) { return addTween<XTweenSize>(o, [](XTweenSize&) {}); },
         size,
         {100, 100, 0, 0},
         {50, 50, 0, 0},
         {0, 0, 0, 0}},
        {"XTweenPosition",
         [](GameObject& o) {
             return addTween<XTweenPosition>(o, [](XTweenPosition& t) { t.to = {40, -20, 0}; });
         },
         [](GameObject& o) { return v2(o.GetComponent<ui::RectTransform>()->anchoredPosition()); },
         {0, 0, 0, 0},
         {20, -10, 0, 0},
         {40, -20, 0, 0}},
        {"XTweenPosObj",
         [](GameObject& o) {
             // Both ends differ from the origin where the widget stands, so the start value must
             // really be written too.
             return addTween<XTweenPosObj>(o, [](XTweenPosObj& t) {
                 t.from = {1, 2, 3};
                 t.to = {5, 6, 7};
             });
         },
         [](GameObject& o) { return v3(o.transform().position()); },
         {1, 2, 3, 0},
         {3, 4, 5, 0},
         {5, 6, 7, 0}},
        {"XTweenRotation",
         [](GameObject& o) {
             // Marked as not plain in its last column, because SetEndValue works differently for
             // rotations; a test of its own covers that.
             return addTween<XTweenRotation>(o, [](XTweenRotation& t) { t.to = {0, 0, 90}; });
         },
         [](GameObject& o) { return v3(o.transform().eulerAngles()); },
         {0, 0, 0, 0},
         {0, 0, 45, 0},
         {0, 0, 90, 0},
         false},
        {"XTweenScale",
         [](GameObject& o) {
             return addTween<XTweenScale>(o, [](XTweenScale& t) { t.to = {2, 3, 4}; });
         },
         [](GameObject& o) { return v3(o.transform().localScale()); },
         {1, 1, 1, 0},
         {1.5f, 2, 2.5f, 0},
         {2, 3, 4, 0}},
    };
}

TEST(XTweenKinds, PlayOnTheirOwnFromTheStartToExactlyTheEndValue) {
    for (const KindCase& c : kindCases()) {
        World world;
        GameObject* o = makeWidget(world);
        XTweener* t = c.add(*o);
        // A pass lasts one second, which is eight frames of 0.125 s, so four frames reach the
        // middle. The first tick both starts the tween and moves it on; otherwise the property
        // would lag one frame behind here.
        for (int i = 0; i < 4; ++i) world.Tick(kFrame);
        expectNear(c.read(*o), c.mid, std::string(c.kind) + " halfway");
        for (int i = 0; i < 4; ++i) world.Tick(kFrame);
        expectNear(c.read(*o), c.to, std::string(c.kind) + " at the end");
        // A tween that plays once switches itself off when its pass ends.
        EXPECT_FALSE(t->enabled()) << c.kind;
    }
}

TEST(XTweenKinds, SetStartAndSetEndValueAimFromAndToTheCurrentValue) {
    for (const KindCase& c : kindCases()) {
        World world;
        GameObject* o = makeWidget(world);
        XTweener* t = c.add(*o);
        // Stopped, the tween changes only when Sample is called, so the checks below do not depend
        // on time.
        t->playing = false;
        world.Tick(kFrame);  // the start step captures the property
        const std::string kind = c.kind;
        t->Sample(0);
        expectNear(c.read(*o), c.from, kind + " sampled at 0");
        t->Sample(1);
        expectNear(c.read(*o), c.to, kind + " sampled at 1");

        t->Sample(0.5f);
        // The start moves to the current value and the end stays. For the width row, 100 to 0
        // sampled at half stands at 50, so the tween now runs from 50 to 0.
        t->SetStartValue();
        t->Sample(0);
        expectNear(c.read(*o), c.mid, kind + " after SetStartValue, at 0");
        t->Sample(1);
        expectNear(c.read(*o), c.to, kind + " after SetStartValue, at 1");

        if (!c.plainSetEnd) continue;
        t->SetEndValue();  // from `from` to `to` again (the value is at `to`)
        t->Sample(0.5f);
        // Now the value is at the middle, and that becomes the end. The width row runs from 100 to
        // 50: the start is the authored one again, not the 50 that SetStartValue took before.
        t->SetEndValue();
        t->Sample(1);
        expectNear(c.read(*o), c.mid, kind + " after SetEndValue, at 1");
        t->Sample(0);
        expectNear(c.read(*o), c.from, kind + " after SetEndValue, at 0");
    }
}

// Halfway from 10° to 30° the object stands at 20°. SetEndValue then adds the old end to the
// start, 10 + 30 = 40, and takes the current 20° as the new end, so the tween turns back from 40°
// to 20°.
TEST(XTweenKinds, RotationSetEndValueMovesTheStartOnByTheEnd) {
    World world;
    GameObject* o = makeWidget(world);
    auto* t = o->AddComponent<XTweenRotation>();
    t->from = {0, 0, 10};
    t->to = {0, 0, 30};
    t->playing = false;
    world.Tick(kFrame);
    t->Sample(0.5f);  // 20°
    t->SetEndValue();
    expectNear(v3(t->from), {0, 0, 40, 0}, "from");
    t->Sample(0);
    expectNear(v3(o->transform().eulerAngles()), {0, 0, 40, 0}, "at 0");
    t->Sample(1);
    expectNear(v3(o->transform().eulerAngles()), {0, 0, 20, 0}, "at 1");
}

// A move from 0 to 100 along x, and where the object should be at each end of it.
struct RelativeCase {
    const char* kind;
    bool relative;
    Vec3 atStart, atEnd;
};

// The object stands at (10, 20) before the tween starts. Relative values are added to that place,
// so an end of 100 becomes 110 and y stays at 20; absolute ones replace it, and y drops to 0.
TEST(XTweenKinds, RelativeToObjectMovesByOffsetsFromWhereTheObjectStood) {
    const RelativeCase cases[] = {
        {"XTweenPosObj", false, {0, 0, 0}, {100, 0, 0}},
        {"XTweenPosObj", true, {10, 20, 5}, {110, 20, 5}},
        {"XTweenPosition", false, {0, 0, 0}, {100, 0, 0}},
        {"XTweenPosition", true, {10, 20, 0}, {110, 20, 0}},
    };
    for (const RelativeCase& c : cases) {
        World world;
        GameObject* o = world.CreateGameObject("Mover");
        XTweener* t = nullptr;
        std::function<Vec3()> read;
        if (std::string(c.kind) == "XTweenPosObj") {
            // The place is set before the tick below, because the start step is what remembers it.
            o->transform().setPosition({10, 20, 5});
            auto* p = o->AddComponent<XTweenPosObj>();
            p->to = {100, 0, 0};
            p->relativeToObject = c.relative;
            t = p;
            read = [o] { return o->transform().position(); };
        } else {
            auto* rect = o->AddComponent<ui::RectTransform>();
            rect->setAnchoredPosition({10, 20});
            auto* p = o->AddComponent<XTweenPosition>();
            p->to = {100, 0, 0};
            p->relativeToObject = c.relative;
            t = p;
            read = [rect] {
                // An anchored position has no depth, so z is filled with 0; that is why the
                // expected rows for this kind have 0 where the other has 5.
                return Vec3(rect->anchoredPosition().x, rect->anchoredPosition().y, 0);
            };
        }
        t->playing = false;
        // Runs the start step with the tween stopped, so the samples below are the only movement.
        world.Tick(kFrame);
        const std::string what = std::string(c.kind) + (c.relative ? " relative" : " absolute");
        t->Sample(0);
        expectNear(v3(read()), v3(c.atStart), what + " at 0");
        t->Sample(1);
        expectNear(v3(read()), v3(c.atEnd), what + " at 1");
    }
}

TEST(XTweenKinds, RectangleTweensOnAnObjectWithoutOneReportItAndLeaveItAlone) {
    const std::vector<std::pair<const char*, std::function<XTweener*(GameObject&)>>> kinds = {
        {"XTweenHeight", [](GameObject& o) { return o.AddComponent<XTweenHeight>(); }},
        {"XTweenWidth", [](GameObject& o) { return o.AddComponent<XTweenWidth>(); }},
        {"XTweenSize", [](GameObject& o) { return o.AddComponent<XTweenSize>(); }},
        {"XTweenPosition", [](GameObject& o) { return o.AddComponent<XTweenPosition>(); }},
        {"XTweenRotation",
         [](GameObject& o) {
             auto* t = o.AddComponent<XTweenRotation>();
             // The target differs from the object's present rotation, so a tween that worked on
             // the plain transform would be noticed below. The scale row does the same.
             t->to = {0, 90, 0};
             return t;
         }},
        {"XTweenScale",
         [](GameObject& o) {
             auto* t = o.AddComponent<XTweenScale>();
             t->to = {2, 2, 2};
             return t;
         }},
    };
    for (const auto& [kind, add] : kinds) {
        World world;
        // A new log for each kind, so that the count of one error below belongs to that kind
        // alone.
        ErrorLog errors;
        GameObject* o = world.CreateGameObject("Plain");
        o->transform().setPosition({1, 2, 3});
        XTweener* t = add(*o);
        // Ten frames go past the end of a one-second pass, and the direct Sample comes on top. The
        // error must still be written once, not per frame or per call.
        for (int i = 0; i < 10; ++i) world.Tick(kFrame);
        t->Sample(0.5f);
        // An assertion, because the next lines read the first entry.
        ASSERT_EQ(errors.lines.size(), 1u) << kind;
        EXPECT_NE(errors.lines[0].find(kind), std::string::npos) << errors.lines[0];
        EXPECT_NE(errors.lines[0].find("'Plain'"), std::string::npos) << errors.lines[0];
        EXPECT_NE(errors.lines[0].find("RectTransform"), std::string::npos) << errors.lines[0];
        expectNear(v3(o->transform().position()), {1, 2, 3, 0}, kind);
        expectNear(v3(o->transform().eulerAngles()), {0, 0, 0, 0}, kind);
        expectNear(v3(o->transform().localScale()), {1, 1, 1, 0}, kind);
        // The tween may not help itself by adding the rectangle.
        EXPECT_EQ(o->GetComponent<ui::RectTransform>(), nullptr) << kind;
    }
}

TEST(XTweenKinds, ZoomWithoutACameraReportsItOnceAndStaysInert) {
    World world;
    ErrorLog errors;
    GameObject* o = world.CreateGameObject("Lens");
    auto* t = o->AddComponent<XTweenFOV>();
    // Looping keeps the tween from finishing by itself, so what holds it still during the ten
    // later frames is that it gave up at the start.
    t->playStyle = Style::Loop;
    world.Tick(kFrame);
    auto* camera = o->AddComponent<Camera>();  // too late: the tween has given up
    for (int i = 0; i < 10; ++i) world.Tick(kFrame);
    // Direct calls must do nothing either. A working zoom would write a value between 50 and 0, so
    // the camera's 60 shows that it was never touched.
    t->Sample(1);
    t->SetStartValue();
    t->SetEndValue();
    t->Sample(0);
    EXPECT_FALSE(t->hasCamera);
    EXPECT_EQ(camera->fieldOfView, 60);
    EXPECT_EQ(errors.lines, (std::vector<std::string>{
                                "Lens is missing a Camera, Tween requires Camera component to "
                                "do it's job."}));
}

TEST(XTweenKinds, ScenesSetTheDesignerFields) {
    World world;
    // The first two objects have ids only so that the transform tween can refer to them. The other
    // tweens sit on one banner, each with values chosen for this test, so that a field left unread
    // shows up.
    test::UiSceneFile scene(R"({"objects": [
        {"id": "a", "name": "A"}, {"id": "b", "name": "B"},
        {"name": "Banner", "components": [
          {"type": "XTweenBlink", "from": 0.2, "to": 0.3, "count": 2, "deactivateWhenDone": true,
           "includeChildren": false, "playStyle": "Loop"},
          {"type": "XTweenPosition", "from": [1, 2, 0], "to": [0, -300, 0], "relativeToObject": true,
           "duration": 0.4, "startDelay": 0.1},
          {"type": "XTweenColor", "to": "#FF0000", "includeChildren": true},
          {"type": "XTweenAlpha", "from": 0, "to": 1, "includeChildren": false},
          {"type": "XTweenRotation", "to": [0, 0, 180], "additive": true},
          {"type": "XTweenTransform", "from": {"ref": "a"}, "to": {"ref": "b"}}]}]})");
    // The world is never ticked after this, so the fields are checked as loaded, before any start
    // step could run.
    scene.build(world);
    GameObject* banner = world.Find("Banner");
    // Stops here if the banner was not built, since everything below goes through the pointer.
    ASSERT_NE(banner, nullptr);
    auto* blink = banner->GetComponent<XTweenBlink>();
    EXPECT_EQ(blink->from, 0.2f);
    EXPECT_EQ(blink->to, 0.3f);
    EXPECT_EQ(blink->count, 2);
    EXPECT_TRUE(blink->deactivateWhenDone);
    EXPECT_FALSE(blink->includeChildren);
    EXPECT_EQ(blink->playStyle, Style::Loop);
    auto* slide = banner->GetComponent<XTweenPosition>();
    EXPECT_TRUE(slide->relativeToObject);
    EXPECT_EQ(slide->to.y, -300);
    EXPECT_EQ(slide->from.x, 1);
    EXPECT_EQ(slide->duration, 0.4f);
    auto* colour = banner->GetComponent<XTweenColor>();
    // Six hex digits carry no alpha, and the colour comes out opaque.
    EXPECT_EQ(colour->to, Color(1, 0, 0, 1));
    EXPECT_TRUE(colour->includeChildren);
    auto* alpha = banner->GetComponent<XTweenAlpha>();
    EXPECT_EQ(alpha->from, 0);
    EXPECT_FALSE(alpha->includeChildren);
    EXPECT_TRUE(banner->GetComponent<XTweenRotation>()->additive);
    auto* pose = banner->GetComponent<XTweenTransform>();
    // For this kind the two ends are references to objects, not values. They have to lead to the
    // very objects built from the ids "a" and "b".
    EXPECT_EQ(pose->from.get(), world.Find("A"));
    EXPECT_EQ(pose->to.get(), world.Find("B"));
}

}  // namespace
}  // namespace ew
