/*
 * Runs NewCamera rigs in small worlds and checks where each camera mode puts the rig and its view,
 * how modes change, and how kicks, override targets and kept-in-view subjects behave. Scenes are
 * built in a set order: the tagged player with its settings, then the manager, then the rig, and
 * the first Tick links them. Tests then act through GUI calls, input axes, SetPlayer or the
 * transforms, and tick again where the result needs a frame. GUI handlers, player-change listeners
 * and input are static and outlive a World, so the fixture clears them around every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../flow/TempStore.h"
#include "camera/NewCamera.h"
#include "camera/NewCameraSettings.h"
#include "combat/Hitable.h"
#include "flow/GameManager.h"
#include "flow/PlayerSettings.h"
#include "input/CrossInput.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/services/Prefs.h"
#include "ui/GameGUI.h"

namespace ew {
namespace {

constexpr float kFrame = 1.0f / 60;

using Setting = NewCameraSettings::CameraSetting;

// The tolerance applies per axis, so two points can be about 1.7 × tol apart and still pass.
void expectNear(const Vec3& a, const Vec3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

/// A play scene with a player character (found by its tag), a game manager and
/// a camera rig whose first child holds the view.
class NewCameraTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    // Fixture members are destroyed after TearDown, so the static lists are emptied while world
    // and its components still exist.
    void TearDown() override { reset(); }
    static void reset() {
        GameGUI::Clear();
        GameManager::PlayerChanged.clear();
        CrossInput::Clear();
        CrossInput::axisn = {};
        HardwareInput::Reset();
    }

    /// A character at `at`, facing `facing`, of uniform `scale`, whose camera
    /// setups all use one container at local (0, 2, -5) pitched down 15 degrees.
    GameObject* character(const std::string& name, std::vector<CameraType> modes,
                          Vec3 at = {10, 0, 20}, Quat facing = Quat::Euler(0, 90, 0),
                          float scale = 2) {
        // The container's offset scales with its character: local (0, 2, -5) becomes (0, 4, -10)
        // at scale 2 and (0, 6, -15) at scale 3. Those are the view positions the tests expect.
        GameObject* c = world.CreateGameObject(name);
        c->transform().setPosition(at);
        c->transform().setRotation(facing);
        c->transform().setLocalScale({scale, scale, scale});
        GameObject* spot = world.CreateGameObject("Behind", &c->transform());
        spot->transform().setLocalPosition({0, 2, -5});
        spot->transform().setLocalRotation(Quat::Euler(15, 0, 0));
        auto* s = c->AddComponent<NewCameraSettings>();
        // The setups share one container, so a difference seen after a switch comes from the mode
        // and not from another placement.
        for (CameraType m : modes) s->settings.push_back(Setting{m, spot});
        return c;
    }
    void manager() {
        GameObject* o = world.CreateGameObject("GameManager");
        o->AddComponent<GameManager>();
    }
    NewCamera* rig() {
        GameObject* r = world.CreateGameObject("Camera Rig");
        world.CreateGameObject("View", &r->transform());
        return r->AddComponent<NewCamera>();
    }
    /// The usual scene: the player (tagged before the manager looks for it), the
    /// manager, the rig; the first frame has run.
    NewCamera* scene(std::vector<CameraType> modes) {
        player = character("Ember", std::move(modes));
        player->tag = "Player";
        manager();
        NewCamera* cam = rig();
        world.Tick(kFrame);
        return cam;
    }
    // Dereferences offset unchecked, so it is for rigs that have a child and have already run a
    // frame. A rig without a child keeps a null offset.
    static Transform& view(NewCamera& cam) { return cam.offset.get()->transform(); }
    void run(float seconds) {
        // Adding a half rounds to the nearest frame count, so 0.5 s is 30 frames even if the
        // division lands slightly below 30.
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) world.Tick(kFrame);
    }

    // Declared before world and therefore destroyed after it: components going down with the world
    // still find the store in place.
    test::TempStore store;
    World world;
    GameObject* player = nullptr;
};

TEST_F(NewCameraTest, EachModePlacesTheRigAndTheView) {
    struct Case {
        CameraType mode;
        Vec3 viewAt;  // the offset's local position
        bool viewTurnedLikeContainer;
        bool rigTurnedLikeCharacter;
    };
    // With the character at scale 2 the container's (0, 2, -5) shows up as (0, 4, -10).
    // SmoothFollow alone ignores the container and puts the view on the rig itself. Velocity takes
    // the container's position but not its rotation, because it aims the view at the character.
    const Case cases[] = {
        {CameraType::SmoothFollow, {0, 0, 0}, false, false},
        {CameraType::SmoothFollow2, {0, 4, -10}, true, false},
        {CameraType::Fixed, {0, 4, -10}, true, true},
        {CameraType::Velocity, {0, 4, -10}, false, false},
        {CameraType::Orbit, {0, 4, -10}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumNames<CameraType>::names[static_cast<int>(c.mode)]);
        reset();
        World w;
        player = nullptr;
        GameObject* ch = nullptr;
        {
            // Built by hand because character() puts its objects into the fixture's world, while
            // each case here needs a world of its own.
            ch = w.CreateGameObject("Ember");
            ch->tag = "Player";
            ch->transform().setPosition({10, 0, 20});
            ch->transform().setRotation(Quat::Euler(0, 90, 0));
            ch->transform().setLocalScale({2, 2, 2});
            GameObject* spot = w.CreateGameObject("Behind", &ch->transform());
            spot->transform().setLocalPosition({0, 2, -5});
            spot->transform().setLocalRotation(Quat::Euler(15, 0, 0));
            ch->AddComponent<NewCameraSettings>()->settings = {Setting{c.mode, spot}};
            w.CreateGameObject("GameManager")->AddComponent<GameManager>();
        }
        GameObject* r = w.CreateGameObject("Camera Rig");
        GameObject* v = w.CreateGameObject("View", &r->transform());
        // The view starts displaced and rolled, so a mode that merely left it alone would fail the
        // checks below. This matters most for SmoothFollow, whose expected pose is the default
        // one.
        v->transform().setLocalPosition({7, 7, 7});
        v->transform().setLocalRotation(Quat::Euler(0, 0, 45));
        auto* cam = r->AddComponent<NewCamera>();
        w.Tick(kFrame);

        EXPECT_EQ(cam->currentType(), c.mode);
        EXPECT_EQ(NewCamera::instance.get(), cam);
        EXPECT_EQ(cam->offset.get(), v);
        expectNear(v->transform().localPosition(), c.viewAt);
        if (c.mode == CameraType::SmoothFollow) {
            EXPECT_EQ(v->transform().localRotation(), Quat::identity());
        }
        if (c.viewTurnedLikeContainer) {
            EXPECT_LT(Quat::Angle(v->transform().localRotation(), Quat::Euler(15, 0, 0)), 0.01f);
        }
        // Even the modes that smooth their rotation start with the rig at the character; no
        // catching up is allowed on the first frame.
        expectNear(r->transform().position(), {10, 0, 20});
        if (c.rigTurnedLikeCharacter) {
            EXPECT_LT(Quat::Angle(r->transform().rotation(), ch->transform().rotation()), 0.01f);
        }
        if (c.mode == CameraType::Velocity) {
            // Compared in world space, since the view's forward also includes whatever rotation
            // the rig has.
            const Vec3 toTarget = (ch->transform().position() - v->transform().position()).normalized();
            expectNear(v->transform().forward(), toTarget);
        }
        if (c.mode == CameraType::Orbit) {
            // Without input the orbit angles are zero and are world angles: the character's 90
            // degree heading must not turn the rig.
            EXPECT_EQ(r->transform().rotation(), Quat::identity());
        }
    }
}

TEST_F(NewCameraTest, CameraSwitchCyclesThroughTheCharactersSetups) {
    NewCamera* cam = scene({CameraType::SmoothFollow2, CameraType::Orbit, CameraType::Velocity,
                            CameraType::Fixed});
    ASSERT_EQ(cam->currentType(), CameraType::SmoothFollow2);
    // Four setups and five switches, so the list wraps once. The mode is checked without a Tick in
    // between: a switch takes effect within the call.
    const CameraType expected[] = {CameraType::Orbit, CameraType::Velocity, CameraType::Fixed,
                                   CameraType::SmoothFollow2, CameraType::Orbit};
    for (CameraType t : expected) {
        GameGUI::Call("cameraswitch", {GValue(3)});  // the widget's value is not read
        EXPECT_EQ(cam->currentType(), t);
    }
    // From index 0, five steps over four setups end at 5 mod 4 = 1. The index is kept in the
    // character's settings, so it travels with the character and not with the camera.
    EXPECT_EQ(player->GetComponent<NewCameraSettings>()->currindex, 1);
}

TEST_F(NewCameraTest, CharacterWithoutSetupsKeepsTheCameraAsItIs) {
    NewCamera* cam = scene({});
    world.Tick(kFrame);
    EXPECT_EQ(player->GetComponent<NewCameraSettings>(), nullptr) << "an empty list removes itself";
    // With the settings component gone there is nothing to cycle through; the switch must be
    // harmless and leave the mode at SmoothFollow.
    GameGUI::Call("cameraswitch");
    EXPECT_EQ(cam->currentType(), CameraType::SmoothFollow);
    expectNear(view(*cam).localPosition(), {0, 0, 0});
}

TEST_F(NewCameraTest, TemplateIndexPastItsListStartsAtTheFirstSetup) {
    player = character("Ember", {CameraType::Fixed, CameraType::Orbit});
    player->tag = "Player";
    // Index 5 in a list of two must fall back to 0. Wrapping it instead would give 5 mod 2 = 1 and
    // start at Orbit, which the first check would catch. The next switch then moves from 0 to 1.
    player->GetComponent<NewCameraSettings>()->currindex = 5;
    manager();
    NewCamera* cam = rig();
    world.Tick(kFrame);
    EXPECT_EQ(cam->currentType(), CameraType::Fixed);
    GameGUI::Call("cameraswitch");
    EXPECT_EQ(cam->currentType(), CameraType::Orbit);
}

TEST_F(NewCameraTest, FollowViewTakesTheHeadingAndAThirdOfTheClimb) {
    NewCamera* cam = scene({CameraType::SmoothFollow2});
    // Nose 30 degrees up (negative pitch raises the nose), heading east.
    player->transform().setRotation(Quat::Euler(-30, 90, 0));
    // Long enough for the smoothed turn to settle, so the pose can be compared with its end value.
    run(20);
    const Vec3 f = player->transform().forward();
    // The climb factor is 0.3. Here forward is (0.866, 0.5, 0), so the unnormalized direction is
    // (0.866, 0.15, 0): a climb of about 10 degrees instead of 30.
    const Vec3 wanted = Vec3{f.x, 0.3f * f.y, f.z}.normalized();
    expectNear(cam->transform().forward(), wanted, 0.01f);
    expectNear(cam->transform().up().normalized(),
               Quat::LookRotation(wanted, player->transform().up()).up(), 0.02f);

    // The turn is smoothed: one frame after a half turn it has barely moved.
    player->transform().setRotation(Quat::Euler(0, 270, 0));
    world.Tick(kFrame);
    // A dot product above 0.9 keeps the rig within about 26 degrees of its old heading, although
    // the character has turned by 180.
    EXPECT_GT(Vec3::Dot(cam->transform().forward(), wanted), 0.9f);
}

TEST_F(NewCameraTest, OrbitTurnsSixtyDegreesInHalfASecondAtFullInput) {
    NewCamera* cam = scene({CameraType::SmoothFollow2, CameraType::Orbit});
    GameGUI::Call("cameraswitch");
    ASSERT_EQ(cam->currentType(), CameraType::Orbit);
    // Full input turns 120 degrees a second, so half a second gives 1 × 120 × 0.5 = 60 of yaw.
    // Half input on MouseY gives 30 of pitch with its sign reversed, hence -30.
    CrossInput::SetAxis(Axis::MouseX, 1);
    CrossInput::SetAxis(Axis::MouseY, 0.5f);
    run(0.5f);
    EXPECT_LT(Quat::Angle(cam->transform().rotation(), Quat::Euler(-30, 60, 0)), 0.05f);
    expectNear(cam->transform().position(), player->transform().position());

    // The angles outlive a trip through another mode.
    CrossInput::SetAxis(Axis::MouseX, 0);
    CrossInput::SetAxis(Axis::MouseY, 0);
    GameGUI::Call("cameraswitch");
    // The list holds two setups, so this half second runs in SmoothFollow2, which turns the rig
    // its own way. Coming back to (-30, 60) therefore needs stored angles, and the zeroed axes add
    // nothing to them.
    run(0.5f);
    GameGUI::Call("cameraswitch");
    world.Tick(kFrame);
    EXPECT_LT(Quat::Angle(cam->transform().rotation(), Quat::Euler(-30, 60, 0)), 0.05f);
}

TEST_F(NewCameraTest, VelocityFlyByDriftsLevelAndReturnsAfterThreeSeconds) {
    player = character("Ember", {CameraType::Velocity}, {0, 50, 0}, Quat::identity(), 1);
    player->tag = "Player";
    auto* body = player->AddComponent<Rigidbody>();
    // Without gravity the velocity stays (10, 5, 0), which makes the distances below simple
    // products of speed and time.
    body->useGravity = false;
    body->setVelocity({10, 5, 0});
    manager();
    NewCamera* cam = rig();
    world.Tick(kFrame);
    const Vec3 start = cam->transform().position();

    run(1);
    const Vec3 rigAt = cam->transform().position();
    EXPECT_NEAR(rigAt.x - start.x, 10, 0.3f) << "the character's horizontal speed";
    EXPECT_NEAR(rigAt.y, start.y, 1e-4) << "none of its climb";
    run(1.85f);  // 2.85 s since the anchor
    // The character climbs 5 units a second, so after 2.85 s it is about 14 units above a rig that
    // stayed level.
    EXPECT_GT(player->transform().position().y - cam->transform().position().y, 12);
    run(0.3f);  // just over 3 s: back at the character, drifting level again since
    // About 3.15 s have passed. If the rig returned at 3 s, the character has since climbed
    // roughly 5 × 0.15 = 0.75, which stays under the limit of 1; without the return the gap would
    // be over 15.
    EXPECT_LT(Vec3::Distance(player->transform().position(), cam->transform().position()), 1.0f);
    const Vec3 toTarget =
        (player->transform().position() - view(*cam).position()).normalized();
    expectNear(view(*cam).forward(), toTarget, 1e-3f);
}

TEST_F(NewCameraTest, OverrideTargetIsFollowedWithThePlayersPlacements) {
    NewCamera* cam = scene({CameraType::Fixed, CameraType::SmoothFollow2});
    GameObject* decoy = world.CreateGameObject("Decoy");
    decoy->transform().setPosition({-40, 3, 7});
    decoy->transform().setRotation(Quat::Euler(0, 45, 0));
    // The override replaces what is followed, while the mode and the container still come from the
    // player's settings. Fixed is the first setup, so the rig also has to take the decoy's
    // rotation.
    cam->t_target = decoy;
    world.Tick(kFrame);
    expectNear(cam->transform().position(), {-40, 3, 7});
    EXPECT_LT(Quat::Angle(cam->transform().rotation(), decoy->transform().rotation()), 0.01f);
    expectNear(view(*cam).localPosition(), {0, 4, -10});  // from the player's container

    GameGUI::Call("cameraswitch");
    // Moved after the switch so that the position check proves the decoy is still being followed
    // in the new mode, and not left over from the earlier frame.
    decoy->transform().setPosition({-41, 3, 7});
    world.Tick(kFrame);
    expectNear(cam->transform().position(), {-41, 3, 7});
    expectNear(view(*cam).localPosition(), {0, 4, -10});

    // The first frame carries out the destruction and the second runs with the target gone, when
    // the rig must fall back to the player.
    world.Destroy(decoy);
    world.Tick(kFrame);
    world.Tick(kFrame);
    expectNear(cam->transform().position(), player->transform().position());
}

TEST_F(NewCameraTest, NewPlayerCharacterBringsItsOwnCurrentSetup) {
    NewCamera* cam = scene({CameraType::SmoothFollow2, CameraType::Orbit});
    GameGUI::Call("cameraswitch");
    ASSERT_EQ(cam->currentType(), CameraType::Orbit);

    GameObject* big = character("Big Ember", {CameraType::Orbit, CameraType::Fixed},
                                {100, 5, 100}, Quat::identity(), 3);
    big->GetComponent<NewCameraSettings>()->currindex = 1;
    // The mode and the view's placement change inside this call; the rig's own position follows
    // with the next Tick. Index 1 selects Fixed, and scale 3 puts the view at (0, 6, -15).
    GameManager::SetPlayer(big, true);
    EXPECT_EQ(cam->currentType(), CameraType::Fixed);
    expectNear(view(*cam).localPosition(), {0, 6, -15});
    world.Tick(kFrame);
    expectNear(cam->transform().position(), {100, 5, 100});
    GameGUI::Call("cameraswitch");
    EXPECT_EQ(cam->currentType(), CameraType::Orbit) << "cycles the new character's list";

    // A disabled camera does not listen.
    cam->setEnabled(false);
    GameObject* third = character("Third", {CameraType::Velocity});
    GameManager::SetPlayer(third, false);
    EXPECT_EQ(cam->currentType(), CameraType::Orbit);
    cam->setEnabled(true);
    // Its mode differs from both the current Orbit and Third's Velocity, so the result shows which
    // of the player changes the camera heard.
    GameObject* fourth = character("Fourth", {CameraType::SmoothFollow});
    GameManager::SetPlayer(fourth, false);
    EXPECT_EQ(cam->currentType(), CameraType::SmoothFollow);
}

TEST_F(NewCameraTest, SetupsMissingTheirPiecesDoNotStopTheCamera) {
    std::vector<std::string> warnings;
    // The sink writes to a local vector by reference, so it is removed at the end of the test,
    // before the vector goes out of scope and the world is torn down.
    log::setSink([&](LogLevel level, std::string_view text) {
        if (level != LogLevel::Info) warnings.emplace_back(text);
    });
    player = character("Ember", {CameraType::SmoothFollow2, CameraType::Velocity});
    player->tag = "Player";
    player->GetComponent<NewCameraSettings>()->settings[0].container = nullptr;
    manager();
    NewCamera* cam = rig();
    // An unusual pose set beforehand shows that a setup without a container leaves the view
    // untouched instead of resetting it.
    cam->transform().GetChild(0)->setLocalPosition({1, 2, 3});  // before its first frame
    world.Tick(kFrame);
    expectNear(view(*cam).localPosition(), {1, 2, 3});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("SmoothFollow2"), std::string::npos) << warnings[0];
    expectNear(cam->transform().position(), player->transform().position());

    // Velocity without a rigid body: the fly-by stands still at the character.
    GameGUI::Call("cameraswitch");
    run(1);
    expectNear(cam->transform().position(), player->transform().position());

    // A rig without a child to hold the view says so and still follows.
    warnings.clear();
    GameObject* bare = world.CreateGameObject("Bare Rig");
    auto* lone = bare->AddComponent<NewCamera>();
    world.Tick(kFrame);
    EXPECT_EQ(lone->offset.get(), nullptr);
    // A hard stop, because the next line reads the first entry. The list was cleared beforehand,
    // so that entry must come from the bare rig's frame.
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("Bare Rig"), std::string::npos) << warnings[0];
    expectNear(bare->transform().position(), player->transform().position());
    log::setSink(nullptr);
}

TEST_F(NewCameraTest, TheViewKeepsTheFollowedCharacterInView) {
    player = character("Ember", {CameraType::SmoothFollow2});
    player->tag = "Player";
    auto* body = player->AddComponent<CapsuleCollider>();
    body->center = {0, 0.75f, 0};
    body->radius = 0.75f;
    manager();
    NewCamera* cam = rig();
    // The lens is put on the view child before the first frame; the rig hands its subject to this
    // camera while it runs.
    Camera* lens = cam->transform().GetChild(0)->gameObject().AddComponent<Camera>();
    world.Tick(kFrame);
    ViewSubject kept[OccluderFade::kMaxSubjects];
    ASSERT_EQ(lens->keptInView(kept), 1);
    EXPECT_EQ(kept[0].object, player);
    // Its body's middle, a little wider than its body (the character is twice the size).
    expectNear(kept[0].centre, player->transform().TransformPoint(body->center));
    // The collider's 0.75 at scale 2 is 1.5 in world units, so the sphere must be strictly larger
    // than the body yet no more than a unit larger.
    EXPECT_GT(kept[0].radius, 1.5f);
    EXPECT_LT(kept[0].radius, 2.5f);

    // It moves with the character; a character without a collider gets a sphere about it.
    player->transform().setPosition({40, 0, 20});
    // A disabled collider counts as none. The centre is then checked loosely, within 3 units,
    // because it no longer derives from the capsule's centre.
    body->setEnabled(false);
    world.Tick(kFrame);
    ASSERT_EQ(lens->keptInView(kept), 1);
    EXPECT_LT(Vec3::Distance(kept[0].centre, {40, 0, 20}), 3);
    EXPECT_GT(kept[0].radius, 0);

    // A followed override is what is kept in view.
    GameObject* other = world.CreateGameObject("Other");
    cam->t_target = other;
    world.Tick(kFrame);
    // The count stays at one: the override takes the player's place as the subject instead of
    // joining it.
    ASSERT_EQ(lens->keptInView(kept), 1);
    EXPECT_EQ(kept[0].object, other);
}

TEST_F(NewCameraTest, AKickDiesAwayAndLeavesTheRigWhereItsModePlacesIt) {
    const CameraType modes[] = {CameraType::SmoothFollow, CameraType::SmoothFollow2, CameraType::Fixed,
                                CameraType::Velocity, CameraType::Orbit};
    for (CameraType mode : modes) {
        SCOPED_TRACE(EnumNames<CameraType>::names[static_cast<int>(mode)]);
        reset();
        World w;
        GameObject* ch = w.CreateGameObject("Ember");
        ch->tag = "Player";
        ch->transform().setPosition({10, 0, 20});
        GameObject* spot = w.CreateGameObject("Behind", &ch->transform());
        spot->transform().setLocalPosition({0, 2, -5});
        ch->AddComponent<NewCameraSettings>()->settings.push_back(Setting{mode, spot});
        w.CreateGameObject("GameManager")->AddComponent<GameManager>();
        // Two rigs on the same character: one is kicked, the other shows the placement.
        auto makeRig = [&](const char* name) {
            GameObject* r = w.CreateGameObject(name);
            w.CreateGameObject("View", &r->transform());
            return r->AddComponent<NewCamera>();
        };
        NewCamera* kicked = makeRig("Kicked Rig");
        // Both rigs see the same character in the same frames, so any difference between them is
        // due to the kick, even in modes that smooth their motion.
        NewCamera* still = makeRig("Still Rig");
        w.Tick(kFrame);
        // The character walks and turns through the kick.
        auto step = [&] {
            ch->transform().Translate(Vec3(0.1f, 0, 0.2f));
            ch->transform().Rotate(Vec3(0, 1.5f, 0));
            w.Tick(kFrame);
        };
        step();
        kicked->kick(0.3f);
        step();
        // The distance between the rigs has to equal the reported offset, meaning the kick is
        // added on top of the placement without changing the placement itself.
        const float moved = Vec3::Distance(kicked->transform().position(), still->transform().position());
        EXPECT_GT(moved, 0.02f) << "a kick shows";
        EXPECT_NEAR(moved, kicked->kickOffset().magnitude(), 1e-4f);
        // Runs for the whole kick time; the two extra frames cover the truncated division and the
        // frame on which the offset reaches zero.
        for (int i = 0; i < static_cast<int>(kicked->kickTime / kFrame) + 2; ++i) step();
        EXPECT_EQ(kicked->kickOffset(), Vec3::zero());
        expectNear(kicked->transform().position(), still->transform().position(), 1e-4f);
        EXPECT_TRUE(kicked->transform().rotation() == still->transform().rotation());
        expectNear(kicked->offset.get()->transform().position(), still->offset.get()->transform().position(),
                   1e-4f);
        // Another second of movement would let a small leftover in the smoothed state build up
        // into a visible gap.
        for (int i = 0; i < 60; ++i) step();
        expectNear(kicked->transform().position(), still->transform().position(), 1e-4f);  // no drift
    }
}

TEST_F(NewCameraTest, ABlowOnThePlayerKicksByItsShareOfHealthAndReducedMotionKeepsItStill) {
    NewCamera* cam = scene({CameraType::Fixed});
    auto* body = player->AddComponent<Hitable>();
    body->HP = 200;
    body->maxhp = 200;
    run(0.1f);
    // Restoring the health and waiting half a second lets the previous kick die out. The health is
    // then lowered directly, without Hit, so the camera has to notice the drop by itself between
    // frames. The peak is taken over 30 frames because the offset changes during the kick.
    auto peak = [&](float damage) {
        body->HP = 200;
        run(0.5f);
        body->HP -= damage;
        float most = 0;
        for (int i = 0; i < 30; ++i) {
            world.Tick(kFrame);
            most = std::max(most, cam->kickOffset().magnitude());
        }
        return most;
    };
    struct Case {
        float damage;
    } cases[] = {{2}, {20}, {50}};
    // Out of 200 health the blows are shares of 1, 10 and 25 percent. Starting from 0 makes even
    // the weakest of them have to kick.
    float last = 0;
    for (const Case& c : cases) {
        const float kick = peak(c.damage);
        EXPECT_GT(kick, last) << c.damage;
        last = kick;
    }
    // A blow of 75 percent must not exceed the kick of the 25 percent one, so the limit is already
    // reached there.
    EXPECT_NEAR(peak(150), last, 1e-4f) << "held at the strongest kick";
    EXPECT_EQ(peak(0), 0) << "no blow, no kick";
    EXPECT_EQ(peak(-30), 0) << "healing does not kick";

    PlayerSettings::set(PlayerSettings::kReducedMotion, 1);
    EXPECT_EQ(peak(50), 0);
    // A direct kick bypasses the health check, so this shows that reduced motion silences both
    // ways of starting one.
    cam->kick(1);
    world.Tick(kFrame);
    EXPECT_EQ(cam->kickOffset(), Vec3::zero());
    EXPECT_EQ(cam->transform().position(), player->transform().position());
    // Prefs are global and would carry reduced motion into later tests, so they are wiped and the
    // settings applied again.
    Prefs::global().DeleteAll();
    PlayerSettings::apply();
}

}  // namespace
}  // namespace ew
