#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/core/World.h"
#include "platform/render/OccluderFade.h"

namespace ew {
namespace {

constexpr float kFrame = 1.0f / 60;

/// A camera 10 units behind and 3 above a dragon-sized subject (radius 1 around a
/// point 1 above the ground at the origin), looking at it; the ground is y = 0.
struct OccluderFadeFixture : ::testing::Test {
    World world;
    GameObject* dragon = world.CreateGameObject("Dragon");
    const Vec3 camera{0, 4, -10};
    const Vec3 subject{0, 1, 0};
    OccluderFade fade;

    void begin() {
        const ViewSubject s{dragon, subject, 1};
        fade.begin(camera, (subject - camera).normalized(), &s, 1);
    }
    /// Frames with `key` standing in the way or not, as the renderer calls it.
    void frames(int n, const OccluderFade::Key& key, bool occluding) {
        for (int i = 0; i < n; ++i) {
            begin();
            fade.touch(key, occluding);
            fade.end(kFrame);
        }
    }
};

struct Placement {
    const char* what;
    Vec3 lo, hi;
    bool occludes;
};

TEST_F(OccluderFadeFixture, OnlyWhatStandsBetweenCameraAndSubjectOrCrowdsTheLens) {
    const Placement cases[] = {
        {"a wolf just in front of the subject", {-0.6f, 0, -2.6f}, {0.6f, 1.6f, -1.4f}, true},
        {"a troll halfway along the line", {-0.8f, 0, -5.6f}, {0.8f, 3, -4.4f}, true},
        {"a trunk just in front of the subject", {-0.3f, 0, -2.6f}, {0.3f, 8, -2}, true},
        {"a trunk off the line, within the subject's width", {0.5f, 0, -4.3f},
         {0.9f, 8, -3.8f}, true},
        {"a crown hanging just above the line", {-2, 2.9f, -6}, {2, 6, -4}, true},
        {"a trunk right in front of the lens, off to the side", {1.6f, 0, -9.2f},
         {2.1f, 12, -8.7f}, true},
        {"a wolf halfway, below the line of sight", {-0.6f, 0, -5.6f}, {0.6f, 1.6f, -4.4f},
         false},
        {"a trunk beside the subject's width", {2.2f, 0, -4.3f}, {2.7f, 8, -3.8f}, false},
        {"a wolf well beside the line", {3.4f, 0, -5.6f}, {4.6f, 1.6f, -4.4f}, false},
        {"a wolf behind the subject", {-0.6f, 0, 2.4f}, {0.6f, 1.6f, 3.6f}, false},
        {"a wolf beside the subject", {2.4f, 0, -0.6f}, {3.6f, 1.6f, 0.6f}, false},
        {"a wolf biting the subject's flank", {0.6f, 0, -0.4f}, {1.8f, 1.6f, 1}, false},
        {"a big tree behind the subject", {-4, 0, 3}, {4, 12, 9}, false},
        {"the ground slab the subject stands on", {-20, -1, -20}, {20, 0, 20}, false},
        {"a low rock below the lens", {-1, 0, -9.5f}, {1, 1.5f, -8}, false},
        {"a tree behind the camera, off its line", {-6, 0, -17}, {-4, 12, -15}, false},
    };
    begin();
    for (const Placement& c : cases) {
        EXPECT_EQ(fade.occludes(c.lo, c.hi), c.occludes) << c.what;
        // Whatever the close test finds, the broad test must not have ruled out.
        if (c.occludes) {
            EXPECT_TRUE(fade.mayOcclude((c.lo + c.hi) * 0.5f, (c.hi - c.lo).magnitude() * 0.5f))
                << c.what;
        }
    }
    EXPECT_FALSE(fade.mayOcclude({200, 0, 200}, 5)) << "far away";
}

TEST_F(OccluderFadeFixture, EachSubjectHasItsOwnView) {
    GameObject* wolf = world.CreateGameObject("Wolf");
    const ViewSubject both[] = {{dragon, subject, 1}, {wolf, {6, 1, 0}, 1}};
    fade.begin(camera, Vec3::forward(), both, 2);
    EXPECT_TRUE(fade.isSubject(dragon));
    EXPECT_TRUE(fade.isSubject(wolf));
    EXPECT_FALSE(fade.isSubject(nullptr));
    // Halfway to the wolf, well beside the dragon's line.
    EXPECT_TRUE(fade.occludes({2.5f, 1.5f, -5.5f}, {3.5f, 3, -4.5f}));

    // Without subjects nothing is in the way; a broken subject is left out.
    fade.begin(camera, Vec3::forward(), nullptr, 0);
    EXPECT_FALSE(fade.active());
    EXPECT_FALSE(fade.occludes({-1, 0, -6}, {1, 2, -4}));
    EXPECT_FALSE(fade.mayOcclude(camera, 100));
    const ViewSubject broken[] = {{dragon, subject, std::numeric_limits<float>::quiet_NaN()},
                                  {nullptr, subject, 1}};
    fade.begin(camera, Vec3::forward(), broken, 2);
    EXPECT_FALSE(fade.active());
}

TEST_F(OccluderFadeFixture, FadesInAndOutGently) {
    const auto wolf = OccluderFade::keyOf(world.CreateGameObject("Wolf"));
    const int ease = static_cast<int>(std::ceil(OccluderFade::kEaseSeconds / kFrame));
    // Fading in: no jump, always further, fully faded after the ease.
    float last = 0;
    for (int i = 0; i + 1 < ease; ++i) {
        frames(1, wolf, true);
        const float now = fade.fade(wolf);
        EXPECT_GT(now, last) << "frame " << i;
        if (i == 0) {
            EXPECT_LT(now, 0.05f) << "pops in";
        }
        last = now;
    }
    frames(2, wolf, true);
    EXPECT_FLOAT_EQ(fade.fade(wolf), OccluderFade::kMostLeftOut);
    frames(30, wolf, true);
    EXPECT_FLOAT_EQ(fade.fade(wolf), OccluderFade::kMostLeftOut) << "stays faded";
    // Out of the way: back the same way, then forgotten.
    frames(1, wolf, false);
    EXPECT_GT(fade.fade(wolf), OccluderFade::kMostLeftOut * 0.9f) << "pops out";
    frames(ease / 2, wolf, false);
    EXPECT_GT(fade.fade(wolf), 0);
    EXPECT_LT(fade.fade(wolf), OccluderFade::kMostLeftOut);
    frames(ease, wolf, false);
    EXPECT_EQ(fade.fade(wolf), 0);
    EXPECT_EQ(fade.fading(), 0u);
    // Back in the way halfway out: it turns back from where it was.
    frames(ease, wolf, true);
    frames(ease / 2, wolf, false);
    const float half = fade.fade(wolf);
    frames(1, wolf, true);
    EXPECT_GT(fade.fade(wolf), half);
}

TEST_F(OccluderFadeFixture, ThingsNotInTheWayAreNeverNoted) {
    const auto rock = OccluderFade::keyOf(world.CreateGameObject("Rock"));
    frames(10, rock, false);
    EXPECT_EQ(fade.fade(rock), 0);
    EXPECT_EQ(fade.fading(), 0u);
}

TEST_F(OccluderFadeFixture, AFullTableLeavesTheRestSolid) {
    int owner = 0;
    const auto nth = [&](std::uint32_t i) { return OccluderFade::Key{&owner, i}; };
    const auto many = static_cast<std::uint32_t>(OccluderFade::kCapacity + 10);
    for (int frame = 0; frame < 30; ++frame) {
        begin();
        for (std::uint32_t i = 0; i < many; ++i) fade.touch(nth(i), true);
        fade.end(kFrame);
    }
    EXPECT_EQ(fade.fading(), OccluderFade::kCapacity);
    EXPECT_GT(fade.fade(nth(0)), 0);
    EXPECT_EQ(fade.fade(nth(many - 1)), 0);
}

}  // namespace
}  // namespace ew
