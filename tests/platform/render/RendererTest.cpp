/*
 * Draws small scenes into an offscreen window and judges them by the pixels read back and by the
 * renderer's draw call and triangle counts. The fixture opens the window, attaches the renderer to
 * it and sets up a camera, a sun and a red box; a test then changes the scene or the quality level
 * and draws again. A tick draws the frame, the pixels are read, and only then is it presented.
 * Quality levels are shared by the whole process, so they are reset around the tests.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Terrain.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Window.h"
#include "LakeGround.h"

namespace ew {
namespace {

constexpr int kWidth = 160, kHeight = 120;

struct Pixel {
    int r, g, b;
};

// Drops alpha and widens the bytes to int, so that failure messages print numbers rather than
// characters.
Pixel at(const Image& img, int x, int y) {
    const std::uint8_t* p = img.pixel(x, y);
    return {p[0], p[1], p[2]};
}

/// Pixels that differ in any channel between two pictures of the same size.
int differing(const Image& a, const Image& b) {
    int n = 0;
    // Four bytes make a pixel and alpha is not compared. The double bound keeps both reads in
    // range if the sizes differ; then just the common leading part is compared.
    for (std::size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
             a.rgba[i + 2] != b.rgba[i + 2];
    return n;
}

/// A camera looking along +z at a red box, lit from behind the camera, drawn
/// through SDL's offscreen driver (no display needed).
struct RenderFixture : ::testing::Test {
    World world;
    Renderer* renderer = nullptr;

    void SetUp() override {
        // Must come before the window opens, so that the scene starts from the built-in levels
        // whatever ran earlier.
        QualitySettings::reset();
        WindowSettings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.offscreen = true;
        Window& window = world.service<Window>();
        // A fatal failure here makes GoogleTest skip the test body, which would otherwise use a
        // null renderer.
        ASSERT_TRUE(window.open(ws))
            << "no GL ES 3.0 context through SDL's offscreen driver (EGL, Mesa)";
        renderer = &world.service<Renderer>();
        renderer->attach(&window);

        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        GameObject* sun = world.CreateGameObject("Sun");
        sun->transform().setRotation(Quat::Euler(10, 0, 0));
        sun->AddComponent<Light>();
        GameObject* box = world.CreateGameObject("Box");
        box->transform().setPosition(Vec3(0, 0, 10));
        auto* r = box->AddComponent<MeshRenderer>();
        r->size = Vec3(3, 3, 3);
        r->color = Color(0.9f, 0.1f, 0.1f, 1);
    }

    void TearDown() override { QualitySettings::reset(); }

    /// One frame, read back before it is shown.
    Image frame() {
        // The tick both advances the world and draws it. The read has to come before present().
        world.Tick(1.0f / 60);
        Image img = renderer->readPixels();
        renderer->present();
        return img;
    }
};

TEST_F(RenderFixture, DrawsTheSkyAboveAndTheLitBoxInTheMiddle) {
    ASSERT_TRUE(renderer->drawing());
    const Image img = frame();
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);
    const Pixel top = at(img, kWidth / 2, 2), centre = at(img, kWidth / 2, kHeight / 2);
    // The sky turns from the warm horizon to blue overhead.
    EXPECT_GT(top.b, top.r) << top.r << " " << top.g << " " << top.b;
    EXPECT_GT(centre.r, 170);
    EXPECT_LT(centre.g, 90);
    EXPECT_LT(centre.b, 90);
    std::set<int> colours;
    // Every fourth pixel each way gives 40 by 30 samples. Each colour is packed into one int, so
    // the set counts distinct colours.
    for (int y = 0; y < kHeight; y += 4)
        for (int x = 0; x < kWidth; x += 4) {
            const Pixel p = at(img, x, y);
            colours.insert(p.r << 16 | p.g << 8 | p.b);
        }
    EXPECT_GT(colours.size(), 10u) << "a blank picture";
    // The sky and the box take at least one call each, and a box alone has twelve triangles.
    EXPECT_GT(renderer->lastFrame().drawCalls, 1);
    EXPECT_GE(renderer->lastFrame().triangles, 12);
}

TEST_F(RenderFixture, ThingsUpToTheDrawDistanceAreDrawnOverTheSky) {
    // The fixture's box stands on the same line of sight and would hide the distant one, so it is
    // switched off before the reference picture is taken.
    world.Find("Box")->SetActive(false);
    const Image sky = frame();
    const float drawDistance = QualitySettings::current().drawDistance;
    GameObject* far = world.CreateGameObject("Far");
    auto* r = far->AddComponent<MeshRenderer>();
    for (float fraction : {0.1f, 0.5f, 0.9f, 0.98f}) {
        const float d = drawDistance * fraction;
        far->transform().setPosition({0, 0, d});
        // Size grows with distance, so one pixel threshold serves all cases. At 0.98 the box's
        // front face lies at 0.98 * 0.95 = 0.931 of the draw distance.
        r->size = Vec3::one() * (d * 0.1f);  // as large on screen at every distance
        EXPECT_GT(differing(frame(), sky), 40) << "a box at " << d << " is not drawn";
    }
}

// Draws the same view twice, with the sun's shadows on and off, so that any differing pixel comes
// from the shadow alone. All sizes and heights scale with the distance, which keeps the picture
// alike from case to case.
TEST_F(RenderFixture, ShadowsFallWithinTheShadowDistanceAndChangeNothingBeyondIt) {
    world.Find("Box")->SetActive(false);
    Light* sun = world.Find("Sun")->GetComponent<Light>();
    sun->transform().setRotation(Quat::Euler(60, 0, 0));
    Transform& cam = world.Find("Main Camera")->transform();
    GameObject* stone = world.CreateGameObject("Stone");
    GameObject* slab = world.CreateGameObject("Slab");
    auto* stoneMesh = stone->AddComponent<MeshRenderer>();
    auto* slabMesh = slab->AddComponent<MeshRenderer>();
    stoneMesh->color = Color(0.8f, 0.8f, 0.8f, 1);
    const float shadowDistance = QualitySettings::current().shadowDistance;
    struct Case {
        float distance;  // from the camera's foot to the stone, in shadow distances
        bool shaded;
    };
    for (const Case c : {Case{0.2f, true}, Case{0.6f, true}, Case{2.5f, false}, Case{4, false}}) {
        // A slab floating over a flagstone, seen from above at the same angle whatever the
        // distance, and as large.
        const float d = c.distance * shadowDistance, s = d * 0.15f;
        stone->transform().setPosition({0, 0, d});
        stoneMesh->size = {s, 0.1f * s, s};
        // The sun is pitched 60 degrees, so a shadow moves about 0.58 units along +z for each unit
        // it falls. The slab's middle is 0.25 s above the stone's top, a shift of about 0.14 s;
        // placing it 0.1 s nearer the camera brings the shadow close to the stone's middle.
        slab->transform().setPosition({0, 0.3f * s, d - 0.1f * s});
        slabMesh->size = {0.5f * s, 0.05f * s, 0.5f * s};
        cam.setPosition({0, 0.4f * d, 0});
        cam.LookAt({0, 0, d});
        sun->shadows = true;
        const Image shadowed = frame();
        sun->shadows = false;
        const Image unshadowed = frame();
        if (c.shaded) {
            EXPECT_GT(differing(shadowed, unshadowed), 20) << "no shadow at " << d;
        } else {
            // Equality is exact: past the shadow distance, turning shadows on may not alter even
            // one pixel.
            EXPECT_EQ(differing(shadowed, unshadowed), 0) << "beyond the shadow map, at " << d;
        }
    }
}

TEST_F(RenderFixture, ScreenshotsArePngsWithTheUiOnTop) {
    Image green(2, 2);
    for (std::size_t i = 0; i < green.rgba.size(); i += 4) {
        green.rgba[i + 1] = 255;
        green.rgba[i + 3] = 255;
    }
    // Appends one textured rectangle to the renderer's UI list, with positions in window pixels
    // from the top left. The command stores just a pointer to the texture, so the image has to
    // outlive the drawing.
    auto quad = [&](float x, float y, float w, float h, const Image* texture) {
        UiDrawList& ui = renderer->uiDrawList();
        // Indices count from the start of the shared vertex list. The second quad's base is 4, so
        // its triangles are 4, 5, 6 and 4, 6, 7.
        const auto base = static_cast<std::uint32_t>(ui.vertices.size());
        const Color32 white(255, 255, 255, 255);
        ui.vertices.push_back({Vec2(x, y), Vec2(0, 0), white});
        ui.vertices.push_back({Vec2(x + w, y), Vec2(1, 0), white});
        ui.vertices.push_back({Vec2(x + w, y + h), Vec2(1, 1), white});
        ui.vertices.push_back({Vec2(x, y + h), Vec2(0, 1), white});
        UiDrawCommand cmd;
        cmd.texture = texture;
        cmd.firstIndex = static_cast<std::uint32_t>(ui.indices.size());
        cmd.indexCount = 6;
        ui.indices.insert(ui.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        ui.commands.push_back(cmd);
    };
    quad(0, 0, 20, 20, nullptr);                      // white, top left
    quad(kWidth - 20, kHeight - 20, 20, 20, &green);  // green, bottom right
    const std::string path =
        (std::filesystem::temp_directory_path() / "ew_render_test.png").string();
    // Removes a picture left by an earlier run, which could otherwise pass for the new one.
    std::remove(path.c_str());
    world.Tick(1.0f / 60);
    // The request goes in after the frame is drawn and before present(), and the file is expected
    // to be on disk once present() returns.
    renderer->requestScreenshot(path);
    renderer->present();

    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, matching Image's four
    // bytes per pixel; n receives the file's own channel count.
    unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(png, nullptr) << "no PNG at " << path;
    Image img(w, h);
    std::copy(png, png + w * h * 4, img.rgba.begin());
    stbi_image_free(png);
    std::remove(path.c_str());
    ASSERT_EQ(w, kWidth);
    // (5, 5) lies in the white quad and (155, 115) in the green one, which covers x 140 to 160 and
    // y 100 to 120. A flipped or mirrored picture would miss them.
    const Pixel white = at(img, 5, 5), g = at(img, kWidth - 5, kHeight - 5),
                centre = at(img, kWidth / 2, kHeight / 2);
    EXPECT_GT(white.r, 250);
    EXPECT_GT(white.g, 250);
    EXPECT_GT(white.b, 250);
    EXPECT_LT(g.r, 10);
    EXPECT_GT(g.g, 245);
    EXPECT_GT(centre.r, 170)
        << "rows were flipped: the box must stay in the middle, the sky on top";
    EXPECT_GT(at(img, kWidth / 2, 25).b, at(img, kWidth / 2, 25).r);
    // A pixel outside both quads: the scene itself must be saved opaque.
    EXPECT_EQ(img.pixel(40, 40)[3], 255);
}

// Fills the view with props of four shapes in seven colours. Four and seven share no factor, so
// each shape appears in every colour, and the call limit holds only if differently coloured
// objects share a call.
TEST_F(RenderFixture, AThousandObjectsTakeAFewInstancedCalls) {
    const MeshShape shapes[] = {MeshShape::Box, MeshShape::Sphere, MeshShape::Cone,
                                MeshShape::Rock};
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = world.CreateGameObject("Prop " + std::to_string(i));
        // Integer divisions lay out five layers of 40 by 5. Prop 999 gets x = 39 - 20 = 19, y = 24
        // % 5 = 4 and z = 30 + 4 * 4 = 46.
        o->transform().setPosition(Vec3(static_cast<float>(i % 40 - 20),
                                        static_cast<float>(i / 40 % 5),
                                        30.0f + static_cast<float>(i / 200) * 4));
        auto* r = o->AddComponent<MeshRenderer>();
        r->shape = shapes[i % 4];
        r->size = Vec3(0.5f, 0.5f, 0.5f);
        r->color = Color(static_cast<float>(i % 7) / 7.0f, 0.5f, 0.5f, 1);
    }
    frame();
    const RenderStats& stats = renderer->lastFrame();
    // Sky, five meshes, and the same five again for the shadow map.
    EXPECT_LE(stats.drawCalls, 11);
    EXPECT_GT(stats.triangles, 1000 * 8);
}

TEST_F(RenderFixture, QualityChangesTakeEffectOnTheNextFrame) {
    // The first frame uses the default level, which has shadows, and gives the count to compare
    // with. The level then changes without reopening the window or attaching again.
    frame();
    const int withShadows = renderer->lastFrame().drawCalls;
    QualitySettings::SetQualityLevel(0);  // no shadows, half resolution
    ASSERT_FALSE(QualitySettings::current().shadows);
    const Image img = frame();
    EXPECT_LT(renderer->lastFrame().drawCalls, withShadows) << "no shadow pass";
    EXPECT_EQ(img.width, kWidth) << "the scaled scene is stretched back over the window";
    EXPECT_GT(at(img, kWidth / 2, kHeight / 2).r, 170);
}

// Shows that the allowed terrain error is measured in pixels of the scaled scene, not of the
// window. Both levels leave shadows off, so the triangle count holds no shadow pass, and the
// fixture's box adds the same amount each time.
TEST_F(RenderFixture, TheGroundsDetailFollowsThePixelsTheSceneIsDrawnInto) {
    QualitySettings::load(nlohmann::json::parse(R"([
        {"name": "Full", "resolutionScale": 1, "shadows": false},
        {"name": "Half", "resolutionScale": 0.5, "shadows": false}
    ])"));
    Terrain* ground = test::makeLakeGround(world);
    // Kept aside because groundTriangles overwrites the terrain's setting on every call.
    const float error = ground->heightmapPixelError;
    GameObject* cam = world.FindWithTag("MainCamera");
    ASSERT_NE(cam, nullptr);
    cam->transform().SetPositionAndRotation(Vec3(0, 40, -200), Quat::Euler(12, 0, 0));
    const auto groundTriangles = [&](int level, float pixelError) {
        QualitySettings::SetQualityLevel(level);
        ground->heightmapPixelError = pixelError;
        frame();
        return renderer->lastFrame().triangles;
    };
    const auto full = groundTriangles(0, error), half = groundTriangles(1, error);
    EXPECT_LT(half, full) << "half the pixels, less detail";
    // Half the pixels allow what twice the error would in the window's.
    EXPECT_EQ(half, groundTriangles(0, error * 2));
}

TEST_F(RenderFixture, TextIsDrawnInOneCallFacingTheCamera) {
    frame();
    // Baseline without text. Two labels are added, one of them with two lines, and together they
    // may cost a single extra call.
    const int before = renderer->lastFrame().drawCalls;
    for (const char* text : {"12", "Wolf\nLevel 3"}) {
        GameObject* o = world.CreateGameObject(text);
        o->transform().setPosition(Vec3(0, 3, 9));
        auto* t = o->AddComponent<TextMesh>();
        t->text = text;
        t->color = Color(1, 1, 0, 1);
    }
    const Image img = frame();
    EXPECT_EQ(renderer->lastFrame().drawCalls, before + 1);
    int yellow = 0;
    // The labels sit at height 3, above the camera's axis, so the upper half of the picture is
    // enough to search.
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Pixel p = at(img, x, y);
            yellow += p.r > 200 && p.g > 200 && p.b < 80;
        }
    EXPECT_GT(yellow, 20);
}

TEST_F(RenderFixture, ParticlesAreBillboardsInOneCall) {
    frame();
    const int before = renderer->lastFrame().drawCalls;
    GameObject* o = world.CreateGameObject("Sparks");
    o->transform().setPosition(Vec3(-3, 0, 6));
    auto* ps = o->AddComponent<ParticleSystem>();
    // With no start speed and no steady emission, the picture depends on the 40 particles emitted
    // by hand.
    ps->startSpeed = Vec2(0, 0);
    ps->startSize = Vec2(1.5f, 1.5f);
    ps->startColor = Color(0.1f, 1, 0.1f, 1);
    ps->rateOverTime = 0;
    ps->Emit(40);
    const Image img = frame();
    EXPECT_EQ(renderer->lastFrame().drawCalls, before + 1);
    // Left of the box, at the height of the middle of the screen.
    int green = 0;
    for (int x = 0; x < kWidth / 2; ++x) {
        // One row is enough: the system is at the camera's height. It lies at -3 / 6 = -0.5 across
        // the view, while the red box reaches only to -1.5 / 8.5, about -0.18.
        const Pixel p = at(img, x, kHeight / 2);
        green += p.g > 200 && p.r < 120;
    }
    EXPECT_GT(green, 3);
}

TEST(Renderer, NearThingsHideFarOnesWithOrWithoutADepthBufferInTheWindow) {
    // A window opened at a scaled level has no depth buffer of its own; every level must still
    // hide what stands behind, including a full-scale one chosen later.
    struct Case {
        bool windowDepth;
        int level;  // drawn at: 0 half resolution, 2 full
    };
    // The last case is the one where the window has no depth buffer and the scene is drawn at full
    // scale.
    for (const Case c : {Case{true, 2}, Case{true, 0}, Case{false, 0}, Case{false, 2}}) {
        SCOPED_TRACE(::testing::Message() << "window depth " << c.windowDepth << ", level "
                                          << c.level);
        QualitySettings::reset();
        // Each case needs a world and window of its own, since the depth buffer is chosen when the
        // window is opened.
        World world;
        WindowSettings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.offscreen = true;
        ws.depthBuffer = c.windowDepth;
        Window& window = world.service<Window>();
        ASSERT_TRUE(window.open(ws));
        Renderer& renderer = world.service<Renderer>();
        renderer.attach(&window);
        QualitySettings::SetQualityLevel(c.level);
        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        world.CreateGameObject("Sun")->AddComponent<Light>();
        // The near box first, so that the far one is drawn over it unless depth decides.
        GameObject* near = world.CreateGameObject("Near");
        near->transform().setPosition(Vec3(0, 0, 10));
        auto* nearMesh = near->AddComponent<MeshRenderer>();
        nearMesh->size = Vec3(3, 3, 3);
        nearMesh->color = Color(0.9f, 0.1f, 0.1f, 1);
        GameObject* far = world.CreateGameObject("Far");
        far->transform().setPosition(Vec3(0, 0, 30));
        auto* farMesh = far->AddComponent<MeshRenderer>();
        farMesh->size = Vec3(30, 30, 1);
        farMesh->color = Color(0.1f, 0.9f, 0.1f, 1);
        world.Tick(1.0f / 60);
        const Image img = renderer.readPixels();
        renderer.present();
        ASSERT_EQ(img.width, kWidth);
        const Pixel centre = at(img, kWidth / 2, kHeight / 2);
        EXPECT_GT(centre.r, 150) << centre.r << " " << centre.g << " " << centre.b;
        EXPECT_LT(centre.g, 90);
        // A quarter of the width right of the middle. The near box ends at 1.5 / 8.5, about 0.18
        // across the view, and the wall at 15 / 29.5, about 0.51, so this pixel falls between the
        // two edges.
        const Pixel beside = at(img, kWidth / 2 + kWidth / 4, kHeight / 2);
        EXPECT_GT(beside.g, 150) << "the far wall around the near box";
        renderer.attach(nullptr);
    }
    // There is no fixture here to restore the shared levels.
    QualitySettings::reset();
}

// With no window attached, ticking and presenting must still work: nothing counts as drawn, the
// picture read back is empty, and the size reported is the one Screen gives.
TEST(Renderer, DrawsNothingWithoutAWindow) {
    World world;
    Renderer& r = world.service<Renderer>();
    GameObject* o = world.CreateGameObject("Box");
    o->AddComponent<MeshRenderer>();
    world.Tick(1.0f / 60);
    r.present();
    EXPECT_FALSE(r.drawing());
    EXPECT_EQ(r.framesDrawn(), 0);
    EXPECT_EQ(r.readPixels().width, 0);
    EXPECT_EQ(r.screenWidth(), Screen::width());
}

}  // namespace
}  // namespace ew
