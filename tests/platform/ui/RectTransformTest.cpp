/*
 * Checks where UI rectangles land in the window, given anchors, offsets, canvas scale, rotation
 * and scene content. The tests build a small tree in a fixture, change it, and compare the
 * resulting rectangles with numbers worked out by hand, some at once and some after a frame. Two
 * vertical directions meet here: screenRect counts pixels down from the top, while anchors,
 * offsets, world positions and ContainsScreenPoint count up from the bottom, so several checks
 * flip y with 720 − y. At 1280×720 one canvas unit is one pixel, which keeps the sums simple.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "platform/core/ContentError.h"
#include "platform/math/Quat.h"

namespace ew::test {
namespace {

using ui::Rect;

void expectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3) << what;
}

struct LayoutCase {
    const char* what;
    // In canvas units with y upwards, unlike `window`.
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect window;  // expected window pixels (origin top left)
};

// The parent is a 400×200 box in the middle of a 1280×720 window: window
// pixels x 440..840, y 260..460.
TEST(RectTransformLayout, AnchorsPivotsAndStretchPlaceTheRectangle) {
    // Second case: the parent's bottom-left corner is at (440, 460) in the window; 10 right and 20
    // up puts the child's bottom-left at (450, 440), and its top is 50 higher at 390. Where the
    // anchors span the parent, sizeDelta is added to that span: with insets, 400 − 20 = 380 by 200
    // − 40 = 160.
    const LayoutCase cases[] = {
        {"pinned to the centre",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {100, 50},
         {590, 335, 100, 50}},
        {"bottom-left corner, offset inwards",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {450, 390, 100, 50}},
        {"top-right corner, offset inwards",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {50, 50},
         {780, 270, 50, 50}},
        {"stretched over the parent",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {0, 0},
         {440, 260, 400, 200}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -40},
         {450, 280, 380, 160}},
        {"a bar along the bottom edge",
         {0, 0},
         {1, 0},
         {0.5f, 0},
         {0, 5},
         {0, 30},
         {440, 425, 400, 30}},
        {"pivot at its own top left",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 1},
         {0, 0},
         {100, 50},
         {640, 360, 100, 50}},
    };
    for (const LayoutCase& c : cases) {
        UiFixture f;
        GameObject* canvas = f.makeCanvas();
        GameObject* parent = f.makeBox("Parent", canvas, {0, 0}, {400, 200});
        GameObject* o = f.makeRect("Child", parent, c.anchorMin, c.anchorMax, c.pivot,
                                   c.anchoredPosition, c.sizeDelta);
        auto* rt = o->GetComponent<ui::RectTransform>();
        expectRect(rt->screenRect(), c.window, c.what);
        EXPECT_NEAR(rt->rect().width, c.window.width, 1e-3) << c.what;
        EXPECT_NEAR(rt->rect().height, c.window.height, 1e-3) << c.what;
        // World space is screen points: the pivot's position, y up from the bottom.
        Vec3 p = o->transform().position();
        EXPECT_NEAR(p.x, c.window.x + c.pivot.x * c.window.width, 1e-3) << c.what;
        // The pivot's height is measured from the rectangle's top, hence 1 − pivot.y, then
        // flipped. In the second case it is 390 + 50 = 440 from the top, so y is 280.
        EXPECT_NEAR(p.y, 720 - (c.window.y + (1 - c.pivot.y) * c.window.height), 1e-3) << c.what;
    }
}

struct ScaleCase {
    const char* what;
    int width, height;
    ui::CanvasScaleMode mode;
    ui::ScreenMatchMode match;
    float matchWidthOrHeight;
    float expected;
};

TEST(CanvasScale, ScaleFactorFollowsTheWindowFromTheReference) {
    using M = ui::ScreenMatchMode;
    const auto S = ui::CanvasScaleMode::ScaleWithScreenSize;
    // Width and height each give a ratio to the 1280×720 reference. 2560×720 gives 2 and 1, and
    // halfway between them is √(2 × 1), not 1.5. 1024×768 gives 0.8 and 1.067: Expand takes the
    // smaller, Shrink the larger.
    const ScaleCase cases[] = {
        {"the reference itself", 1280, 720, S, M::MatchWidthOrHeight, 1, 1},
        {"full HD", 1920, 1080, S, M::MatchWidthOrHeight, 1, 1.5f},
        {"a wide phone follows its height", 2340, 1080, S, M::MatchWidthOrHeight, 1, 1.5f},
        {"a wide phone matched on width", 2340, 1080, S, M::MatchWidthOrHeight, 0, 2340.0f / 1280},
        {"halfway is the geometric mean", 2560, 720, S, M::MatchWidthOrHeight, 0.5f,
         std::sqrt(2.0f)},
        {"half size", 640, 360, S, M::MatchWidthOrHeight, 1, 0.5f},
        {"expand: never smaller than the reference", 1024, 768, S, M::Expand, 1, 0.8f},
        {"shrink: never larger than the reference", 1024, 768, S, M::Shrink, 1, 768.0f / 720},
        {"constant pixel size", 1920, 1080, ui::CanvasScaleMode::ConstantPixelSize,
         M::MatchWidthOrHeight, 1, 2},
    };
    for (const ScaleCase& c : cases) {
        UiFixture f(c.width, c.height);
        GameObject* o = f.makeCanvas();
        auto* canvas = o->GetComponent<ui::Canvas>();
        canvas->scaleMode = c.mode;
        canvas->screenMatchMode = c.match;
        canvas->matchWidthOrHeight = c.matchWidthOrHeight;
        // Set in every case, but it should show only under ConstantPixelSize.
        canvas->constantScaleFactor = 2;
        // The fields are written directly, so a frame is run to apply them before the scale is
        // read.
        f.frame();
        EXPECT_NEAR(canvas->scaleFactor(), c.expected, 1e-4) << c.what;
        // The canvas covers the window: its size in units times the scale is the window.
        Rect r = o->GetComponent<ui::RectTransform>()->rect();
        EXPECT_NEAR(r.width * c.expected, c.width, 1e-2) << c.what;
        EXPECT_NEAR(r.height * c.expected, c.height, 1e-2) << c.what;
        expectRect(o->GetComponent<ui::RectTransform>()->screenRect(),
                   {0, 0, static_cast<float>(c.width), static_cast<float>(c.height)}, c.what);
    }
}

TEST(CanvasScale, AnchoredWidgetsKeepTheirCanvasUnitsAtOtherResolutions) {
    UiFixture f(1920, 1080);
    GameObject* canvas = f.makeCanvas();
    GameObject* b = f.makeRect("Pause", canvas, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 100});
    f.frame();
    // 1.5 pixels per unit: 20 units from the top-right corner, 150 pixels wide.
    expectRect(b->GetComponent<ui::RectTransform>()->screenRect(), {1740, 30, 150, 150}, "full HD");

    // The window changes size: the next frame lays out again.
    Screen::setSize(1280, 720);
    f.frame();
    // The scale is 1 again: 1280 − 20 − 100 = 1160 from the left, 20 from the top.
    expectRect(b->GetComponent<ui::RectTransform>()->screenRect(), {1160, 20, 100, 100},
               "after a resize");
}

TEST(RectTransformLayout, TurnedAndScaledObjectsTurnTheirRectangleAndItsHits) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* o = f.makeBox("Diamond", canvas, {0, 0}, {100, 100});
    auto* rt = o->GetComponent<ui::RectTransform>();
    // Offsets from the centre, in window pixels. The square reaches 50 each way, so (45, 45) is
    // inside and (60, 0) outside. Turned 45 degrees, it holds points whose two distances add up to
    // at most 70.7: 45 + 45 = 90 falls out and 60 comes in.
    const Vec2 corner{640 + 45, 360 - 45}, side{640 + 60, 360};
    EXPECT_TRUE(rt->ContainsScreenPoint({corner.x, 720 - corner.y}))
        << "inside the square's corner";
    EXPECT_FALSE(rt->ContainsScreenPoint({side.x, 720 - side.y})) << "past the square's side";

    o->transform().setLocalRotation(Quat::Euler(0, 0, 45));
    // screenRect is the upright box around the turned square; half its side is the square's half
    // diagonal, 50 × √2 = 70.7107.
    expectRect(rt->screenRect(), {640 - 70.7107f, 360 - 70.7107f, 141.421f, 141.421f},
               "turned 45 degrees");
    EXPECT_FALSE(rt->ContainsScreenPoint({corner.x, 720 - corner.y})) << "the corner turned away";
    EXPECT_TRUE(rt->ContainsScreenPoint({side.x, 720 - side.y})) << "a diamond tip reaches out";

    o->transform().setLocalRotation(Quat::identity());
    o->transform().setLocalScale({2, 1, 1});
    // The half width is now 100, so the side point at 60 is inside.
    expectRect(rt->screenRect(), {540, 310, 200, 100}, "scaled twice as wide");
    EXPECT_TRUE(rt->ContainsScreenPoint({side.x, 720 - side.y}));
}

TEST(RectTransformLayout, APositiveTurnAboutZIsCounterClockwiseOnTheScreen) {
    // A needle from the centre to the right, turned 90 degrees, points up (a
    // minimap marker at 360 − yaw therefore turns clockwise as its target turns right).
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    // The pivot is at the needle's left end, so it turns about the window's centre and then spans
    // 630 to 650 across and 260 to 360 down.
    GameObject* needle =
        f.makeRect("Needle", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0.5f}, {0, 0}, {100, 20});
    needle->transform().setLocalEulerAngles({0, 0, 90});
    expectRect(needle->GetComponent<ui::RectTransform>()->screenRect(), {630, 260, 20, 100},
               "pointing up");
}

TEST(RectTransformLayout, MovingTheTransformMovesTheAnchoredPosition) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    // With both anchors at the bottom-left corner and a scale of 1, the anchored position and the
    // world position are the same numbers.
    GameObject* knob =
        f.makeRect("Knob", canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    auto* rt = knob->GetComponent<ui::RectTransform>();
    EXPECT_EQ(knob->transform().position(), Vec3(100, 100, 0));

    // A touch control puts its knob under the finger by world position (screen points).
    knob->transform().setPosition({300, 200, 0});
    EXPECT_EQ(rt->anchoredPosition(), Vec2(300, 200));
    // If the move had not been written back to the anchored position, this layout would return the
    // knob to (100, 100).
    f.frame();
    EXPECT_EQ(knob->transform().position(), Vec3(300, 200, 0)) << "the layout keeps the move";

    rt->setAnchoredPosition({0, 0});
    EXPECT_EQ(knob->transform().position(), Vec3(0, 0, 0)) << "setters place the object at once";
}

TEST(RectTransformLayout, OffsetsAndSizeWithCurrentAnchors) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* parent = f.makeBox("Parent", canvas, {0, 0}, {400, 200});
    GameObject* o = f.makeRect("Fill", parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* rt = o->GetComponent<ui::RectTransform>();
    // The offsets move the edges in from the parent's: left 440 + 10 = 450, bottom 460 − 5 = 455,
    // right 840 − 30 = 810, top 260 + 15 = 275. That leaves 360 by 180.
    rt->setOffsetMin({10, 5});
    rt->setOffsetMax({-30, -15});
    expectRect(rt->screenRect(), {450, 275, 360, 180}, "inset by offsets");
    EXPECT_EQ(rt->offsetMin(), Vec2(10, 5));
    EXPECT_EQ(rt->offsetMax(), Vec2(-30, -15));

    // Axis 0 is the width. The height must stay at 180 although the anchors still stretch both
    // ways.
    rt->SetSizeWithCurrentAnchors(0, 100);
    EXPECT_NEAR(rt->rect().width, 100, 1e-4);
    EXPECT_NEAR(rt->rect().height, 180, 1e-4);
}

TEST(RectTransformLayout, UiLoadsFromContentWithItsFields) {
    UiFixture f;
    // Title leaves out pivot and anchoredPosition, so the expected (30, 30) also pins their
    // defaults: a centred pivot and no offset share the 20 units of inset evenly between the
    // sides.
    UiSceneFile scene(R"({"objects": [
        {"name": "HUD", "components": [{"type": "Canvas", "sortingOrder": 2}],
         "children": [
           {"name": "Panel", "components": [
              {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
               "anchoredPosition": [20, -20], "sizeDelta": [300, 120]},
              {"type": "Image", "sprite": "panel", "imageType": "Sliced", "color": "#101820C0"}],
            "children": [
              {"name": "Title", "components": [
                 {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-20, -20]},
                 {"type": "Text", "text": "Ember", "fontSize": 28, "alignment": "MiddleCenter",
                  "fontStyle": "Bold"}]}]}]}]})");
    scene.build(f.world);
    f.frame();
    GameObject* panel = f.world.Find("HUD/Panel");
    ASSERT_NE(panel, nullptr);
    expectRect(panel->GetComponent<ui::RectTransform>()->screenRect(), {20, 20, 300, 120}, "panel");
    auto* image = panel->GetComponent<ui::Image>();
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->sprite, nullptr);
    EXPECT_EQ(image->sprite->name, "panel");
    EXPECT_EQ(image->imageType, ui::ImageType::Sliced);
    GameObject* title = f.world.Find("HUD/Panel/Title");
    ASSERT_NE(title, nullptr);
    expectRect(title->GetComponent<ui::RectTransform>()->screenRect(), {30, 30, 280, 100}, "title");
    EXPECT_EQ(f.world.Find("HUD")->GetComponent<ui::Canvas>()->sortingOrder, 2);
}

TEST(RectTransformLayout, AnUnknownSpriteInContentNamesTheFileAndTheSprite) {
    UiFixture f;
    UiSceneFile scene(R"({"objects": [
        {"name": "HUD", "components": [{"type": "Canvas"}],
         "children": [{"name": "Icon", "components": [{"type": "Image", "sprite": "flme"}]}]}]})");
    try {
        scene.build(f.world);
        FAIL() << "an unknown sprite must not load";
    } catch (const ContentError& e) {
        const std::string what = e.what();
        // The message has to lead a content author to the mistake: the file, the path to the field
        // inside it, and the closest known name.
        EXPECT_NE(what.find("ui.json"), std::string::npos) << what;
        EXPECT_NE(what.find("/objects/0/children/0/components/0/sprite"), std::string::npos)
            << what;
        EXPECT_NE(what.find("unknown sprite \"flme\" (did you mean \"flame\"?)"), std::string::npos)
            << what;
    }
}

}  // namespace
}  // namespace ew::test

namespace ew::test {

// Rectangles are remembered between reads; a read right after any change (no frame in
// between) must see it, however far up the change was made.
TEST(RectTransformLayout, ARectangleReadRightAfterAChangeAboveItSeesTheChange) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get all they need as
        // arguments.
        void (*change)(UiFixture&, GameObject* a, GameObject* b, GameObject* c, GameObject* d);
        Vec2 cSize;  // C's size once changed
    };
    // C fills B, so its size is B's: B's anchors take half of A's width and all its height, less
    // 20 each way. With A at 1280×720 that is 620×700 before the change.
    const Case cases[] = {
        {"the grandparent's size",
         [](UiFixture&, GameObject* a, GameObject*, GameObject*, GameObject*) {
             // A becomes 1000×700, so B is 500 − 20 = 480 by 680.
             a->GetComponent<ui::RectTransform>()->setSizeDelta({-280, -20});
         },
         {480, 680}},
        {"the parent's anchors",
         [](UiFixture&, GameObject*, GameObject* b, GameObject*, GameObject*) {
             b->GetComponent<ui::RectTransform>()->setAnchorMax({1, 1});
         },
         {1260, 700}},
        {"the parent's size, set by its offsets",
         [](UiFixture&, GameObject*, GameObject* b, GameObject*, GameObject*) {
             // B's offsets start at 10 and −10. Moving the right one to −110 makes the width 640 −
             // 10 − 110 = 520.
             b->GetComponent<ui::RectTransform>()->setOffsetMax({-110, -10});
         },
         {520, 700}},
        {"moved to another parent",
         [](UiFixture&, GameObject*, GameObject*, GameObject* c, GameObject* d) {
             c->transform().SetParent(&d->transform(), false);
         },
         {400, 300}},
        {"its parent moved to another parent",
         [](UiFixture&, GameObject*, GameObject* b, GameObject*, GameObject* d) {
             // Half of D's 400 less 20 is 180; 300 less 20 is 280.
             b->transform().SetParent(&d->transform(), false);
         },
         {180, 280}},
        {"its parent moved to another parent, a sibling read first",
         [](UiFixture& f, GameObject*, GameObject* b, GameObject* c, GameObject* d) {
             // E shares the parent B. Reading E after the move brings B's rectangle up to date,
             // and C must still notice that its own remembered one is old.
             GameObject* e = f.makeRect("E", b, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, false);
             const ui::RectTransform* re = e->GetComponent<ui::RectTransform>();
             EXPECT_EQ(re->rect().size(), Vec2(620, 700));
             EXPECT_EQ(c->GetComponent<ui::RectTransform>()->rect().size(), Vec2(620, 700));
             b->transform().SetParent(&d->transform(), false);
             EXPECT_EQ(re->rect().size(), Vec2(180, 280));
         },
         {180, 280}},
        {"the window's size",
         [](UiFixture& f, GameObject*, GameObject*, GameObject*, GameObject*) {
             // The height is unchanged, so the scale stays 1 and only the width grows: 1600 / 2 −
             // 20 = 780.
             f.ui().setScreenSize(1600, 720);
         },
         {780, 700}},
        {"a RectTransform added between them",
         [](UiFixture& f, GameObject*, GameObject* b, GameObject* c, GameObject*) {
             // The holder between B and C has none at first: C stretches over nothing.
             GameObject* holder = f.world.CreateGameObject("Holder", &b->transform());
             c->transform().SetParent(&holder->transform(), false);
             // This read also makes C remember an empty rectangle, which adding the component must
             // make stale.
             EXPECT_EQ(c->GetComponent<ui::RectTransform>()->rect().size(), Vec2(0, 0));
             auto* rt = holder->AddComponent<ui::RectTransform>();
             rt->setAnchorMin({0, 0});
             rt->setAnchorMax({1, 1});
             // The holder fills B but for 100 units of width: 620 − 100 = 520.
             rt->setSizeDelta({-100, 0});
         },
         {520, 700}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        UiFixture f;
        GameObject* canvas = f.makeCanvas();
        GameObject* a = f.makeRect("A", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, false);
        GameObject* b = f.makeRect("B", a, {0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, false);
        GameObject* c = f.makeRect("C", b, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, false);
        GameObject* d = f.makeBox("D", canvas, {0, 0}, {400, 300}, false);
        f.frame();
        const ui::RectTransform* rc = c->GetComponent<ui::RectTransform>();
        // Besides checking the start, this read makes C remember a rectangle; without it the read
        // after the change would prove nothing about stale values.
        ASSERT_EQ(rc->rect().size(), Vec2(620, 700));
        k.change(f, a, b, c, d);
        EXPECT_EQ(rc->rect().size(), k.cSize) << "at once";
        f.frame();
        EXPECT_EQ(rc->rect().size(), k.cSize) << "and after a frame";
        // Sizes in units and in pixels agree because the scale is 1.
        EXPECT_EQ(rc->screenRect().size(), k.cSize) << "placed where its rectangle is";
    }
}

}  // namespace ew::test
