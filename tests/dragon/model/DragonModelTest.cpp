/*
 * Checks a dragon model on its way from JSON to skinned meshes. Parse or Load yields a
 * DragonModel, whose bones and points are checked as a rig; BuildMesh then turns one variant's
 * colours plus the grown and far switches into a mesh, and DragonModelLibrary puts such meshes
 * into SkinnedMeshLibrary under made-up names. Several tests read the real dragon.json, so an edit
 * to that file can fail them, while the rest write small JSON texts of their own. Refused input
 * has to arrive as a ContentError.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dragon/model/DragonModel.h"
#include "platform/core/ContentError.h"
#include "platform/render/SkinnedMeshLibrary.h"

namespace ew::test {
namespace {

// The first path is the one opened; the second is the name that errors report, so it stays the
// same wherever the source tree lies.
DragonModel ContentModel() {
    return DragonModel::Load(
        std::filesystem::path(EW_SOURCE_CONTENT_DIR) / "models" / "dragon.json",
        "content/models/dragon.json");
}

// Matches part anywhere in the name, case-sensitively, so "Neck" counts Neck1 to Neck5 alike. A
// new bone with "Neck" in its name would raise the count too.
int CountNamed(const std::vector<DragonModel::Bone>& bones, std::string_view part) {
    return static_cast<int>(std::count_if(
        bones.begin(), bones.end(),
        [&](const DragonModel::Bone& b) { return b.name.find(part) != std::string::npos; }));
}

TEST(DragonModel, RigHasHipsFiveNeckBonesAndParentsBeforeChildren) {
    const DragonModel m = ContentModel();
    const std::vector<DragonModel::Bone> bones = m.bones();
    ASSERT_LE(bones.size(), static_cast<std::size_t>(Mesh::kMaxBones));
    // The controller swaps exactly five "Neck" bones for its own joints.
    EXPECT_EQ(CountNamed(bones, "Neck"), 5);
    EXPECT_GE(m.boneIndex("Hips"), 0);
    std::set<std::string> names;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        // insert().second is false when the name is already in the set, which is how a duplicate
        // shows up.
        EXPECT_TRUE(names.insert(bones[i].name).second)
            << "bone names are paths: " << bones[i].name << " twice";
        // A parent's index below its child's lets one forward pass place the whole rig, since the
        // parent is done first. The root passes as well: -1 < 0.
        EXPECT_LT(bones[i].parent, static_cast<int>(i)) << bones[i].name;
    }
    EXPECT_EQ(bones.front().parent, -1);
    EXPECT_EQ(m.bonePath(m.boneIndex("Jaw")),
              "Root/Hips/Spine/Chest/Neck1/Neck2/Neck3/Neck4/Neck5/Head/Jaw");
    for (const char* b : {"Head", "Jaw", "Tail5", "HandR", "FootL", "WingL3", "WingR3"}) {
        EXPECT_GE(m.boneIndex(b), 0) << b;
    }
}

TEST(DragonModel, PointsHangOnBonesOfTheRig) {
    const DragonModel m = ContentModel();
    std::set<std::string> names;
    for (const DragonModel::Point& p : m.points()) {
        names.insert(p.name);
        EXPECT_GE(m.boneIndex(p.bone), 0) << p.name << " on " << p.bone;
    }
    // Comparing whole sets fails on a missing point and on an extra one.
    EXPECT_EQ(names, (std::set<std::string>{"Mouth", "Breath", "Claw"}));
}

TEST(DragonModel, EveryBodyIsAValidSkinnedMesh) {
    const DragonModel m = ContentModel();
    const int boneCount = static_cast<int>(m.bones().size());
    for (const auto& [variant, colors] : m.variants) {
        for (int kind = 0; kind < 4; ++kind) {
            // The two low bits of kind pick the body: 0 is small and near, 1 grown and near, 2
            // small and far, 3 grown and far.
            const bool grown = kind & 1, far = kind & 2;
            SCOPED_TRACE(variant + (grown ? " grown" : " small") + (far ? " far" : ""));
            const Mesh mesh = m.BuildMesh(colors, grown, far);
            ASSERT_TRUE(mesh.skinned());
            ASSERT_GT(mesh.triangleCount(), far ? 200 : 800);
            const std::size_t n = mesh.positions.size();
            ASSERT_EQ(mesh.boneIndices.size(), n);
            ASSERT_EQ(mesh.boneWeights.size(), n);
            ASSERT_EQ(mesh.colors.size(), n);
            // Each index must name an existing vertex, or drawing would read past the vertex
            // arrays.
            for (std::uint32_t i : mesh.indices) ASSERT_LT(i, n);
            std::set<int> used;
            for (std::size_t v = 0; v < n; ++v) {
                const Vec4& w = mesh.boneWeights[v];
                ASSERT_TRUE(w.x >= 0 && w.y >= 0 && w.z >= 0 && w.w >= 0) << "vertex " << v;
                // Weights blend the bone matrices, so a sum other than 1 would pull the vertex
                // towards or away from the origin even at rest.
                ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-4f) << "vertex " << v;
                for (int k = 0; k < 4; ++k) {
                    ASSERT_LT(mesh.boneIndices[v][static_cast<std::size_t>(k)], boneCount)
                        << "vertex " << v;
                    // Slots with zero weight don't count as use, because the bone they name has no
                    // pull on the vertex.
                    if (w[k] > 0) used.insert(mesh.boneIndices[v][static_cast<std::size_t>(k)]);
                }
            }
            // Every bone but the rig's root moves some skin: a bone left out would not bend.
            for (int b = 1; b < boneCount; ++b)
                EXPECT_TRUE(used.count(b)) << m.bones()[static_cast<std::size_t>(b)].name;
        }
    }
}

TEST(DragonModel, FarSkinIsTheSameBodyInFewerTriangles) {
    const DragonModel m = ContentModel();
    for (bool grown : {false, true}) {
        const Mesh near = m.BuildMesh(m.variants.at("ember"), grown, false);
        const Mesh far = m.BuildMesh(m.variants.at("ember"), grown, true);
        // The far skin needs less than half the triangles: against 1000 near ones, 499 pass and
        // 500 fail.
        EXPECT_LT(far.triangleCount() * 2, near.triangleCount());
        // Seen from afar it must keep its outline: the same extent within a few centimetres.
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(far.boundsMin()[a], near.boundsMin()[a], 0.25f) << "axis " << a;
            EXPECT_NEAR(far.boundsMax()[a], near.boundsMax()[a], 0.25f) << "axis " << a;
        }
    }
}

TEST(DragonModel, GrownBodyIsBulkierAndStandsOnTheSameFeet) {
    const DragonModel m = ContentModel();
    const DragonColors& ember = m.variants.at("ember");
    Mesh small = m.BuildMesh(ember, false);
    Mesh grown = m.BuildMesh(ember, true);
    EXPECT_GT(grown.boundsMax().y, small.boundsMax().y);
    EXPECT_GT(grown.boundsMax().x - grown.boundsMin().x, small.boundsMax().x - small.boundsMin().x);
    EXPECT_NEAR(small.boundsMin().y, 0.0f, 0.1f) << "the small body stands on y = 0";
}

TEST(DragonModel, ColoursComeFromTheVariant) {
    // Apart from the variants no field is given, so the shape comes from the model's defaults.
    const DragonModel m = DragonModel::Parse(R"({"variants": {
        "a": {"body": "#102030", "belly": "#405060"},
        "b": {"body": "#A0B0C0"}}})",
                                             "models/test.json");
    // The name is taken from the path, without folder and extension: "models/test.json" gives
    // "test".
    EXPECT_EQ(m.name, "test");
    // Looks for an exact match, so at least one vertex must carry the colour unblended.
    auto has = [](const Mesh& mesh, Color32 c) {
        return std::find(mesh.colors.begin(), mesh.colors.end(), c) != mesh.colors.end();
    };
    const Mesh a = m.BuildMesh(m.variants.at("a"), false);
    const Mesh b = m.BuildMesh(m.variants.at("b"), false);
    EXPECT_TRUE(has(a, Color32(0x10, 0x20, 0x30)));
    EXPECT_TRUE(has(a, Color32(0x40, 0x50, 0x60)));
    EXPECT_FALSE(has(a, Color32(0xA0, 0xB0, 0xC0)));
    EXPECT_TRUE(has(b, Color32(0xA0, 0xB0, 0xC0)));
    // Same rig, same shape: only the colours differ.
    EXPECT_EQ(a.positions.size(), b.positions.size());
}

TEST(DragonModel, ProportionsShapeTheRig) {
    const DragonModel m = DragonModel::Parse(
        R"({"hipsHeight": 2.5, "tailLength": 10, "variants": {"x": {}}})", "models/tall.json");
    const auto bones = m.bones();
    EXPECT_FLOAT_EQ(bones[static_cast<std::size_t>(m.boneIndex("Hips"))].position.y, 2.5f);
    // The tail runs towards negative z, and the position counts the whole chain: one of five even
    // steps in a length of 10 would reach just -2.
    EXPECT_LT(bones[static_cast<std::size_t>(m.boneIndex("Tail5"))].position.z, -8.0f);
}

TEST(DragonModel, BadModelFilesAreRefusedNamingFileAndPlace) {
    // pointer is the JSON path of the offending value, empty when the document as a whole is
    // refused; says is a piece of the expected message.
    struct Case {
        const char* text;
        const char* pointer;
        const char* says;
    };
    // The misspelt keys are the input under test; correcting them would leave nothing unknown to
    // refuse. A missing variants object and an empty one must give the same error.
    const Case cases[] = {
        {R"({"hipsHeigth": 1, "variants": {"e": {}}})", "/hipsHeigth",
         "unknown field \"hipsHeigth\""},
        {R"({"wingSpan": 0, "variants": {"e": {}}})", "/wingSpan", "expected a number from"},
        {R"({"wingSpan": "wide", "variants": {"e": {}}})", "/wingSpan", "expected a number"},
        {R"({"bodyLength": 2})", "/variants", "colour variants"},
        {R"({"variants": {}})", "/variants", "colour variants"},
        {R"({"variants": {"e": {"body": "red"}}})", "/variants/e/body", "expected a colour"},
        {R"({"variants": {"e": {"bodi": "#FF0000"}}})", "/variants/e/bodi", "unknown colour"},
        {R"({"variants": {"e": 3}})", "/variants/e", "expected an object of colours"},
        {R"([1, 2])", "", "a dragon model is an object"},
        {R"({"variants": )", "", "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            DragonModel::Parse(c.text, "content/models/bad.json");
            // Reached when Parse returns without throwing. The failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file(), "content/models/bad.json");
            EXPECT_EQ(e.pointer(), c.pointer);
            EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
        }
    }
}

TEST(DragonModel, MissingFileIsAContentErrorNamingIt) {
    try {
        DragonModel::Load("/nonexistent/models/gone.json", "content/models/gone.json");
        ADD_FAILURE() << "accepted";
    } catch (const ContentError& e) {
        // The error carries the second argument of Load, not the path that could not be opened.
        EXPECT_EQ(e.file(), "content/models/gone.json");
    }
}

TEST(DragonModelLibrary, AddsAMeshPerVariantBodyAndDetail) {
    DragonModel m =
        DragonModel::Parse(R"({"variants": {"red": {}, "blue": {}}})", "models/libtest.json");
    // Add takes the model over, so m must not be used below; lookups go by the name "libtest" from
    // its path.
    DragonModelLibrary::Add(std::move(m));
    ASSERT_NE(DragonModelLibrary::Find("libtest"), nullptr);
    for (const char* v : {"red", "blue"}) {
        for (int kind = 0; kind < 4; ++kind) {
            const std::string name = DragonModelLibrary::MeshName("libtest", v, kind & 1, kind & 2);
            auto mesh = SkinnedMeshLibrary::Find(name);
            ASSERT_NE(mesh, nullptr) << name;
            EXPECT_TRUE(mesh->skinned());
            // The mesh library is shared by the whole process, so the test takes out what Add put
            // in.
            SkinnedMeshLibrary::Remove(name);
        }
    }
    // An unknown name gives null rather than an exception.
    EXPECT_EQ(DragonModelLibrary::Find("nothing"), nullptr);
}

}  // namespace
}  // namespace ew::test
