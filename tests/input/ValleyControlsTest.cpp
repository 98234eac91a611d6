/*
 * Builds the whole game scene once per test and drives it through the same static pointer and key
 * queues that the window fills, so a touch travels from a pixel position through the HUD into the
 * input axes, the camera and the player. A test moves time on with frame(), finds HUD objects by
 * name with centreOf() and then reads the camera type, the axes or the player's position. The
 * screen, the input, the log sink and the current player are static state, which SetUp prepares
 * before the scene loads and TearDown clears again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "app/ContentLoader.h"
#include "camera/NewCamera.h"
#include "creatures/BasicPlayerController.h"
#include "input/CrossInput.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Log.h"
#include "platform/core/PointerInput.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"
#include "ui/GameGUI.h"
#include "ui/NavigationManager.h"
#include "ui/NavigationObject.h"

namespace ew::test {
namespace {

/// The Valley as the game builds it, on a 1280×720 screen (canvas scale 1),
/// played with touches the way the window reports them.
class ValleyControls : public ::testing::Test {
  protected:
    // The order matters: the log sink goes in before the content loads so that loading problems
    // are recorded too, and the scene builder and random seed are set before LoadSceneNow, which
    // needs the one and may draw on the other. The closing frame() lets the new scene run once
    // before a test looks at it.
    void SetUp() override {
        Screen::setSize(1280, 720);
        PointerInput::clear();
        HardwareInput::Reset();
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level != LogLevel::Info) problems.emplace_back(text);
        });
        loadGameContent(content, world);
        world.clock().fixedDeltaTime = ProjectSettings::current().fixedTimestep;
        world.setSceneBuilder([this](World& w, int index) { content.buildScene(w, index); });
        Random::InitState(1);
        world.LoadSceneNow(ProjectSettings::current().sceneIndex("Valley"));
        frame();
    }
    // The sink's lambda holds this fixture, and problems is destroyed before world because it is
    // declared after it. Taking the sink away here keeps messages logged while the world is torn
    // down from reaching a dead vector.
    void TearDown() override {
        PointerInput::clear();
        HardwareInput::Reset();
        GameGUI::Clear();
        BasicPlayerController::pl = nullptr;
        log::setSink(nullptr);
    }

    // Samples last for one tick. A finger that is down stays down through later frames without
    // samples until an Up with its id arrives, which is how a test holds the stick while time
    // passes.
    void frame(std::vector<PointerSample> samples = {}) {
        HardwareInput::BeginFrame();
        PointerInput::clear();
        for (const PointerSample& s : samples) PointerInput::push(s);
        world.Tick(1.0f / 60);
        PointerInput::clear();
    }
    void seconds(float s) {
        // The count is cut to whole frames, so 0.5 seconds gives 30 ticks.
        for (int i = 0; i < static_cast<int>(s * 60); ++i) frame();
    }
    /// The centre of a HUD object, in window pixels, plus `offset` pixels (y down).
    Vec2 centreOf(const std::string& name, Vec2 offset = {}) {
        GameObject* o = world.Find(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o) return {};
        return o->GetComponent<ui::RectTransform>()->screenRect().center() + offset;
    }
    static PointerSample at(PointerSample::Kind k, int id, Vec2 p) { return {k, id, p}; }
    // Down and Up go into separate frames, so the HUD sees the finger resting for one tick before
    // it lifts.
    void tap(int id, Vec2 p) {
        frame({at(PointerSample::Kind::Down, id, p)});
        frame({at(PointerSample::Kind::Up, id, p)});
    }
    /// A key pressed in one frame's events and released in the next's.
    void pressKey(const char* key) {
        for (bool down : {true, false}) {
            // BeginFrame comes before SetKey, as in frame(), so the key change belongs to the
            // frame that is about to tick.
            HardwareInput::BeginFrame();
            HardwareInput::SetKey(key, down);
            world.Tick(1.0f / 60);
        }
    }

    TempStore store;
    // Declared before world, and so destroyed after it, because the scene builder stored in the
    // world uses it.
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
    std::vector<std::string> problems;
};

TEST_F(ValleyControls, CameraRidesBehindTheDragonAndCyclesWithItsButtonAndKeyC) {
    seconds(0.5f);
    NewCamera* cam = NewCamera::instance.get();
    ASSERT_NE(cam, nullptr);
    const Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(cam->currentType(), CameraType::SmoothFollow2);
    // The rig itself sits on the player; the distance behind and above is held by its offset
    // child, checked next.
    EXPECT_LT(Vec3::Distance(cam->transform().position(), player->transform().position()), 0.01f);
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(&Camera::main()->gameObject(), cam->offset.get()) << "the view carries the camera";
    const Vec3 view = cam->offset.get()->transform().localPosition();
    EXPECT_GT(view.y, 2) << "above";
    EXPECT_LT(view.z, -5) << "behind";

    tap(1, centreOf("CameraSwitch"));
    EXPECT_EQ(cam->currentType(), CameraType::Orbit);
    pressKey("C");
    EXPECT_EQ(cam->currentType(), CameraType::Velocity);
    pressKey("C");
    // The cycle has four types: the tap gave Orbit, the first key Velocity, and these two presses
    // pass Fixed and come back to SmoothFollow2.
    pressKey("C");
    EXPECT_EQ(cam->currentType(), CameraType::SmoothFollow2) << "Fixed, then round again";
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(ValleyControls, GroundControlsShowAndFlightControlsWait) {
    NavigationObject* ground = NavigationManager::Get("Ground");
    NavigationObject* fly = NavigationManager::Get("Fly");
    ASSERT_NE(ground, nullptr);
    ASSERT_NE(fly, nullptr);
    EXPECT_TRUE(ground->gameObject().activeInHierarchy());
    EXPECT_FALSE(fly->gameObject().activeInHierarchy());

    // Taking off shows the pitch pad: dragging it up is a climb.
    NavigationManager::SetActive("Ground", false);
    NavigationManager::SetActive("Fly", true);
    frame();
    const Vec2 pad = centreOf("PitchPad");
    frame({at(PointerSample::Kind::Down, 0, pad)});
    // Window y runs down, so -55 is a drag up the screen; it reads as half the pitch range, while
    // the 30 pixels sideways must not leak into Horizontal.
    frame({at(PointerSample::Kind::Move, 0, pad + Vec2{30, -55})});
    EXPECT_NEAR(CrossInput::axisn[static_cast<int>(Axis::Pitch)], 0.5f, 1e-3);
    EXPECT_EQ(CrossInput::axisn[static_cast<int>(Axis::Horizontal)], 0) << "pitch only";
    // Finger 0 has sent no Up, so the axis has to return to zero because the pad is hidden, not
    // because the touch ended.
    NavigationManager::SetActive("Fly", false);
    frame();
    EXPECT_EQ(CrossInput::axisn[static_cast<int>(Axis::Pitch)], 0) << "landing lets go of it";
}

TEST_F(ValleyControls, OneThumbWalksWhileTheOtherSwitchesTheCamera) {
    seconds(0.5f);
    const Player* player = BasicPlayerController::pl.get();
    ASSERT_NE(player, nullptr);
    const Vec3 start = player->transform().position();
    const Vec2 stick = centreOf("Joystick");
    frame({at(PointerSample::Kind::Down, 0, stick)});
    frame({at(PointerSample::Kind::Move, 0, stick + Vec2{0, -80})});  // up the screen
    // 80 pixels of the stick's 90 pixel reach gives about 0.889.
    EXPECT_NEAR(CrossInput::GetAxis(Axis::Vertical), 80.0f / 90, 1e-3);
    seconds(0.5f);
    // A second finger with its own id taps while finger 0 is still down; neither may take over the
    // other's control.
    tap(1, centreOf("CameraSwitch"));
    seconds(0.5f);
    EXPECT_EQ(NewCamera::instance.get()->currentType(), CameraType::Orbit);
    EXPECT_NEAR(CrossInput::GetAxis(Axis::Vertical), 80.0f / 90, 1e-3) << "still walking";
    EXPECT_GT(Vec3::Distance(player->transform().position(), start), 2);
    // The finger lifts where it was dragged to, away from the stick's centre, and the axis must
    // still drop to exactly zero.
    frame({at(PointerSample::Kind::Up, 0, stick + Vec2{0, -80})});
    EXPECT_EQ(CrossInput::GetAxis(Axis::Vertical), 0);
}

}  // namespace
}  // namespace ew::test
