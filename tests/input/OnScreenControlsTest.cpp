/*
 * Drives the on-screen controls with synthetic pointer samples and checks what they write into
 * CrossInput and how they look. The fixture places controls on a canvas, turns canvas-unit offsets
 * into window pixels, and passes the samples to a UI frame, in which the controls receive them
 * before the updates run. Results are then read from the static axis array, the button table or
 * the widgets themselves. Because that input state is shared by all tests, it is reset before and
 * after each one. The joystick comes first, then several fingers at once, buttons and switches,
 * and last the orbit surface.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "../flow/TempStore.h"
#include "../platform/ui/UiFixture.h"
#include "flow/PlayerSettings.h"
#include "input/CrossAxis.h"
#include "input/CrossButton.h"
#include "input/CrossInput.h"
#include "input/CrossSwitch.h"
#include "input/OrbitHelper.h"
#include "input/TouchPad.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Transform.h"

namespace ew::test {
namespace {

using Kind = PointerSample::Kind;

/// A HUD canvas on a window of the given size, with helpers to place controls
/// and to touch them at canvas-unit offsets from their centres.
class ControlsTest : public ::testing::Test {
  protected:
    // At the default size one canvas unit is one pixel; the derived fixture doubles the window so
    // that a mix-up of the two units shows.
    explicit ControlsTest(int width = 1280, int height = 720) : ui(width, height) {
        reset();
        canvas = ui.makeCanvas("HUD");
    }
    // This body runs before `ui` is destroyed. The constructor resets again, so nothing written
    // during that teardown reaches the next test.
    ~ControlsTest() override { reset(); }
    static void reset() {
        CrossInput::Clear();
        CrossInput::axisn = {};
        HardwareInput::Reset();
    }

    /// A joystick: a 400-unit base at `at` (offset from the canvas centre) with
    /// a knob, the pad on the base. Its first frame has run when this returns.
    TouchPad* pad(Vec2 at, Color backColour = {1, 1, 1, 0.8f}, Color knobColour = {1, 1, 1, 1}) {
        // The extra frame lets the pad start before any touch; tests about a touch that arrives
        // earlier call unstartedPad() directly.
        TouchPad* p = unstartedPad(at, backColour, knobColour);
        ui.frame();
        return p;
    }
    /// The same, before its first frame.
    TouchPad* unstartedPad(Vec2 at, Color backColour = {1, 1, 1, 0.8f},
                           Color knobColour = {1, 1, 1, 1}) {
        GameObject* base = ui.makeBox("Pad", canvas, at, {400, 400});
        GameObject* knob = ui.makeBox("Knob", base, {0, 0}, {80, 80});
        base->GetComponent<ui::Image>()->color = backColour;
        knob->GetComponent<ui::Image>()->color = knobColour;
        // The knob lies on top of the base, so it must not catch touches meant for the pad, which
        // sits on the base.
        knob->GetComponent<ui::Image>()->raycastTarget = false;
        auto* p = base->AddComponent<TouchPad>();
        p->back = base->GetComponent<ui::Image>();
        p->handle = knob->GetComponent<ui::Image>();
        return p;
    }
    GameObject* box(const std::string& name, Vec2 at, Vec2 size = {120, 120}) {
        return ui.makeBox(name, canvas, at, size);
    }

    /// The window pixel `units` (canvas units, y up) from the centre of `o`.
    Vec2 pixel(const GameObject& o, Vec2 units) const {
        // Offsets are scaled from canvas units to pixels, and y is flipped because transforms
        // count up from the bottom while pointer samples count down from the top. In a 2560x1440
        // window at scale 2, {150, 50} from a centre at (1280, 720) becomes x = 1280 + 300 = 1580
        // and y = 1440 - (720 + 100) = 620.
        const float s = canvas->GetComponent<ui::Canvas>()->scaleFactor();
        const Vec3 centre = o.transform().position();  // screen points, y up
        return {centre.x + units.x * s,
                static_cast<float>(Screen::height()) - (centre.y + units.y * s)};
    }
    static Vec2 knobAt(const TouchPad& p) {
        return p.handle->rectTransform()->anchoredPosition();
    }
    // Reads the stored value rather than calling GetAxis, so a hardware axis can never blend into
    // what the control wrote.
    static float axis(Axis a) { return CrossInput::axisn[static_cast<std::size_t>(a)]; }

    UiFixture ui;
    GameObject* canvas = nullptr;
};

/// A window of twice the reference size: canvas scale factor 2.
class DoubleScaleControlsTest : public ControlsTest {
  protected:
    DoubleScaleControlsTest() : ControlsTest(2560, 1440) {}
};

// --- the joystick ------------------------------------------------------------------------------

TEST_F(DoubleScaleControlsTest, KnobStaysOnTheCircleWhileTheAxesFillTheSquare) {
    struct Case {
        const char* what;
        bool sideway, upward;
        Vec2 drag;  // canvas units from the centre
        float hor, ver;  // 7 = not written
        Vec2 knob;
    };
    // The radius is 100 units. A drag of {150, 50} is 158.11 long, so the knob is scaled to
    // {94.87, 31.62}, while each axis is divided by 100 and clamped on its own to 1 and 0.5. The
    // sideway knob stands at 94.87 and not at 100: the circle limit uses the whole drag before the
    // other direction is dropped. At {90, 90} the knob is already on the rim although both axes
    // read only 0.9.
    const Case cases[] = {
        {"300 px right, 100 up", false, false, {150, 50}, 1, 0.5f, {94.87f, 31.62f}},
        {"sideway", true, false, {150, 50}, 1, 7, {94.87f, 0}},
        {"upward", false, true, {150, 50}, 7, 0.5f, {0, 31.62f}},
        {"inside the circle", false, false, {60, -40}, 0.6f, -0.4f, {60, -40}},
        {"diagonal past the rim", false, false, {-200, -200}, -1, -1, {-70.71f, -70.71f}},
        {"in the corner of the square", false, false, {90, 90}, 0.9f, 0.9f, {70.71f, 70.71f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        // 7 lies outside the range a drag can produce, so an axis the pad leaves alone is easy to
        // recognise.
        CrossInput::SetAxis(Axis::Horizontal, 7);
        CrossInput::SetAxis(Axis::Vertical, 7);
        TouchPad* p = pad({-300, -100});
        p->sideway = c.sideway;
        p->upward = c.upward;
        const GameObject& o = p->gameObject();
        ui.frame({UiFixture::down(0, pixel(o, {0, 0}))});
        ui.frame({UiFixture::move(0, pixel(o, c.drag))});
        EXPECT_NEAR(axis(Axis::Horizontal), c.hor, 1e-4);
        EXPECT_NEAR(axis(Axis::Vertical), c.ver, 1e-4);
        EXPECT_NEAR(knobAt(*p).x, c.knob.x, 0.02);
        EXPECT_NEAR(knobAt(*p).y, c.knob.y, 0.02);
        ui.frame({UiFixture::up(0, pixel(o, c.drag))});
        EXPECT_EQ(knobAt(*p), Vec2(0, 0));
        // The release zeroes just the axes the pad drives; the one excluded by upward or sideway
        // keeps its 7.
        EXPECT_EQ(axis(Axis::Horizontal), c.upward ? 7 : 0);
        EXPECT_EQ(axis(Axis::Vertical), c.sideway ? 7 : 0);
        // The next case puts its pad in the same place, so this one has to be gone before it can
        // compete for the touches.
        ui.world.Destroy(&p->gameObject());
        ui.frame();
    }
}

TEST_F(DoubleScaleControlsTest, TouchOutsideTheRimReadsRawUntilTheFingerMoves) {
    TouchPad* p = pad({0, 0});
    const GameObject& o = p->gameObject();
    // 150 units is beyond the 100-unit rim but still on the base, which reaches 200 units from its
    // centre, so the touch lands and reads 150 / 100 = 1.5.
    ui.frame({UiFixture::down(0, pixel(o, {150, 0}))});
    EXPECT_NEAR(axis(Axis::Horizontal), 1.5f, 1e-4) << "the touch start is not clamped";
    EXPECT_NEAR(axis(Axis::Vertical), 0, 1e-4);
    ui.frame({UiFixture::move(0, pixel(o, {170, 0}))});
    EXPECT_NEAR(axis(Axis::Horizontal), 1, 1e-4) << "clamped from the first drag on";
    EXPECT_NEAR(knobAt(*p).x, 100, 1e-3);
}

TEST_F(ControlsTest, RotatingKnobTiltsWithItsDeflectionAndStandsUpOnRelease) {
    TouchPad* p = pad({0, 0});
    p->rotate = true;
    const GameObject& o = p->gameObject();
    Transform& knob = p->handle->transform();
    ui.frame({UiFixture::down(0, pixel(o, {0, 0}))});
    ui.frame({UiFixture::move(0, pixel(o, {60, 20}))});
    // A deflection of 60 gives -0.5 * 60 = -30 degrees, which is read back as 330; the later -40
    // gives +20.
    EXPECT_NEAR(knob.localEulerAngles().z, 330, 1e-3) << "-0.5 degrees per unit of p.x";
    ui.frame({UiFixture::move(0, pixel(o, {-40, 20}))});
    EXPECT_NEAR(knob.localEulerAngles().z, 20, 1e-3);
    ui.frame({UiFixture::up(0, pixel(o, {-40, 20}))});
    // An upright knob may read as just under 360 instead of 0. Shifting by 180 around the fmod
    // brings 359.999 to -0.001, so both forms pass.
    EXPECT_NEAR(std::fmod(knob.localEulerAngles().z + 180, 360) - 180, 0, 1e-3);
}

TEST_F(ControlsTest, IdleColoursAreFadedAndAnInvisibleBaseStaysInvisible) {
    TouchPad* p = pad({-200, 0}, {0.1f, 0.1f, 0.1f, 0.6f}, {1, 1, 1, 0.9f});
    TouchPad* ghost = pad({300, 0}, {1, 1, 1, 0}, {1, 1, 1, 1});
    EXPECT_FLOAT_EQ(p->back->color.a, 0.6f) << "as authored until the first release";
    EXPECT_FLOAT_EQ(p->handle->color.a, 0.9f);

    const GameObject& o = p->gameObject();
    ui.frame({UiFixture::down(0, pixel(o, {0, 0}))});
    ui.frame({UiFixture::up(0, pixel(o, {0, 0}))});
    // Both parts end at 0.3 from different authored values, 0.6 and 0.9, so the idle alpha is a
    // fixed level and not a share of the original.
    EXPECT_FLOAT_EQ(p->back->color.a, 0.3f);
    EXPECT_FLOAT_EQ(p->handle->color.a, 0.3f);
    ui.frame({UiFixture::down(0, pixel(o, {0, 0}))});
    EXPECT_FLOAT_EQ(p->back->color.a, 0.6f) << "touched: the authored colour again";
    EXPECT_FLOAT_EQ(p->handle->color.a, 0.9f);
    ui.frame({UiFixture::up(0, pixel(o, {0, 0}))});

    const GameObject& g = ghost->gameObject();
    ui.frame({UiFixture::down(1, pixel(g, {0, 0}))});
    ui.frame({UiFixture::up(1, pixel(g, {0, 0}))});
    // A base authored fully transparent must not be lifted to the idle 0.3, though its knob still
    // fades to it.
    EXPECT_FLOAT_EQ(ghost->back->color.a, 0);
    EXPECT_FLOAT_EQ(ghost->handle->color.a, 0.3f);
}

TEST_F(ControlsTest, PadTouchedInTheFrameItIsShownKeepsItsLook) {
    // A flight screen appears and the thumb is already there: the touch comes in
    // before the pad's first frame.
    TouchPad* p = unstartedPad({0, 0}, {0.1f, 0.1f, 0.1f, 0.6f}, {1, 1, 1, 0.9f});
    const GameObject& o = p->gameObject();
    ui.frame({UiFixture::down(0, pixel(o, {0, 0}))});
    // The authored colours have to be known by the time this touch is handled, even though the pad
    // has not had a first frame; otherwise the touched look would be wrong from the start.
    EXPECT_FLOAT_EQ(p->back->color.a, 0.6f);
    EXPECT_FLOAT_EQ(p->handle->color.a, 0.9f);
    ui.frame({UiFixture::move(0, pixel(o, {0, 50}))});
    EXPECT_NEAR(axis(Axis::Vertical), 0.5f, 1e-4);
    ui.frame({UiFixture::up(0, pixel(o, {0, 50}))});
    EXPECT_FLOAT_EQ(p->back->color.a, 0.3f);
    EXPECT_FLOAT_EQ(p->handle->color.a, 0.3f);
    EXPECT_FLOAT_EQ(p->handle->color.r, 1);
}

TEST_F(ControlsTest, HidingAHeldPadReleasesItsAxesAndKeepsTheTilt) {
    TouchPad* p = pad({0, 0});
    p->rotate = true;
    p->hor = Axis::Yaw;
    p->ver = Axis::Pitch;
    GameObject& o = p->gameObject();
    ui.frame({UiFixture::down(0, pixel(o, {0, 0}))});
    ui.frame({UiFixture::move(0, pixel(o, {60, -50}))});
    // Asserting non-zero values first makes the zeros after hiding meaningful.
    ASSERT_NEAR(axis(Axis::Yaw), 0.6f, 1e-4);
    ASSERT_NEAR(axis(Axis::Pitch), -0.5f, 1e-4);

    o.SetActive(false);  // its screen is hidden
    // No frame is run after SetActive, so the axes must already be released when that call
    // returns. Otherwise a hidden pad would go on steering.
    EXPECT_EQ(axis(Axis::Yaw), 0);
    EXPECT_EQ(axis(Axis::Pitch), 0);
    EXPECT_EQ(knobAt(*p), Vec2(0, 0));
    EXPECT_FLOAT_EQ(p->handle->color.a, 0.3f);
    // Unlike a normal release, hiding leaves the tilt at -0.5 * 60 = -30 degrees, read as 330.
    EXPECT_NEAR(p->handle->transform().localEulerAngles().z, 330, 1e-3);

    // The finger that held it lifts while it is hidden; shown again, the pad
    // answers a new finger.
    ui.frame({UiFixture::up(0, pixel(o, {60, -50}))});
    o.SetActive(true);
    // A different finger id shows that the pad no longer waits for the one that held it when it
    // was hidden.
    ui.frame({UiFixture::down(2, pixel(o, {0, 0}))});
    ui.frame({UiFixture::move(2, pixel(o, {0, 40}))});
    EXPECT_NEAR(axis(Axis::Pitch), 0.4f, 1e-4);
}

// --- several fingers ---------------------------------------------------------------------------

TEST_F(ControlsTest, EachFingerDrivesItsOwnControl) {
    TouchPad* p = pad({-400, -150});
    // Fire stands well away from the pad, so each finger's first touch decides which control it
    // belongs to.
    GameObject* fire = box("Fire", {400, -150});
    fire->AddComponent<CrossButton>()->button = "Fire";
    const GameObject& o = p->gameObject();

    // One thumb walks, the other presses and holds Fire in the same frame.
    ui.frame({UiFixture::down(0, pixel(o, {0, 0})), UiFixture::down(1, pixel(*fire, {0, 0}))});
    ui.frame({UiFixture::move(0, pixel(o, {0, 80})), UiFixture::move(1, pixel(*fire, {5, 5}))});
    EXPECT_NEAR(axis(Axis::Vertical), 0.8f, 1e-4);
    EXPECT_TRUE(CrossInput::GetButton("Fire"));

    // A second finger on the pad does not take it from the first.
    ui.frame({UiFixture::down(3, pixel(o, {-90, 0}))});
    // Had the pad accepted finger 3, Horizontal would read -0.9 and Vertical -0.6 here.
    ui.frame({UiFixture::move(3, pixel(o, {-90, -60}))});
    EXPECT_NEAR(axis(Axis::Vertical), 0.8f, 1e-4);
    EXPECT_NEAR(axis(Axis::Horizontal), 0, 1e-4);
    ui.frame({UiFixture::up(3, pixel(o, {-90, -60}))});
    EXPECT_NEAR(axis(Axis::Vertical), 0.8f, 1e-4) << "its release is not the pad's";

    // The walking thumb lifts: the pad rests, Fire is still held.
    ui.frame({UiFixture::up(0, pixel(o, {0, 80}))});
    EXPECT_EQ(axis(Axis::Vertical), 0);
    EXPECT_TRUE(CrossInput::GetButton("Fire"));
    ui.frame({UiFixture::up(1, pixel(*fire, {5, 5}))});
    EXPECT_FALSE(CrossInput::GetButton("Fire"));
}

TEST_F(ControlsTest, TheMouseIsOneMoreFinger) {
    TouchPad* p = pad({-400, -150});
    GameObject* fly = box("Fly Up", {400, -150});
    auto* up = fly->AddComponent<CrossAxis>();
    up->axis = Axis::Pitch;
    up->val = 1;
    ui.frame();  // its first frame writes the rest value
    const GameObject& o = p->gameObject();
    // Pointer id -1 is the mouse. It holds the pad while finger 0 holds the button, and the
    // release of one must not disturb the other.
    ui.frame({UiFixture::down(-1, pixel(o, {0, 0})), UiFixture::down(0, pixel(*fly, {0, 0}))});
    ui.frame({UiFixture::move(-1, pixel(o, {-50, 0}))});
    EXPECT_NEAR(axis(Axis::Horizontal), -0.5f, 1e-4);
    EXPECT_EQ(axis(Axis::Pitch), 1);
    ui.frame({UiFixture::up(0, pixel(*fly, {0, 0}))});
    EXPECT_EQ(axis(Axis::Pitch), 0);
    EXPECT_NEAR(axis(Axis::Horizontal), -0.5f, 1e-4);
}

// --- buttons -----------------------------------------------------------------------------------

TEST_F(ControlsTest, AxisButtonReadsItsValueOnlyWhilePressed) {
    // The odd starting value proves that the control writes its rest value on its first frame,
    // without any touch.
    CrossInput::SetAxis(Axis::Pitch, 5);
    GameObject* b = box("Dive", {0, 0});
    auto* a = b->AddComponent<CrossAxis>();
    a->axis = Axis::Pitch;
    a->val = -1;
    // A rest value other than 0 tells a return to defaulval apart from simply zeroing the axis.
    a->defaulval = 0.25f;
    ui.frame();
    EXPECT_EQ(axis(Axis::Pitch), 0.25f) << "the rest value on its first frame";
    ui.frame({UiFixture::down(0, pixel(*b, {0, 0}))});
    EXPECT_EQ(axis(Axis::Pitch), -1);
    // The box reaches 60 units from its centre, so at 300 the finger is far outside, yet the press
    // still belongs to the button, and the release out there restores the rest value too.
    ui.frame({UiFixture::move(0, pixel(*b, {300, 0}))});
    EXPECT_EQ(axis(Axis::Pitch), -1) << "held while the finger slides off";
    ui.frame({UiFixture::up(0, pixel(*b, {300, 0}))});
    EXPECT_EQ(axis(Axis::Pitch), 0.25f);
}

TEST_F(ControlsTest, HoldButtonIsDownFromPressToReleaseAndReportedOnce) {
    GameObject* b = box("Turn", {0, 0});
    b->AddComponent<CrossButton>()->button = "Turn";
    // Touches come in before the frame's updates, which see the press at once.
    ui.frame({UiFixture::down(0, pixel(*b, {0, 0}))});
    EXPECT_TRUE(CrossInput::GetButton("Turn"));
    // The touch was stamped with the previous frame's count because it came in before the clock
    // advanced, so the report falls in this very frame and is over after the next one.
    EXPECT_TRUE(CrossInput::GetButtonDown("Turn"));
    ui.frame();
    EXPECT_FALSE(CrossInput::GetButtonDown("Turn"));
    EXPECT_TRUE(CrossInput::GetButton("Turn"));
    ui.frame({UiFixture::up(0, pixel(*b, {0, 0}))});
    EXPECT_FALSE(CrossInput::GetButton("Turn"));
}

TEST_F(ControlsTest, SwitchFlipsOnEachClickAndReportsEachSwitchOn) {
    GameObject* b = box("Glide", {0, 0});
    b->AddComponent<CrossSwitch>()->button = "Glide";
    ui.tap(0, pixel(*b, {0, 0}));
    EXPECT_TRUE(CrossInput::GetButton("Glide"));
    ui.tap(0, pixel(*b, {0, 0}));
    EXPECT_FALSE(CrossInput::GetButton("Glide"));

    // This click is spelled out as two frames so that the checks below run in the frame of the
    // release, the one that reports the switch-on.
    ui.frame({UiFixture::down(-1, pixel(*b, {0, 0}))});
    ui.frame({UiFixture::up(-1, pixel(*b, {0, 0}))});
    ASSERT_TRUE(CrossInput::GetButton("Glide"));
    EXPECT_TRUE(CrossInput::GetButtonDown("Glide")) << "in the frame of the switch-on";
    ui.frame();
    EXPECT_FALSE(CrossInput::GetButtonDown("Glide")) << "and only then";

    // Released away from the switch: no click, no flip.
    ui.frame({UiFixture::down(0, pixel(*b, {0, 0}))});
    // The release is 400 units away from a box 120 wide, so it does not count as a click and the
    // switch stays on.
    ui.frame({UiFixture::up(0, pixel(*b, {400, 0}))});
    EXPECT_TRUE(CrossInput::GetButton("Glide"));
}

// --- the orbit surface -------------------------------------------------------------------------

TEST_F(ControlsTest, LookSensitivityScalesTheOrbitDrag) {
    // Sends the sensitivity saved below to a temporary preference file, which is removed at the
    // end of the test.
    TempStore store;
    // Anchors from {0, 0} to {1, 1} stretch the surface over the whole canvas, so the raw pixel
    // positions below all hit it.
    GameObject* surface = ui.makeRect("Orbit", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0},
                                      {0, 0}, false);
    surface->AddComponent<OrbitHelper>();
    struct Case {
        int percent;
        float x;
    } cases[] = {{50, 1.5f}, {100, 3}, {200, 6}};
    // The counted drag is 100 px, so the base result is 100 * 0.03 = 3; 50 percent halves it to
    // 1.5 and 200 percent doubles it to 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        PlayerSettings::set(PlayerSettings::kLookSensitivity, c.percent);
        for (int i = 0; i < 120; ++i) ui.frame();  // the last drag has decayed
        // The first 20 px only start the drag and add nothing to the axis; the 100 px of the next
        // frame are what is measured.
        ui.frame({UiFixture::down(0, {300, 400}), UiFixture::move(0, {320, 400})});
        ui.frame({UiFixture::move(0, {420, 400})});
        EXPECT_NEAR(axis(Axis::MouseX), c.x, 1e-4) << "100 px at 0.03 per px times the sensitivity";
        ui.frame({UiFixture::up(0, {420, 400})});
    }
    // The store is emptied before apply(), so the last row's 200 percent is no longer there to be
    // applied for later tests.
    Prefs::global().DeleteAll();
    PlayerSettings::apply();
}

TEST_F(ControlsTest, OrbitDragIsPublishedInItsFrameThenDecays) {
    GameObject* surface = ui.makeRect("Orbit", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0},
                                      {0, 0}, false);
    surface->AddComponent<OrbitHelper>();
    // The step is fixed here because the decay depends on it: each frame without motion multiplies
    // the axis by 1 - 11 / 30 = 0.633, taking 3 to 1.9 and then to about 1.203.
    constexpr float kDt = 1.0f / 30;
    auto frame = [&](std::initializer_list<PointerSample> samples) {
        // Clearing the queue before and after the tick confines the samples to exactly one frame.
        PointerInput::clear();
        for (const PointerSample& s : samples) PointerInput::push(s);
        ui.world.Tick(kDt);
        PointerInput::clear();
    };
    frame({});
    frame({UiFixture::down(0, {300, 400}), UiFixture::move(0, {320, 400})});  // the drag starts
    EXPECT_EQ(axis(Axis::MouseX), 0) << "motion before the drag began is not counted";
    frame({UiFixture::move(0, {420, 400})});
    EXPECT_NEAR(axis(Axis::MouseX), 3, 1e-4) << "100 px at 0.03 per px, not yet decayed";
    EXPECT_EQ(axis(Axis::MouseY), 0);
    // The release frame carries no new motion, so the first decay step already shows here.
    frame({UiFixture::up(0, {420, 400})});
    EXPECT_NEAR(axis(Axis::MouseX), 3 * (1 - 11.0f / 30), 1e-4);
    frame({});
    EXPECT_NEAR(axis(Axis::MouseX), 3 * std::pow(1 - 11.0f / 30, 2.0f), 1e-4);
    for (int i = 0; i < 60; ++i) frame({});
    EXPECT_NEAR(axis(Axis::MouseX), 0, 1e-6);

    // Dragging down the screen is negative MouseY (screen points have y up).
    frame({UiFixture::down(0, {600, 300}), UiFixture::move(0, {600, 320})});
    // Only the 50 px from 320 to 370 count, giving 50 * 0.03 = 1.5, negative because the finger
    // moves down.
    frame({UiFixture::move(0, {600, 370})});
    EXPECT_NEAR(axis(Axis::MouseY), -1.5f, 1e-4);
}

TEST_F(DoubleScaleControlsTest, OrbitSweepDoesNotDependOnTheScreenWidth) {
    GameObject* surface = ui.makeRect("Orbit", canvas, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0},
                                      {0, 0}, false);
    surface->AddComponent<OrbitHelper>();
    ui.frame();
    ui.frame({UiFixture::down(0, {600, 600}), UiFixture::move(0, {620, 600})});
    // 200 px of 2560 is the same share of the width as 100 px of 1280, so the expected value is 3
    // and not 200 * 0.03 = 6.
    ui.frame({UiFixture::move(0, {820, 600})});
    EXPECT_NEAR(axis(Axis::MouseX), 3, 1e-4) << "200 px of a 2560-px screen";
}

}  // namespace
}  // namespace ew::test
