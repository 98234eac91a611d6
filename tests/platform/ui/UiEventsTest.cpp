/*
 * Sends mouse and finger input through the UI and checks which objects receive which events, and
 * in what order. The fixture builds a few overlapping boxes with a PointerLog on most of them;
 * each log writes lines such as "Front:down" into one shared list. A test feeds presses, moves and
 * lifts to f.frame() or f.tap() and compares that list. Input positions are window pixels with y
 * down, while boxes are placed in canvas units with y up from the middle of their parent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PointerLog.h"
#include "UiFixture.h"
#include "platform/core/Register.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectMask2D.h"

namespace ew::test {

/// Switches its own object off when pressed (a screen that hides itself).
class HideOnDown : public Component, public ui::IPointerDownHandler {
    EW_COMPONENT(HideOnDown, Component)
  public:
    // Runs in the middle of event delivery, so the object is already off when the release comes.
    void OnPointerDown(ui::PointerEventData&) override { gameObject().SetActive(false); }
};
EW_REGISTER_COMPONENT(HideOnDown)

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Fingers have ids from 0 up. Lines logged for the mouse carry no suffix, while those for a finger
// end in its id, as in "Front:down@0".
constexpr int kMouse = -1;

// A 600×400 panel "Back" in the middle of the window, holding the 200×200
// widget "Front" (window pixels 540..740 × 260..460). Front holds "Deco", a
// 50×50 picture in its middle without handlers, and "Label", a strip along its
// bottom that is not a raycast target. "Cover", a later sibling of Front,
// overlaps Front's right edge (710..810 × 310..410).
class UiEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list is shared by all logs and outlives the test, so lines left by an earlier one
        // would break the comparisons.
        PointerLog::lines().clear();
        canvas = f.makeCanvas();
        back = f.makeBox("Back", canvas, {0, 0}, {600, 400});
        back->AddComponent<PointerLog>();
        front = f.makeBox("Front", back, {0, 0}, {200, 200});
        front->AddComponent<PointerLog>();
        f.makeBox("Deco", front, {0, 0}, {50, 50});
        GameObject* label = f.makeBox("Label", front, {0, -80}, {200, 40});
        label->GetComponent<ui::Image>()->raycastTarget = false;
        // The label gets a log although it should not be hit, so that a wrong hit would show up as
        // a "Label" line.
        label->AddComponent<PointerLog>();
        // Must be made after Front: being the later sibling is what puts it on top where the two
        // overlap.
        cover = f.makeBox("Cover", back, {120, 0}, {100, 100});
        cover->AddComponent<PointerLog>();
    }
    void TearDown() override { PointerLog::lines().clear(); }

    const std::vector<std::string>& lines() { return PointerLog::lines(); }

    UiFixture f;
    GameObject* canvas = nullptr;
    GameObject* back = nullptr;
    GameObject* front = nullptr;
    GameObject* cover = nullptr;
};

TEST_F(UiEvents, ATapGoesToTheTopmostTargetAndUpItsParentsToTheFirstHandler) {
    struct Case {
        const char* what;
        Vec2 at;
        std::string taker;  // empty: nobody
    };
    // The points follow from the layout: x = 725 lies in both Front (540..740) and Cover
    // (710..810), y = 440 falls in the label's strip (420..460), x = 400 is inside Back but left
    // of Front, and (100, 100) is outside Back.
    const Case cases[] = {
        {"a child without handlers passes it to its parent", {640, 360}, "Front"},
        {"the later of two overlapping siblings is on top", {725, 360}, "Cover"},
        {"a graphic that is not a raycast target lets it through", {600, 440}, "Front"},
        {"the parent takes what falls beside its children", {400, 360}, "Back"},
        {"nothing under the pointer", {100, 100}, ""},
    };
    for (const Case& c : cases) {
        PointerLog::lines().clear();
        f.tap(kMouse, c.at);
        if (c.taker.empty()) {
            EXPECT_THAT(lines(), IsEmpty()) << c.what;
        } else {
            EXPECT_THAT(lines(),
                        ElementsAre(c.taker + ":down", c.taker + ":up", c.taker + ":click"))
                << c.what;
        }
    }
}

TEST_F(UiEvents, InactiveObjectsAndDisabledGraphicsDoNotCatchThePointer) {
    front->SetActive(false);
    // This point is on Front but beside Deco (615..665 × 335..385), so no child of Front can catch
    // it.
    f.tap(kMouse, {600, 300});
    EXPECT_THAT(lines(), ElementsAre("Back:down", "Back:up", "Back:click"))
        << "Front is switched off";

    front->SetActive(true);
    front->GetComponent<ui::Image>()->setEnabled(false);
    PointerLog::lines().clear();
    f.tap(kMouse, {600, 300});
    EXPECT_THAT(lines(), ElementsAre("Back:down", "Back:up", "Back:click"))
        << "Front's picture is off";

    // Its handlers still take what its children catch.
    PointerLog::lines().clear();
    // Deco catches this one. A disabled picture stops Front from being hit itself, but not from
    // handling what comes up from its child.
    f.tap(kMouse, {640, 360});
    EXPECT_THAT(lines(), ElementsAre("Front:down", "Front:up", "Front:click"));
}

TEST_F(UiEvents, UpGoesToThePressedObjectAndClicksOnlyWhenReleasedOverIt) {
    f.frame({UiFixture::down(kMouse, {600, 300})});
    // No move is sent in between, so no drag begins even though the release is 200 pixels to the
    // left.
    f.frame({UiFixture::up(kMouse, {400, 360})});
    EXPECT_THAT(lines(), ElementsAre("Front:down", "Front:up")) << "released over Back: no click";

    PointerLog::lines().clear();
    f.frame({UiFixture::down(kMouse, {600, 300})});
    f.frame({UiFixture::up(kMouse, {640, 360})});
    EXPECT_THAT(lines(), ElementsAre("Front:down", "Front:up", "Front:click"))
        << "released over Front's child, which passes clicks up to Front";
}

TEST_F(UiEvents, DragStartsOnlyPastTheThresholdAndStillClicksOnTheDraggedObject) {
    f.ui().events().dragThreshold = 10;
    f.frame({UiFixture::down(kMouse, {600, 300})});
    // Distance counts from the press at x = 600, not from the last move: 5 pixels, then 9, both
    // short of 10.
    f.frame({UiFixture::move(kMouse, {605, 300}), UiFixture::move(kMouse, {609, 300})});
    EXPECT_THAT(lines(), ElementsAre("Front:down")) << "9 pixels is no drag yet";
    // Exactly 10 pixels is enough. This move brings both the begin and the first drag, and the
    // next one the second drag.
    f.frame({UiFixture::move(kMouse, {610, 300})});
    f.frame({UiFixture::move(kMouse, {620, 300})});
    f.frame({UiFixture::up(kMouse, {620, 300})});
    // Front was both pressed and dragged and is still under the pointer, so the click stays. It
    // comes after the up and before the end of the drag.
    EXPECT_THAT(lines(), ElementsAre("Front:down", "Front:begin", "Front:drag", "Front:drag",
                                     "Front:up", "Front:click", "Front:end"));
}

TEST_F(UiEvents, DraggingAButtonsSurfaceCancelsTheButtonsClick) {
    // A button on a drag surface: the button is pressed, the drag goes up to the surface.
    GameObject* button = f.makeBox("Button", cover, {0, 0}, {100, 100});
    button->AddComponent<ui::Button>()->onClick.add(
        Callback<void()>([] { PointerLog::lines().push_back("Button:click"); }));
    // Switches off Cover's log so that the drag passes it and goes further up, to Back.
    cover->GetComponent<PointerLog>()->setEnabled(false);
    f.frame({UiFixture::down(kMouse, {760, 360})});
    f.frame({UiFixture::up(kMouse, {760, 360})});
    EXPECT_THAT(lines(), ElementsAre("Button:click")) << "a tap clicks";

    PointerLog::lines().clear();
    f.frame({UiFixture::down(kMouse, {760, 360})});
    f.frame({UiFixture::move(kMouse, {760, 330})});
    f.frame({UiFixture::up(kMouse, {760, 330})});
    // The drag went to a different object than the press, which is what cancels the click here,
    // unlike in the test above. Back logs no down or up because the button had taken the press.
    EXPECT_THAT(lines(), ElementsAre("Back:begin", "Back:drag", "Back:end")) << "a drag does not";
}

TEST_F(UiEvents, TwoFingersOnTwoWidgetsActIndependently) {
    f.frame({UiFixture::down(0, {600, 300}), UiFixture::down(1, {400, 360})});
    f.frame({UiFixture::move(0, {600, 330}), UiFixture::up(1, {400, 360})});
    // The finger is lifted over nothing, yet Front still gets its up and the end of its drag; just
    // the click is missing.
    f.frame({UiFixture::up(0, {100, 100})});
    EXPECT_THAT(lines(), ElementsAre("Front:down@0", "Back:down@1", "Front:begin@0", "Front:drag@0",
                                     "Back:up@1", "Back:click@1", "Front:up@0", "Front:end@0"));
    EXPECT_EQ(f.ui().events().pointer(0), nullptr) << "a lifted finger is forgotten";
}

TEST_F(UiEvents, EventDataFollowsThePointerInScreenPoints) {
    f.frame({UiFixture::down(2, {600, 300})});
    f.frame({UiFixture::move(2, {630, 280})});
    // Read this while the finger is still down, as the data is gone once it has been lifted.
    const ui::PointerEventData* e = f.ui().events().pointer(2);
    ASSERT_NE(e, nullptr);
    // The window is 720 high, so y = 280 from the top becomes 440 and the press at 300 becomes
    // 420. Moving up therefore gives a positive delta of 20.
    EXPECT_EQ(e->position, Vec2(630, 440)) << "y up from the bottom of the window";
    EXPECT_EQ(e->pressPosition, Vec2(600, 420));
    EXPECT_EQ(e->delta, Vec2(30, 20));
    EXPECT_TRUE(e->dragging);
    EXPECT_EQ(e->pointerPress.get(), front);
    EXPECT_EQ(e->pointerDrag.get(), front);
    f.frame({UiFixture::up(2, {630, 280})});
}

TEST_F(UiEvents, AFingerEntersWhenItGoesDownAndLeavesWhenLifted) {
    // Hover lines are off unless asked for, which keeps enter and exit out of the lists the other
    // tests expect.
    back->GetComponent<PointerLog>()->noteHover = true;
    front->GetComponent<PointerLog>()->noteHover = true;
    f.tap(0, {600, 300});
    // Enter comes before the down and exit after the click, each from the inner object to its
    // parent.
    EXPECT_THAT(lines(), ElementsAre("Front:enter@0", "Back:enter@0", "Front:down@0", "Front:up@0",
                                     "Front:click@0", "Front:exit@0", "Back:exit@0"));
}

TEST_F(UiEvents, TheCanvasWithTheHigherSortOrderGetsThePointerFirst) {
    GameObject* overlay = f.makeCanvas("Overlay", -1);
    // The sheet fills the whole window, so the sorting order alone decides who gets the tap.
    GameObject* sheet = f.makeBox("Sheet", overlay, {0, 0}, {1280, 720});
    sheet->AddComponent<PointerLog>();
    f.tap(kMouse, {600, 300});
    EXPECT_THAT(lines(), ElementsAre("Front:down", "Front:up", "Front:click"))
        << "the overlay is below";

    PointerLog::lines().clear();
    // The order is changed on a live canvas and has to count from the next tap on.
    overlay->GetComponent<ui::Canvas>()->sortingOrder = 1;
    f.tap(kMouse, {600, 300});
    EXPECT_THAT(lines(), ElementsAre("Sheet:down", "Sheet:up", "Sheet:click"))
        << "the overlay is on top";
}

TEST_F(UiEvents, AMaskHidesItsChildrenFromThePointerOutsideIt) {
    // The frame's centre is 250 units above the middle, at y = 110, so it covers 590..690 ×
    // 60..160. Back begins at y = 160 and cannot catch these taps instead.
    GameObject* frame = f.makeBox("Frame", canvas, {0, 250}, {100, 100}, false);
    frame->AddComponent<ui::RectMask2D>();
    GameObject* map = f.makeBox("Map", frame, {0, 0}, {400, 400});
    map->AddComponent<PointerLog>();
    f.tap(kMouse, {640, 110});
    EXPECT_THAT(lines(), ElementsAre("Map:down", "Map:up", "Map:click")) << "inside the frame";
    PointerLog::lines().clear();
    // The map itself reaches from x = 440 to 840, so without the mask this tap would hit it.
    f.tap(kMouse, {760, 110});
    EXPECT_THAT(lines(), IsEmpty()) << "over the map but outside its frame";
}

TEST_F(UiEvents, AHandlerMaySwitchItsObjectOffMidGesture) {
    // Added after the PointerLog from SetUp, and so called after it.
    cover->AddComponent<HideOnDown>();
    f.tap(kMouse, {760, 360});
    EXPECT_FALSE(cover->activeSelf());
    // Cover's own log came first and saw the down; nothing reaches it once it is off.
    EXPECT_THAT(lines(), ElementsAre("Cover:down"));
}

}  // namespace
}  // namespace ew::test
