/*
 * Builds small canvas scenes and checks the draw list that a frame makes of them: the order of the
 * quads, their positions in the window, clipping and the split into commands. A test sets up
 * objects through UiFixture, runs f.frame() and reads f.ui().drawList(), or calls buildMesh
 * directly when the geometry of one image is enough. Several tests mark boxes with colorOf, which
 * puts a number into the red channel, and read the drawing order back with quadOrder. The
 * components defined first act as game code that rewrites meshes or draws in the GUI pass.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "UiFixture.h"
#include "platform/core/Register.h"
#include "platform/ui/BaseMeshEffect.h"
#include "platform/ui/GUI.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/SpriteRegistry.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiAtlas.h"

namespace ew::test {

/// Paints every vertex one colour.
class PaintEffect : public ui::BaseMeshEffect {
    EW_COMPONENT(PaintEffect, ui::BaseMeshEffect)
  public:
    Color32 paint{255, 0, 0, 255};
    void ModifyMesh(ui::VertexBuilder& vb) override {
        // The effect itself has to respect being switched off, which the mesh effect test checks
        // by disabling it.
        if (!IsActive()) return;
        // Changes the vertices in place, so their number and the indices stay as they were.
        for (UiVertex& v : vb.vertices()) v.color = paint;
    }
};
EW_REGISTER_COMPONENT(PaintEffect)

/// Halves every vertex's alpha and rebuilds the geometry as a plain triangle
/// list, as an effect that needs whole triangles does.
class FadeEffect : public ui::BaseMeshEffect {
    EW_COMPONENT(FadeEffect, ui::BaseMeshEffect)
  public:
    void ModifyMesh(ui::VertexBuilder& vb) override {
        if (!IsActive()) return;
        std::vector<UiVertex> stream;
        vb.GetUIVertexStream(stream);
        // Integer division: an alpha of 255 becomes 127.
        for (UiVertex& v : stream) v.color.a = static_cast<std::uint8_t>(v.color.a / 2);
        // The stream is a copy with three vertices per triangle, so a quad's four become six.
        // Without clearing first, the old quad would be drawn along with the new triangles.
        vb.Clear();
        vb.AddUIVertexTriangleStream(stream);
    }
};
EW_REGISTER_COMPONENT(FadeEffect)

/// Draws a picture in the GUI pass.
class MarkerDrawer : public Component {
    EW_COMPONENT(MarkerDrawer, Component)
  public:
    // The test compares the draw command's texture with this member's address, so the picture must
    // be drawn as it is and not as a copy.
    ew::Image picture{4, 4};
    void OnGUI() override { ui::GUI::DrawTexture({398, 418, 4, 4}, picture); }
};
EW_REGISTER_COMPONENT(MarkerDrawer)

namespace {

using ::testing::ElementsAre;

// The object must have an Image, as the component is used unchecked. The returned colour is the
// one the vertices should carry.
Color32 colorOf(GameObject* o, std::uint8_t r) {
    o->GetComponent<ui::Image>()->color = Color32(r, 0, 0, 255).ToColor();
    return Color32(r, 0, 0, 255);
}

/// The red channel of the first vertex of each quad in the list, in order.
std::vector<int> quadOrder(const UiDrawList& list) {
    // Works for lists made purely of four-vertex quads; a triangle list from an effect would throw
    // the steps of four out of line. Adding 3 to the index, instead of subtracting from the size,
    // keeps an empty list from wrapping round.
    std::vector<int> out;
    for (std::size_t i = 0; i + 3 < list.vertices.size(); i += 4)
        out.push_back(list.vertices[i].color.r);
    return out;
}

TEST(UiDraw, ChildrenDrawOverTheirParentAndLaterSiblingsOverEarlierOnes) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* parent = f.makeBox("Parent", canvas, {0, 0}, {300, 300});
    GameObject* first = f.makeBox("First", parent, {-50, 0}, {100, 100});
    GameObject* inner = f.makeBox("Inner", first, {0, 0}, {20, 20});
    GameObject* second = f.makeBox("Second", parent, {50, 0}, {100, 100});
    colorOf(parent, 1);
    colorOf(first, 2);
    colorOf(inner, 3);
    colorOf(second, 4);
    f.frame();
    EXPECT_THAT(quadOrder(f.ui().drawList()), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(f.ui().drawList().commands.size(), 1u) << "one texture, one batch";

    // Moves Second before First. Inner keeps following First, because a child is drawn straight
    // after its parent and before the parent's next sibling.
    second->transform().SetSiblingIndex(0);
    f.frame();
    EXPECT_THAT(quadOrder(f.ui().drawList()), ElementsAre(1, 4, 2, 3));
}

TEST(UiDraw, InactiveObjectsDisabledGraphicsAndDisabledCanvasesAreNotDrawn) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* a = f.makeBox("A", canvas, {0, 0}, {10, 10});
    GameObject* b = f.makeBox("B", canvas, {0, 0}, {10, 10});
    GameObject* c = f.makeBox("C", b, {0, 0}, {10, 10});
    colorOf(a, 1);
    colorOf(b, 2);
    colorOf(c, 3);
    b->SetActive(false);
    f.frame();
    EXPECT_THAT(quadOrder(f.ui().drawList()), ElementsAre(1)) << "B and its child are off";
    b->SetActive(true);
    // Disabling the component takes away just B's own quad, whereas SetActive(false) above took
    // the whole branch.
    b->GetComponent<ui::Image>()->setEnabled(false);
    f.frame();
    EXPECT_THAT(quadOrder(f.ui().drawList()), ElementsAre(1, 3))
        << "B's picture is off, its child is not";
    canvas->GetComponent<ui::Canvas>()->setEnabled(false);
    f.frame();
    EXPECT_TRUE(f.ui().drawList().vertices.empty());
}

TEST(UiDraw, CanvasesDrawInSortOrder) {
    UiFixture f;
    // Created in the order 5, -2, 0, so drawing by creation order would give 3, 1, 2 and fail.
    GameObject* top = f.makeCanvas("Top", 5);
    GameObject* bottom = f.makeCanvas("Bottom", -2);
    GameObject* middle = f.makeCanvas("Middle", 0);
    colorOf(f.makeBox("T", top, {0, 0}, {10, 10}), 3);
    colorOf(f.makeBox("B", bottom, {0, 0}, {10, 10}), 1);
    colorOf(f.makeBox("M", middle, {0, 0}, {10, 10}), 2);
    f.frame();
    EXPECT_THAT(quadOrder(f.ui().drawList()), ElementsAre(1, 2, 3));
}

TEST(UiDraw, VerticesAreWindowPixelsFromTheTopLeft) {
    UiFixture f(1920, 1080);
    GameObject* canvas = f.makeCanvas();
    // Anchors and pivot sit at the top-left corner, with y up in canvas units. The far edges come
    // to (10 + 100) * 1.5 = 165 and (20 + 50) * 1.5 = 105 pixels.
    f.makeRect("Corner", canvas, {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50});
    f.frame();
    const UiDrawList& list = f.ui().drawList();
    ASSERT_EQ(list.vertices.size(), 4u);
    // Scale 1.5: 15 pixels from the left, 30 from the top, 150 × 75.
    EXPECT_EQ(list.vertices[0].position, Vec2(15, 105)) << "bottom left";
    EXPECT_EQ(list.vertices[1].position, Vec2(15, 30)) << "top left";
    EXPECT_EQ(list.vertices[2].position, Vec2(165, 30)) << "top right";
    EXPECT_EQ(list.vertices[3].position, Vec2(165, 105)) << "bottom right";
    // Two triangles that share the diagonal from bottom left to top right.
    EXPECT_THAT(list.indices, ElementsAre(0, 1, 2, 2, 3, 0));
    ASSERT_EQ(list.commands.size(), 1u);
    // A box without a sprite takes its texture from the atlas too, which lets plain boxes share a
    // command with sprites and text.
    EXPECT_EQ(list.commands[0].texture, &ui::UiAtlas::instance().image());
    EXPECT_EQ(list.commands[0].clipW, 0) << "no mask, no clipping";
}

TEST(UiDraw, MeshEffectsRewriteTheGeometryInComponentOrder) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* o = f.makeBox("Tinted", canvas, {0, 0}, {100, 100});
    auto* paint = o->AddComponent<PaintEffect>();
    // The order of adding matters: were the fade to run first, the paint would set alpha back to
    // 255 and the expected 127 would be lost.
    o->AddComponent<FadeEffect>();
    f.frame();
    const UiDrawList& list = f.ui().drawList();
    ASSERT_EQ(list.vertices.size(), 6u) << "a triangle list now";
    for (const UiVertex& v : list.vertices) EXPECT_EQ(v.color, Color32(255, 0, 0, 127));

    paint->setEnabled(false);
    f.frame();
    ASSERT_FALSE(f.ui().drawList().vertices.empty());
    // With the paint off, the image's own white remains and the fade still halves its alpha.
    EXPECT_EQ(f.ui().drawList().vertices[0].color, Color32(255, 255, 255, 127))
        << "an inactive effect leaves it";
}

TEST(UiDraw, SlicedPanelsKeepTheirBordersAndFilledImagesDrawTheirPart) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    // With the pivot at the lower-left corner the mesh starts at (0, 0), so the positions below
    // can be read as distances from that corner.
    GameObject* o = f.makeRect("Panel", canvas, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {300, 100});
    auto* image = o->GetComponent<ui::Image>();
    image->sprite = ui::SpriteRegistry::find("panel");
    ASSERT_NE(image->sprite, nullptr);
    image->imageType = ui::ImageType::Sliced;
    ui::VertexBuilder vb;
    image->buildMesh(vb);
    // Three columns by three rows of cells, with four vertices each.
    ASSERT_EQ(vb.currentVertCount(), 9 * 4);
    // The bottom-left cell is exactly the sprite's 20-pixel border.
    EXPECT_EQ(vb.vertices()[0].position, Vec2(0, 0));
    // Vertex 2 of a cell is its top-right corner, as in the window quads: bottom left, top left,
    // top right, bottom right.
    EXPECT_EQ(vb.vertices()[2].position, Vec2(20, 20));
    // Vertex 32 opens the ninth cell, whose corner is (300 - 20, 100 - 20).
    EXPECT_EQ(vb.vertices()[32].position, Vec2(280, 80)) << "the top-right cell starts 20 units in";

    // The two side borders need 40 units but get 30, so each shrinks to 20 * 30 / 40 = 15. The
    // height still has room, so the vertical border stays at 20.
    o->GetComponent<ui::RectTransform>()->setSizeDelta({30, 100});
    image->buildMesh(vb);
    EXPECT_EQ(vb.vertices()[2].position, Vec2(15, 20)) << "a too narrow panel shares its width";

    o->GetComponent<ui::RectTransform>()->setSizeDelta({300, 100});
    image->fillCenter = false;
    // The same builder is used again, so the count of 32 also shows that buildMesh discards the
    // earlier mesh.
    image->buildMesh(vb);
    EXPECT_EQ(vb.currentVertCount(), 8 * 4);

    image->imageType = ui::ImageType::Filled;
    image->fillAmount = 0.25f;
    o->GetComponent<ui::RectTransform>()->setSizeDelta({200, 40});
    image->buildMesh(vb);
    ASSERT_EQ(vb.currentVertCount(), 4);
    EXPECT_EQ(vb.vertices()[2].position, Vec2(50, 40)) << "a quarter of the width from the left";
    image->fillOrigin = 1;
    image->buildMesh(vb);
    // The part filled from the right starts at 200 - 50 = 150.
    EXPECT_EQ(vb.vertices()[0].position, Vec2(150, 0)) << "a quarter from the right";
}

TEST(UiDraw, TheGuiPassDrawsAfterTheCanvasesInWindowPixels) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    f.makeBox("Panel", canvas, {0, 0}, {100, 100});
    // The drawer's object is outside any canvas; its OnGUI alone brings the picture into the list.
    auto* drawer = f.world.CreateGameObject("Dragon")->AddComponent<MarkerDrawer>();
    f.frame();
    const UiDrawList& list = f.ui().drawList();
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[1].texture, &drawer->picture);
    const UiDrawCommand& cmd = list.commands[1];
    std::vector<Vec2> corners;
    // Follows the indices of this one command, since the vertex list also holds the panel's quad.
    for (std::uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i) {
        corners.push_back(list.vertices[list.indices[i]].position);
    }
    // Looks for two opposite corners, (398, 418) and that point plus the size of 4. Indexed
    // corners repeat and their order is of no interest here.
    EXPECT_THAT(corners, ::testing::IsSupersetOf({Vec2(398, 418), Vec2(402, 422)}));
}

TEST(UiDraw, RawImagesDrawTheirTextureAndMasksClipTheirChildren) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* frame = f.makeBox("Frame", canvas, {0, 0}, {100, 100}, false);
    frame->AddComponent<ui::RectMask2D>();
    // The map spans 470 to 870 pixels across, far beyond its frame. The clip rectangle comes from
    // the frame: 640 - 50 = 590 and 360 - 50 = 310, with a size of 100.
    GameObject* map = f.makeBox("Map", frame, {30, 0}, {400, 400}, false);
    auto* raw = map->AddComponent<ui::RawImage>();
    auto texture = std::make_shared<ew::Image>(8, 8);
    raw->texture = texture;
    raw->uvRect = {0.25f, 0, 0.5f, 1};
    f.frame();
    const UiDrawList& list = f.ui().drawList();
    ASSERT_EQ(list.commands.size(), 1u);
    const UiDrawCommand& cmd = list.commands[0];
    EXPECT_EQ(cmd.texture, texture.get());
    EXPECT_EQ(cmd.clipX, 590);
    EXPECT_EQ(cmd.clipY, 310);
    EXPECT_EQ(cmd.clipW, 100);
    EXPECT_EQ(cmd.clipH, 100);
    // The uvRect starts at 0.25 and is 0.5 wide, so u runs from 0.25 to 0.75. In the vertices v is
    // 0 at the top and 1 at the bottom.
    EXPECT_EQ(list.vertices[1].uv, Vec2(0.25f, 0)) << "top left";
    EXPECT_EQ(list.vertices[3].uv, Vec2(0.75f, 1)) << "bottom right";

    // The picture outlives its raw image until the frame that drew it has been shown.
    std::weak_ptr<ew::Image> watch = texture;
    // Gives up the test's own share. The weak pointer owns nothing, so it expires as soon as the
    // raw image and the drawing have both let go.
    texture.reset();
    f.world.Destroy(map);
    f.frame();
    EXPECT_FALSE(watch.expired()) << "drawn in this frame";
    f.frame();
    EXPECT_TRUE(watch.expired()) << "released once no longer drawn";
}

TEST(UiDraw, TextAndSpritesShareOneBatch) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* panel = f.makeBox("Panel", canvas, {0, 0}, {300, 100});
    // The image type is left alone, so even this sprite with borders is drawn as one quad instead
    // of nine cells.
    panel->GetComponent<ui::Image>()->sprite = ui::SpriteRegistry::find("panel");
    // The last argument leaves out the picture, so the title adds its five letters and no quad of
    // its own.
    GameObject* title = f.makeBox("Title", panel, {0, 0}, {280, 80}, false);
    auto* text = title->AddComponent<ui::Text>();
    text->text = "Ember";
    GameObject* icon = f.makeBox("Icon", panel, {100, 0}, {40, 40});
    icon->GetComponent<ui::Image>()->sprite = ui::SpriteRegistry::find("flame");
    f.frame();
    const UiDrawList& list = f.ui().drawList();
    EXPECT_EQ(list.commands.size(), 1u);
    EXPECT_EQ(list.vertices.size(), (1 + 5 + 1) * 4u) << "a panel, five letters and an icon";
}

}  // namespace
}  // namespace ew::test
