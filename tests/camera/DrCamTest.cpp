/*
 * Runs a DrCam rig frame by frame and checks that it follows its target, shakes its camera through
 * a spring and copes with a missing target. The fixture wires target, rig, arm and camera into a
 * new World before the first Tick, because the rig picks up its target and camera once frames run.
 * Tests then change the target, tick, and compare the rig's pose with the target's and the
 * camera's local offset with the spring. Logged errors gather in a vector that outlives a rebuild
 * of the World.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/DrCam.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "platform/math/Random.h"
#include "platform/render/Camera.h"
#include "platform/services/DampedSpring.h"

namespace ew::test {

/// Stands in for the player's dragon: the rig only reads its `flyspeed`.
class DrCamTestDragon : public Component {
    EW_COMPONENT(DrCamTestDragon, Component)
  public:
    float flyspeed = 20;
    template <class F>
    static void Describe(F& f) {
        Base::Describe(f);
        f("flyspeed", &DrCamTestDragon::flyspeed);
    }
};
EW_REGISTER_COMPONENT(DrCamTestDragon)

namespace {

// One fixed step per frame, exact in binary.
constexpr float kStep = 1.0f / 32;

/// A rig (DrCam on the root, the camera two levels below) chasing a target.
class DrCamRig : public ::testing::Test {
  protected:
    void SetUp() override {
        log::setSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) errors.emplace_back(text);
        });
        build();
    }
    /// A fresh world holding only the rig and its target.
    void build() {
        // Replacing the World destroys everything the previous one owned, so object and component
        // pointers kept from an earlier build must not be used again.
        world_ = std::make_unique<World>();
        Random::InitState(3);
        world_->clock().fixedDeltaTime = kStep;
        target = world_->CreateGameObject("Dragon");
        target->transform().setPosition({10, 50, -4});
        GameObject* root = world_->CreateGameObject("Rig");
        GameObject* arm = world_->CreateGameObject("Arm");
        arm->transform().SetParent(&root->transform(), false);
        // The arm carries the resting distance, which leaves the eye's local position at zero;
        // whatever offset() reads is therefore shake alone.
        arm->transform().setLocalPosition({0, 3, -9});
        GameObject* eye = world_->CreateGameObject("Eye");
        eye->transform().SetParent(&arm->transform(), false);
        camera = eye->AddComponent<Camera>();
        rig = root->AddComponent<DrCam>();
        rig->target = target;
    }
    void TearDown() override { log::setSink(nullptr); }

    DrCamTestDragon* dragon(float flyspeed) {
        auto* d = target->AddComponent<DrCamTestDragon>();
        d->flyspeed = flyspeed;
        return d;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world_->Tick(kStep);
    }
    Vec3 offset() const { return camera->transform().localPosition(); }

    std::unique_ptr<World> world_;
    GameObject* target = nullptr;
    Camera* camera = nullptr;
    DrCam* rig = nullptr;
    std::vector<std::string> errors;
};

TEST_F(DrCamRig, JumpsToTheTargetAndClosesTenPercentOfTheTurnEachFrame) {
    frames(1);
    target->transform().setRotation(Quat::Euler(0, 90, 0));
    // The angle left shrinks by a tenth per frame: 90, 81, 72.9, 65.61, 59.05, 53.14. The position
    // gets no such easing and must match exactly although the target moves 7 units a frame.
    float remaining = 90;
    for (int frame = 1; frame <= 5; ++frame) {
        target->transform().Translate({0, 0, 7}, true);
        frames(1);
        remaining *= 0.9f;
        SCOPED_TRACE(frame);
        EXPECT_EQ(rig->transform().position(), target->transform().position()) << "never behind";
        EXPECT_NEAR(Quat::Angle(rig->transform().rotation(), target->transform().rotation()),
                    remaining, 0.05f);
    }
    EXPECT_NEAR(remaining, 53.1f, 0.1f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(DrCamRig, FindsItsCameraAndSetsUpTheSpring) {
    frames(1);
    EXPECT_EQ(rig->camera(), camera);
    ASSERT_NE(rig->spring(), nullptr);
    EXPECT_FLOAT_EQ(rig->spring()->minimumSpeed(), 0.00001f);
    EXPECT_EQ(rig->spring()->restState(), Vec3::zero());
    EXPECT_EQ(rig->spring()->stiffness, Vec3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(rig->spring()->damping, Vec3(0.75f, 0.75f, 0.75f));
}

struct ShakeCase {
    const char* what;
    bool hasDragon;
    float flyspeed;
    bool shakes;
};

TEST_F(DrCamRig, ShakesOnlyWhileTheDragonFliesFasterThanTwentyFive) {
    const ShakeCase cases[] = {
        {"no player dragon", false, 0, false},
        {"the default 20", true, 20, false},
        {"exactly 25", true, 25, false},
        {"30", true, 30, true},
    };
    for (const ShakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        build();
        if (c.hasDragon) dragon(c.flyspeed);
        float largest = 0;
        // At 1/32 s a frame this is 12.5 s. The largest offset is kept because a swinging spring
        // can pass close to rest in any single frame.
        for (int i = 0; i < 400; ++i) {
            frames(1);
            largest = std::max(largest, offset().magnitude());
        }
        if (c.shakes) {
            EXPECT_GT(largest, 0.0f);
            EXPECT_LT(largest, 0.1f) << "the tremble stays within a tenth of a unit";
        } else {
            EXPECT_EQ(offset(), Vec3::zero());
        }
    }
}

TEST_F(DrCamRig, AKickOfAtMostFifteenThousandthsRingsOnTheSpring) {
    dragon(30);
    frames(1);  // Start, then this frame's step already kicked once
    // Replay the next step's draw: a kick r × 0.015, then one spring step
    // (pull by half the state, damp by three quarters) leaves 1.375 × the kick.
    const Vec3 before = rig->spring()->state();
    const Vec3 beforeVelocity = rig->spring()->velocity();
    // Drawing from a copy leaves the global generator where it was, so the rig's next step draws
    // the same vector. The copy has to be taken right before that step, with no other draw in
    // between.
    Random replay = Random::global();
    const Vec3 kick = replay.insideUnitSphere() * 0.015f;
    frames(1);
    // The kick enters as velocity and moves the state before the spring pulls. From rest, a kick
    // of 0.012 gives x = 0.012, then u = (0.012 - 0.006) × 0.75 = 0.0045 and x = 0.0165.
    Vec3 u = beforeVelocity + kick;
    Vec3 x = before + u;
    u = (u + (Vec3::zero() - x) * 0.5f) * 0.75f;
    x = x + u;
    const Vec3 got = rig->spring()->state();
    EXPECT_NEAR(got.x, x.x, 1e-6f);
    EXPECT_NEAR(got.y, x.y, 1e-6f);
    EXPECT_NEAR(got.z, x.z, 1e-6f);
    EXPECT_LE(kick.magnitude(), 0.015f);
    EXPECT_EQ(offset(), got) << "the camera sits at the spring's state";
}

TEST_F(DrCamRig, StaysPutWhenItsTargetIsGone) {
    dragon(40);
    frames(10);
    world_->Destroy(target);
    frames(1);  // the dragon goes at the end of this frame
    // Sampled after the frame in which the target goes, since the rig may still follow and kick
    // during it. The offset is then expected to hold its value, not to swing back to rest.
    const Vec3 where = rig->transform().position();
    const Vec3 shaken = offset();
    frames(10);
    EXPECT_EQ(rig->transform().position(), where);
    EXPECT_EQ(offset(), shaken) << "no more kicks once the dragon is gone";
    EXPECT_TRUE(errors.empty());
}

TEST_F(DrCamRig, WithoutATargetSaysSoAndFollowsNothing) {
    // Cleared before the first frame, so the rig starts without a target. One error over three
    // frames means the report is not repeated each frame.
    rig->target = nullptr;
    frames(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors.front().find("no target"), std::string::npos) << errors.front();
    EXPECT_EQ(rig->transform().position(), Vec3::zero());
}

}  // namespace
}  // namespace ew::test
