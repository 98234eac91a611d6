/*
 * Draws real frames offscreen and checks that things standing between the camera and a watched
 * object fade, and that what is behind them shows. The fixture opens a window, attaches the
 * renderer and tells the camera to keep a blue dragon in view. Tests then place something, run
 * frames until the fade settles, and look at the fade value kept by the renderer, at the pixels,
 * or at both. The last test covers the separate fade that the game sets on a renderer itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshBuilder.h"
#include "platform/render/SkinnedMeshLibrary.h"
#include "platform/render/Terrain.h"
#include "platform/render/Window.h"

namespace ew {
namespace {

constexpr int kWidth = 160, kHeight = 120;
/// Frames for any fade to settle.
constexpr int kSettle = 40;

/// A camera at the origin looking along +z at a blue dragon 10 units away, which
/// it keeps in view, drawn through SDL's offscreen driver.
struct OccluderRenderFixture : ::testing::Test {
    World world;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    GameObject* dragon = nullptr;

    void SetUp() override {
        // The quality settings are shared by the whole process, so they are reset here and again
        // in TearDown to keep tests from affecting one another.
        QualitySettings::reset();
        WindowSettings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.offscreen = true;
        // The window must be open before the renderer is attached to it. If opening fails, the
        // assertion ends SetUp and GoogleTest skips the test body.
        Window& window = world.service<Window>();
        ASSERT_TRUE(window.open(ws))
            << "no GL ES 3.0 context through SDL's offscreen driver (EGL, Mesa)";
        renderer = &world.service<Renderer>();
        renderer->attach(&window);
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        GameObject* sun = world.CreateGameObject("Sun");
        sun->transform().setRotation(Quat::Euler(10, 0, 0));
        sun->AddComponent<Light>();
        dragon = world.CreateGameObject("Dragon");
        dragon->transform().setPosition({0, 0, 10});
        GameObject* body = world.CreateGameObject("Body", &dragon->transform());
        auto* r = body->AddComponent<MeshRenderer>();
        r->size = Vec3(2, 2, 2);
        r->color = Color(0.1f, 0.2f, 0.95f, 1);
        camera->keepInView(0, dragon, {0, 0, 10}, 1.3f);
    }
    void TearDown() override { QualitySettings::reset(); }

    // Runs n frames at 60 per second and returns the last picture. Pixels are read before present,
    // because the back buffer's content is not defined after a swap.
    Image frames(int n) {
        Image img;
        for (int i = 0; i < n; ++i) {
            world.Tick(1.0f / 60);
            img = renderer->readPixels();
            renderer->present();
        }
        return img;
    }
    float fadeOf(const GameObject* o) const {
        return renderer->occluders().fade(OccluderFade::keyOf(o));
    }
    /// A wolf-like body: a rigid body with two parts.
    GameObject* wolf(const Vec3& at) {
        GameObject* w = world.CreateGameObject("Wolf");
        w->transform().setPosition(at);
        // Kinematic, so gravity does not pull it out of the line of sight: in 40 frames a free
        // body would fall about 2.2 units.
        w->AddComponent<Rigidbody>()->isKinematic = true;
        for (const char* part : {"Torso", "Head"}) {
            GameObject* p = world.CreateGameObject(part, &w->transform());
            // The part's first letter picks its height, which puts the head 1 above the torso.
            p->transform().setLocalPosition({0, part[0] == 'H' ? 1.0f : 0.0f, 0});
            p->AddComponent<MeshRenderer>()->size = Vec3(1, 1, 1.5f);
        }
        return w;
    }
};

TEST_F(OccluderRenderFixture, ABodyBetweenFadesAsOneAndTheDragonNever) {
    ASSERT_TRUE(renderer->drawing());
    struct Case {
        const char* what;
        Vec3 at;
        bool faded;
    };
    const Case cases[] = {
        {"between camera and dragon", {0, 0, 5}, true},
        {"just in front of the dragon", {0.5f, 0, 7.5f}, true},
        {"beside the line", {5, 0, 5}, false},
        {"behind the dragon", {0, 0, 15}, false},
        {"beside the dragon", {4, 0, 10}, false},
    };
    for (const Case& c : cases) {
        GameObject* w = wolf(c.at);
        frames(kSettle);
        EXPECT_EQ(fadeOf(w) > 0, c.faded) << c.what;
        if (c.faded) {
            // A settled fade stops at kMostLeftOut, the same value wherever the body stands
            // between camera and dragon.
            EXPECT_FLOAT_EQ(fadeOf(w), OccluderFade::kMostLeftOut) << c.what;
        }
        // The parts fade with their body, not on their own.
        for (int i = 0; i < w->transform().childCount(); ++i) {
            // The fade is stored under the object with the Rigidbody, so looking up a part finds
            // nothing and gives 0.
            EXPECT_EQ(fadeOf(&w->transform().GetChild(i)->gameObject()), 0) << c.what;
        }
        EXPECT_EQ(fadeOf(dragon), 0) << c.what;
        EXPECT_EQ(fadeOf(&dragon->transform().GetChild(0)->gameObject()), 0) << c.what;
        world.Destroy(w);
        // Lets the fade of the removed wolf run out before the next case begins.
        frames(kSettle);
    }
}

TEST_F(OccluderRenderFixture, FadesInOverTimeAndBackOutWhenTheWayIsClear) {
    GameObject* w = wolf({0, 0, 5});
    frames(2);
    const float early = fadeOf(w);
    EXPECT_GT(early, 0);
    // After 2 frames, a thirtieth of a second, the fade has started but is still under a fifth of
    // its full value.
    EXPECT_LT(early, OccluderFade::kMostLeftOut * 0.2f) << "pops in";
    frames(kSettle);
    EXPECT_FLOAT_EQ(fadeOf(w), OccluderFade::kMostLeftOut);
    w->transform().setPosition({6, 0, 5});
    frames(3);
    EXPECT_GT(fadeOf(w), OccluderFade::kMostLeftOut * 0.8f) << "pops out";
    frames(kSettle);
    EXPECT_EQ(fadeOf(w), 0);
    // The entry itself must be dropped once it reaches 0, or the renderer would go on tracking
    // bodies that no longer fade.
    EXPECT_EQ(renderer->occluders().fading(), 0u);
}

TEST_F(OccluderRenderFixture, AFadedWallLetsTheDragonShowThrough) {
    GameObject* wall = world.CreateGameObject("Wall");
    wall->transform().setPosition({0, 0, 5});
    auto* r = wall->AddComponent<MeshRenderer>();
    r->size = Vec3(4, 4, 0.5f);
    r->color = Color(0.95f, 0.1f, 0.1f, 1);
    // Counts blue pixels in the middle 16 by 16 square. The dragon's front face is 9 units away
    // and reaches about 11 pixels to each side of the centre, so it fills the square when nothing
    // hides it.
    auto blueInTheMiddle = [](const Image& img) {
        int n = 0;
        for (int y = kHeight / 2 - 8; y < kHeight / 2 + 8; ++y)
            for (int x = kWidth / 2 - 8; x < kWidth / 2 + 8; ++x) {
                const std::uint8_t* p = img.pixel(x, y);
                // The bytes are red, green, blue. A pixel counts when blue is more than twice red
                // and not too dark, which the red wall does not meet.
                n += p[2] > 2 * p[0] && p[2] > 60;
            }
        return n;
    };
    const int faded = blueInTheMiddle(frames(kSettle));
    // About a quarter of the wall's pixels are left: the dragon fills most of the rest.
    EXPECT_GT(faded, 16 * 16 / 2) << "the dragon does not show through";
    // A null object clears view 0, so nothing needs to be seen any more and the wall turns solid
    // again.
    camera->keepInView(0, nullptr, {}, 0);
    EXPECT_EQ(blueInTheMiddle(frames(kSettle)), 0) << "the wall stays faded";
}

TEST_F(OccluderRenderFixture, ASkinnedMateBetweenFadesAndLetsTheDragonShowThrough) {
    constexpr const char* kName = "occluder-test-tube";
    TubeSettings ts;
    // Two bones of length 2 make a tube 4 long. Turned across the view from x = -2 it reaches x =
    // 2, and its radius of 1.5 covers the sampled square.
    ts.bones = 2;
    ts.boneLength = 2;
    ts.radius = ts.tipRadius = 1.5f;
    ts.color = Color32(40, 230, 40);
    SkinnedMeshLibrary::Add(kName, std::make_shared<Mesh>(SkinnedMeshBuilder::Tube(ts)));
    GameObject* mate = world.CreateGameObject("Mate");
    mate->transform().setPosition({-2, 0, 5});
    mate->transform().setRotation(Quat::Euler(0, 90, 0));  // across the view
    mate->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* body = world.CreateGameObject("Body", &mate->transform());
    // The chain repeats the tube's bone count and length, and must change with them for the skin
    // to fit its skeleton.
    const auto bones = SkinnedMeshBuilder::BoneChain(body->transform(), 2, 2, "Bone");
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->setBones(bones);
    skin->mesh = kName;
    const Image img = frames(kSettle);
    EXPECT_FLOAT_EQ(fadeOf(mate), OccluderFade::kMostLeftOut);
    int blue = 0, green = 0;
    for (int y = kHeight / 2 - 8; y < kHeight / 2 + 8; ++y)
        for (int x = kWidth / 2 - 8; x < kWidth / 2 + 8; ++x) {
            const std::uint8_t* p = img.pixel(x, y);
            // Blue must exceed green here and green must exceed blue below, so no pixel is counted
            // twice. If about a quarter of the mate is left, some 64 of the 256 pixels stay green.
            blue += p[2] > 2 * p[0] && p[2] > p[1];
            green += p[1] > 2 * p[0] && p[1] > p[2];
        }
    EXPECT_GT(blue, 16 * 16 / 2) << "the dragon does not show through the mate";
    EXPECT_GT(green, 16 * 16 / 8) << "the mate is gone altogether";
    // The library is shared by name across tests, so the mesh is taken out again.
    SkinnedMeshLibrary::Remove(kName);
}

TEST_F(OccluderRenderFixture, ATreeBetweenFades) {
    GameObject* ground = world.CreateGameObject("Ground");
    // The object stays inactive while the fields are filled in, so the terrain first becomes
    // active with these values and not with its defaults.
    ground->SetActive(false);
    Terrain* t = ground->AddComponent<Terrain>();
    t->size = 256;
    t->resolution = 65;
    t->chunkQuads = 16;
    t->height = 4;
    t->treeCount = 40;
    t->bushCount = 0;
    t->grassCount = 0;
    ground->SetActive(true);
    Terrain::Kind kind = Terrain::PineTrees;
    // The scattering may have placed no pines, in which case a round tree serves as well.
    if (t->instances(kind).empty()) kind = Terrain::RoundTrees;
    ASSERT_FALSE(t->instances(kind).empty());
    const TerrainInstance& tree = t->instances(kind)[0];
    const Vec3 at = ground->transform().position() + tree.position;
    // The camera 8 behind the tree at its foot, the dragon 6 beyond it.
    camera->transform().setPosition(at + Vec3(0, 1.5f, -8));
    const Vec3 beyond = at + Vec3(0, 1, 6);
    dragon->transform().setPosition(beyond);
    camera->keepInView(0, dragon, beyond, 1.3f);
    frames(kSettle);
    // Terrain trees are not objects, so their key is the terrain plus a number. Each kind has a
    // block of kMaxScattered + 1 numbers, and the tree at index 0 takes the first of its block.
    const auto key = OccluderFade::Key{
        t, static_cast<std::uint32_t>(kind) * (Terrain::kMaxScattered + 1u)};
    EXPECT_FLOAT_EQ(renderer->occluders().fade(key), OccluderFade::kMostLeftOut);
    // Looking past it instead, it stays solid.
    camera->transform().setPosition(at + Vec3(30, 1.5f, -8));
    // The dragon moves along with the camera, so the line between them runs 30 units to the side
    // of the tree.
    camera->keepInView(0, dragon, at + Vec3(30, 1, 6), 1.3f);
    dragon->transform().setPosition(at + Vec3(30, 1, 6));
    frames(kSettle);
    EXPECT_EQ(renderer->occluders().fade(key), 0);
}

TEST_F(OccluderRenderFixture, ABodyFadedByTheGameShowsThatShareOfItsPixelsAndNoneWhenGone) {
    // A red block beside the dragon, out of its view, so that only the game's fade counts.
    GameObject* block = world.CreateGameObject("Block");
    block->transform().setPosition({-3, 0, 10});
    auto* r = block->AddComponent<MeshRenderer>();
    r->size = Vec3(2.5f, 2.5f, 2.5f);
    r->color = Color(0.95f, 0.1f, 0.1f, 1);
    // The fade leaves whole pixels out and keeps the others at full colour, so counting red pixels
    // measures how much of the block is still drawn.
    auto red = [](const Image& img) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = img.pixel(x, y);
                n += p[0] > 2 * p[2] && p[0] > 2 * p[1] && p[0] > 60;
            }
        return n;
    };
    const int solid = red(frames(3));
    // The block should cover roughly 30 by 30 pixels. A count this large also makes the shares
    // below meaningful and rules out dividing by 0.
    ASSERT_GT(solid, 200);
    EXPECT_EQ(fadeOf(block), 0) << "it stands in nobody's view";
    struct Case {
        float fade;
        // The bounds lie round 1 - fade: 0.25 should leave about 0.75 of the pixels, 0.5 about
        // half and 0.9 about a tenth. A fade of 1 must leave none.
        float lowShare, highShare;
    } const cases[] = {{0.25f, 0.65f, 0.85f}, {0.5f, 0.4f, 0.6f}, {0.9f, 0.03f, 0.2f}, {1, 0, 0}};
    for (const Case& c : cases) {
        r->fade = c.fade;
        // Two frames are enough, since a fade set by the game applies directly and does not build
        // up over time.
        const float share = static_cast<float>(red(frames(2))) / static_cast<float>(solid);
        EXPECT_GE(share, c.lowShare) << "fade " << c.fade;
        EXPECT_LE(share, c.highShare) << "fade " << c.fade;
    }
    r->fade = 0;
    // Nothing has moved, so the count must match the first one exactly.
    EXPECT_EQ(red(frames(2)), solid) << "solid again";
}

}  // namespace
}  // namespace ew
