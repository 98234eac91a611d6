/*
 * Checks skinned tubes twice: first as data built on the CPU, then as pixels drawn through an
 * offscreen window. The CPU tests read bone shares, winding, clamping and appended weights
 * straight from the mesh. The drawing tests share a fixture that registers one tube under a name
 * and binds it to two bones; a test then moves bones or spoils the renderer, calls frame() and
 * looks at projected world points in the image. The mesh library, quality settings and log sink
 * outlive a single test, so changes made there are undone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/SkinnedMeshRenderer.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshBuilder.h"
#include "platform/render/SkinnedMeshLibrary.h"
#include "platform/render/Window.h"

namespace ew {
namespace {

// --- the tube's weights, on the CPU ---

/// How much each bone holds vertex `v` (summed over its four slots).
std::vector<float> boneShares(const Mesh& mesh, std::size_t v, int bones) {
    // Several slots may name the same bone, so weights are added up rather than assigned. The mesh
    // must carry bone data for `v`.
    std::vector<float> share(static_cast<std::size_t>(bones), 0.0f);
    const Vec4& w = mesh.boneWeights[v];
    const float ws[4] = {w.x, w.y, w.z, w.w};
    for (int s = 0; s < 4; ++s) {
        const int b = mesh.boneIndices[v][static_cast<std::size_t>(s)];
        EXPECT_LT(b, bones) << "vertex " << v;
        // The expectation above does not stop the function, so this guard keeps a bad index from
        // writing past the end of `share`.
        if (b < bones) share[static_cast<std::size_t>(b)] += ws[s];
    }
    return share;
}

TEST(SkinnedTube, RingsBlendBetweenTheBonesEitherSideOfThem) {
    TubeSettings ts;
    ts.bones = 3;
    ts.boneLength = 2;
    ts.ringsPerBone = 4;  // a ring every 0.5
    const Mesh mesh = SkinnedMeshBuilder::Tube(ts);
    struct Case {
        float z;
        std::vector<float> shares;
    };
    // The expected weights run linearly from one bone's middle to the next. With 2-unit bones the
    // middles lie at z 1, 3 and 5, so z 4.5 is (4.5 - 3) / 2 = 0.75 of the way to the last bone,
    // which leaves 0.25 for the second.
    const Case cases[] = {
        {0.0f, {1, 0, 0}},                             // the base: the first bone alone
        {1.0f, {1, 0, 0}},                             // the first bone's middle
        {2.0f, {0.5f, 0.5f, 0}},                       // the first joint: half and half
        {3.0f, {0, 1, 0}},                             // the second bone's middle
        {4.5f, {0, 0.25f, 0.75f}}, {6.0f, {0, 0, 1}},  // the tip: the last bone alone
    };
    for (const Case& c : cases) {
        int seen = 0;
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            if (std::abs(mesh.positions[v].z - c.z) > 1e-4f) continue;
            ++seen;
            const std::vector<float> share = boneShares(mesh, v, ts.bones);
            for (std::size_t b = 0; b < share.size(); ++b) {
                EXPECT_NEAR(share[b], c.shares[b], 1e-4f) << "z " << c.z << " bone " << b;
            }
        }
        // At least, not exactly: the tube has two vertices beyond its rings, and they can share
        // the z of an end ring. The check also keeps a case from passing with no vertex looked at.
        EXPECT_GE(seen, ts.sides) << "no ring at z " << c.z;
    }
}

TEST(SkinnedTube, EveryVertexIsFullyWeightedAndEveryFaceLooksOutward) {
    struct Case {
        int bones, sides, ringsPerBone;
        float radius, tipRadius;
    };
    const Case cases[] = {{1, 3, 1, 0.5f, 0.5f}, {2, 8, 4, 0.5f, 0.1f}, {5, 12, 3, 0.3f, 0.6f}};
    for (const Case& c : cases) {
        TubeSettings ts;
        ts.bones = c.bones;
        ts.sides = c.sides;
        ts.ringsPerBone = c.ringsPerBone;
        ts.radius = c.radius;
        ts.tipRadius = c.tipRadius;
        ts.boneLength = 1.5f;
        const Mesh mesh = SkinnedMeshBuilder::Tube(ts);
        const int rings = c.bones * c.ringsPerBone;
        SCOPED_TRACE(std::to_string(c.bones) + " bones, " + std::to_string(c.sides) + " sides");
        // One ring more than there are bands, plus two vertices for the ends. The second case has
        // 2 * 4 = 8 bands: 9 * 8 + 2 = 74 vertices and 8 * 8 * 2 + 8 * 2 = 144 triangles.
        ASSERT_EQ(mesh.vertexCount(), (rings + 1) * c.sides + 2);
        EXPECT_EQ(mesh.triangleCount(), rings * c.sides * 2 + c.sides * 2);
        ASSERT_EQ(mesh.boneIndices.size(), mesh.positions.size());
        ASSERT_EQ(mesh.boneWeights.size(), mesh.positions.size());
        ASSERT_EQ(mesh.colors.size(), mesh.positions.size());
        for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
            float total = 0;
            for (float s : boneShares(mesh, v, c.bones)) {
                // The sum alone would not do: shares of -0.5 and 1.5 also add up to 1.
                EXPECT_GE(s, 0.0f);
                total += s;
            }
            EXPECT_NEAR(total, 1.0f, 1e-5f) << "vertex " << v;
        }
        // The tube is convex, so a front face (clockwise seen from outside) turns
        // its winding normal away from the middle of the tube.
        const Vec3 middle(0, 0, 1.5f * static_cast<float>(c.bones) * 0.5f);
        for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]],
                       d = mesh.positions[mesh.indices[t + 2]];
            const Vec3 centroid = (a + b + d) / 3.0f;
            EXPECT_GT(Vec3::Dot(Vec3::Cross(b - a, d - a), centroid - middle), 0.0f)
                << "triangle " << t / 3 << " faces inward";
        }
    }
}

TEST(SkinnedTube, OutOfRangeSettingsAreClamped) {
    TubeSettings ts;
    ts.bones = 0;
    ts.sides = 1;
    ts.ringsPerBone = 0;
    const Mesh one = SkinnedMeshBuilder::Tube(ts);
    // The clamped minimum is one bone, three sides and one ring per bone: two rings of three
    // vertices plus the two end vertices, 8 in all.
    EXPECT_EQ(one.vertexCount(), 2 * 3 + 2);
    for (const auto& b : one.boneIndices) EXPECT_EQ(b[0], 0);
    ts.bones = 500;
    const Mesh many = SkinnedMeshBuilder::Tube(ts);
    int highest = 0;
    // Reads the second slot only, so it relies on the tube storing the later bone of a blended
    // pair there.
    for (const auto& b : many.boneIndices) highest = std::max<int>(highest, b[1]);
    EXPECT_EQ(highest, Mesh::kMaxBones - 1) << "bone indices past what the GPU skins";
}

TEST(SkinnedTube, AppendingKeepsBoneDataAndGivesPlainVerticesTheFirstBone) {
    Mesh mesh = MeshBuilder::Box(Vec3::one());
    const int boxVertices = mesh.vertexCount();
    TubeSettings ts;
    ts.bones = 2;
    const Mesh tube = SkinnedMeshBuilder::Tube(ts);
    // The box has no bone data of its own, so appending has to fill in its vertices before adding
    // the tube's; otherwise the weights would line up with the wrong positions.
    mesh.append(tube, Mat4::Translate(Vec3(0, 3, 0)));
    ASSERT_EQ(mesh.boneWeights.size(), mesh.positions.size());
    ASSERT_EQ(mesh.boneIndices.size(), mesh.positions.size());
    EXPECT_EQ(mesh.boneWeights[0].x, 1.0f);
    EXPECT_EQ(mesh.boneIndices[0][0], 0);
    const std::size_t tip = static_cast<std::size_t>(boxVertices + tube.vertexCount() - 1);
    EXPECT_EQ(mesh.boneIndices[tip], tube.boneIndices.back());
    EXPECT_EQ(mesh.boneWeights[tip].x, tube.boneWeights.back().x);
    // And a plain mesh appended to a skinned one is padded to the first bone.
    Mesh skinned = tube;
    skinned.append(MeshBuilder::Box(Vec3::one()), Mat4::identity());
    EXPECT_EQ(skinned.boneWeights.size(), skinned.positions.size());
    EXPECT_EQ(skinned.boneWeights.back().x, 1.0f);
}

TEST(SkinnedTube, BoneChainStandsAlongTheParentsForwardAxis) {
    World world;
    GameObject* root = world.CreateGameObject("Tail");
    root->transform().setPosition(Vec3(1, 2, 3));
    root->transform().setRotation(Quat::Euler(0, 90, 0));  // +z turns to +x
    const std::vector<Transform*> chain =
        SkinnedMeshBuilder::BoneChain(root->transform(), 3, 2, "Tail");
    ASSERT_EQ(chain.size(), 3u);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(chain[i]->gameObject().name, "Tail" + std::to_string(i));
        // Each bone is the child of the one before, so turning one carries the later ones along.
        EXPECT_EQ(chain[i]->parent(), i == 0 ? &root->transform() : chain[i - 1]);
        const Vec3 p = chain[i]->position();
        // Two units per bone along the root's forward axis, now +x: the bones start at x 1, 3 and
        // 5.
        EXPECT_NEAR(p.x, 1 + 2.0f * static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(p.y, 2, 1e-4f);
        EXPECT_NEAR(p.z, 3, 1e-4f);
    }
}

// --- drawing, on the GPU through SDL's offscreen driver ---

constexpr int kWidth = 160, kHeight = 120;
constexpr const char* kTail = "SkinnedTestTail";

/// A green tube of two 2-unit bones lying along +x across the middle of the
/// view, 10 units in front of the camera, over a dark blue background and above
/// a grey floor, lit straight from above.
struct SkinnedRender : ::testing::Test {
    World world;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    std::vector<Transform*> bones;

    void SetUp() override {
        // The settings are shared beyond this fixture, so each test starts from the defaults
        // whatever ran before it.
        QualitySettings::reset();
        WindowSettings ws;
        ws.width = kWidth;
        ws.height = kHeight;
        ws.offscreen = true;
        Window& window = world.service<Window>();
        // A failure here returns from SetUp; GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(window.open(ws))
            << "no GL ES 3.0 context through SDL's offscreen driver (EGL, Mesa)";
        renderer = &world.service<Renderer>();
        renderer->attach(&window);

        GameObject* cam = world.CreateGameObject("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClear::SolidColor;
        camera->backgroundColor = Color(0.05f, 0.05f, 0.3f, 1);
        GameObject* sun = world.CreateGameObject("Sun");
        sun->transform().setRotation(Quat::Euler(90, 0, 0));  // straight down
        sun->AddComponent<Light>();
        GameObject* floor = world.CreateGameObject("Floor");
        floor->transform().setPosition(Vec3(0, -1.5f, 10));
        auto* plane = floor->AddComponent<MeshRenderer>();
        plane->shape = MeshShape::Plane;
        plane->size = Vec3(30, 1, 30);
        plane->color = Color(0.8f, 0.8f, 0.8f, 1);

        TubeSettings ts;
        ts.bones = 2;
        ts.boneLength = 2;
        ts.radius = ts.tipRadius = 0.5f;
        ts.color = Color32(40, 230, 40);
        SkinnedMeshLibrary::Add(kTail, std::make_shared<Mesh>(SkinnedMeshBuilder::Tube(ts)));

        GameObject* tail = world.CreateGameObject("Tail");
        // The tube is 4 long, so it spans x -2 to 2 with the joint at x 0. The points tested at x
        // -1.5 and 1.5 lie beyond the bones' middles at -1 and 1, so each follows a single bone
        // with no blending.
        tail->transform().setPosition(Vec3(-2, 0, 10));
        tail->transform().setRotation(Quat::Euler(0, 90, 0));  // the tube's +z along +x
        bones = SkinnedMeshBuilder::BoneChain(tail->transform(), 2, 2, "TailBone");
        skin = tail->AddComponent<SkinnedMeshRenderer>();
        // Must come after BoneChain has placed the bones and before a test turns them, as later
        // poses are measured against the one held now.
        skin->setBones(bones);  // binds the straight pose
        skin->mesh = kTail;
    }

    void TearDown() override {
        SkinnedMeshLibrary::Remove(kTail);
        QualitySettings::reset();
    }

    // Runs one whole frame and returns what it drew. The pixels are read before present(), because
    // a buffer swap may leave the back buffer's contents undefined.
    Image frame() {
        world.Tick(1.0f / 60);
        Image img = renderer->readPixels();
        renderer->present();
        return img;
    }

    /// The pixel `dx`, `dy` from where a world point is seen (image rows run from the top).
    const std::uint8_t* seen(const Image& img, const Vec3& world, int dx = 0, int dy = 0) const {
        // The parameter hides the fixture's `world`. Screen y grows upwards while image rows grow
        // downwards, so y is flipped: screen y 0 becomes row 119. A positive `dy` is added after
        // the flip and looks further down.
        const Vec3 s = camera->WorldToScreenPoint(world);
        const int x = static_cast<int>(s.x) + dx, y = kHeight - 1 - static_cast<int>(s.y) + dy;
        // A point off the screen is reported, then clamped to an edge pixel so that the read stays
        // inside the image.
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight);
        return img.pixel(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
    }
    /// True when the green tube covers the 3×3 pixels around where `world` is seen.
    bool tubeAt(const Image& img, const Vec3& world) const {
        // One failing pixel gives false, so false means that the tube does not cover the whole
        // patch, not that no part of it is there. The ratios reject the grey floor, whose channels
        // are about equal, and the background, where blue outweighs green.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const std::uint8_t* p = seen(img, world, dx, dy);
                // Green, lit from above or only by the ambient light underneath.
                if (!(p[1] > 50 && p[1] > p[0] * 2 && p[1] > p[2] * 2)) return false;
            }
        return true;
    }
};

TEST_F(SkinnedRender, TurningTheSecondBoneMovesItsHalfOfTheTubeOnTheGpu) {
    // Both points lie 1.5 from the joint at (0, 0, 10), so the same stretch of the second half is
    // expected first at one and then at the other.
    const Vec3 alongX(1.5f, 0, 10), above(0, 1.5f, 10);
    const Image straight = frame();
    EXPECT_TRUE(tubeAt(straight, Vec3(-1.5f, 0, 10))) << "the first bone's half is not drawn";
    EXPECT_TRUE(tubeAt(straight, alongX)) << "the straight tube does not reach along +x";
    EXPECT_FALSE(tubeAt(straight, above));

    bones[1]->setLocalRotation(Quat::Euler(-90, 0, 0));  // raise the second bone's end
    const Image bent = frame();
    EXPECT_TRUE(tubeAt(bent, Vec3(-1.5f, 0, 10))) << "the first bone's half moved too";
    EXPECT_FALSE(tubeAt(bent, alongX)) << "the second half still lies along +x";
    EXPECT_TRUE(tubeAt(bent, above)) << "the second half did not rise";
}

TEST_F(SkinnedRender, CastsAShadowThatFollowsTheBones) {
    // With shadows off both brightness readings would match, and the failure would wrongly point
    // at the skin.
    ASSERT_TRUE(QualitySettings::current().shadows);
    // The floor straight below the second bone's half: in its shadow while the
    // tube lies flat, lit once that half is raised.
    const Vec3 below(1.5f, -1.5f, 10);
    const Image straight = frame();
    // The floor is grey, so one channel is enough to stand for its brightness.
    const int shaded = seen(straight, below)[0];
    bones[1]->setLocalRotation(Quat::Euler(-90, 0, 0));
    const Image bent = frame();
    const int lit = seen(bent, below)[0];
    EXPECT_GT(lit, shaded + 30) << "no shadow of the skinned tube, or it did not move";
}

TEST_F(SkinnedRender, DrawnWhereverItsBonesCarryIt) {
    // The renderer's own object far behind the camera, its bones moved back into view: the
    // skin is where its bones are, so it must still be drawn there.
    skin->transform().setPosition(Vec3(-2, 0, -300));
    // The order matters: the bones are children of the object, so moving it carries them along,
    // and only then is the first bone set back in world space, bringing the second with it. The
    // other way round both would end up behind the camera.
    bones[0]->setPosition(Vec3(-2, 0, 10));
    const Image img = frame();
    EXPECT_TRUE(tubeAt(img, Vec3(-1.5f, 0, 10))) << "the skin was left out by its object's place";
    EXPECT_TRUE(tubeAt(img, Vec3(1.5f, 0, 10)));
}

TEST_F(SkinnedRender, LeftOutOnlyOfThePassesItCannotShowIn) {
    struct Case {
        const char* what;
        Vec3 at;
        int calls;  // more than with the skin switched off
    };
    const Case cases[] = {
        {"in view: the shadow map and the scene", Vec3(-2, 0, 10), 2},
        {"beside the view, under the shadow map: its shadow only", Vec3(40, 0, 10), 1},
        {"behind the camera, past the shadow map: nothing", Vec3(-2, 0, -200), 0},
    };
    // Other objects cost draw calls too, so a frame without the skin is counted first. The camera
    // and those objects stay put, which keeps the number valid for each case.
    skin->setEnabled(false);
    frame();
    const int without = renderer->lastFrame().drawCalls;
    skin->setEnabled(true);
    for (const Case& c : cases) {
        skin->transform().setPosition(c.at);
        frame();
        EXPECT_EQ(renderer->lastFrame().drawCalls - without, c.calls) << c.what;
    }
}

/// A way to leave a skinned renderer undrawable, and the warning it should log.
struct Undrawable {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing and work on
    // the fixture they are handed once SetUp has built the scene.
    void (*spoil)(SkinnedRender&);
    const char* warning;  // nullptr: none
};

const Undrawable kUndrawable[] = {
    {"Disabled", [](SkinnedRender& f) { f.skin->setEnabled(false); }, nullptr},
    {"UnknownMesh", [](SkinnedRender& f) { f.skin->mesh = "NoSuchTail"; }, "NoSuchTail"},
    {"MeshWithoutWeights",
     [](SkinnedRender&) {
         // Uses the name the skin already refers to, so the renderer finds a mesh that exists but
         // cannot be skinned.
         SkinnedMeshLibrary::Add(kTail, std::make_shared<Mesh>(MeshBuilder::Box(Vec3::one())));
     },
     "no bone weights"},
    {"TooManyBones",
     [](SkinnedRender& f) {
         // One bone repeated will do, as only the count matters. The expected text "65 bones"
         // assumes that kMaxBones is 64, so a new limit needs a new text.
         std::vector<Transform*> many(static_cast<std::size_t>(Mesh::kMaxBones + 1), f.bones[0]);
         f.skin->setBones(many);
     },
     "65 bones"},
};

// SkinnedRender already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
struct SkinnedRenderSkips : SkinnedRender, ::testing::WithParamInterface<Undrawable> {};

TEST_P(SkinnedRenderSkips, WithAtMostOneWarningNamingTheObject) {
    const Undrawable& c = GetParam();
    c.spoil(*this);
    std::vector<std::string> warnings;
    log::setSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    // Drawn twice so that a warning repeated every frame would be counted twice.
    frame();
    const Image img = frame();
    // Taken off before the checks, because the early return or a failing ASSERT below would
    // otherwise leave a sink that refers to a dead vector.
    log::setSink({});
    EXPECT_FALSE(tubeAt(img, Vec3(1.5f, 0, 10)));
    EXPECT_FALSE(tubeAt(img, Vec3(-1.5f, 0, 10)));
    if (!c.warning) {
        EXPECT_TRUE(warnings.empty());
        return;
    }
    ASSERT_EQ(warnings.size(), 1u) << "one warning over two frames";
    EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("'Tail'"), std::string::npos) << "names the object";
}

INSTANTIATE_TEST_SUITE_P(Skinned, SkinnedRenderSkips, ::testing::ValuesIn(kUndrawable),
                         [](const ::testing::TestParamInfo<Undrawable>& p) {
                             // GoogleTest wants letters, digits and underscores here, and names
                             // unique within the suite, so the table's names must keep to that.
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace ew
