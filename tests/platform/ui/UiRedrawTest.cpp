/*
 * Builds one fixed UI scene twice and compares what the two draw: one UI runs steady frames before
 * a change is made, the other has the change before its first frame. Each draw list is flattened
 * to plain numbers, so a failed comparison prints values. The table of cases drives the main test,
 * while separate tests cover edits made under a hidden panel, an object shown in the middle of
 * preparing the canvas, and pointer hits. The scene builder and the undo steps have to agree on
 * their values, because an undone scene must draw exactly what it drew at first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/core/Register.h"
#include "platform/ui/BaseMeshEffect.h"
#include "platform/ui/CanvasElement.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/SpriteRegistry.h"
#include "platform/ui/Text.h"

// The UI keeps what it built and placed from one frame to the next and lays out only what
// changed. These tests change one input at a time after a few steady frames and check that
// the next frame's draw list is exactly the one a fresh UI draws for the changed scene.

namespace ew::test {

/// Sets every vertex's green channel to `green` while enabled.
class GreenEffect : public ui::BaseMeshEffect {
    EW_COMPONENT(GreenEffect, ui::BaseMeshEffect)
  public:
    // The "mesh effect" case writes 90 here and puts 200 back, so its undo step relies on this
    // default.
    std::uint8_t green = 200;
    void ModifyMesh(ui::VertexBuilder& vb) override {
        // Without this check a disabled effect would still recolour the mesh, and switching it off
        // would show no difference.
        if (!IsActive()) return;
        for (UiVertex& v : vb.vertices()) v.color.g = green;
    }
};
EW_REGISTER_COMPONENT(GreenEffect)

/// Shows `target` when asked, just before the canvas is drawn.
class ShowOnDraw : public Component, public ui::ICanvasElement {
    EW_COMPONENT(ShowOnDraw, Component)
  public:
    GameObject* target = nullptr;
    bool show = false;
    // The request works once: the flag drops after the call even when there is no target, so a
    // panel hidden again later is not brought back by the next frame. The target becomes active
    // while the canvas is already being prepared, later than a change made between frames.
    void updateBeforeDraw() override {
        if (show && target) target->SetActive(true);
        show = false;
    }
};
EW_REGISTER_COMPONENT(ShowOnDraw)

namespace {

/// A HUD-like canvas: a stretching panel with a row and a label, a bar, a masked strip,
/// a faded group, a picture and a graphic with a mesh effect.
struct Scene {
    // These pointers own nothing. The objects belong to the fixture's world, so a scene must not
    // outlive its fixture, and a pointer to a destroyed object must not be used once that frame
    // has ended.
    GameObject* canvas = nullptr;
    GameObject* panel = nullptr;
    GameObject* row = nullptr;
    GameObject* label = nullptr;
    GameObject* bar = nullptr;
    GameObject* strip = nullptr;
    GameObject* stripItem = nullptr;
    GameObject* group = nullptr;
    GameObject* groupItem = nullptr;
    GameObject* picture = nullptr;
    GameObject* painted = nullptr;
    // Has a place but no graphic, so it draws nothing and stops no pointer until a test gives it
    // an image or a child.
    GameObject* spare = nullptr;

    // These helpers dereference without a check. An object built with withImage false, such as the
    // label, strip, group or spare, has no Image until one is added, so calling image() on it too
    // early is undefined.
    ui::Image& image(GameObject* o) const { return *o->GetComponent<ui::Image>(); }
    ui::Text& text() const { return *label->GetComponent<ui::Text>(); }
    ui::RectTransform& rect(GameObject* o) const { return *o->GetComponent<ui::RectTransform>(); }
};

// One texture serves all scenes in the run. The flattened draw list contains a number made from
// the texture's address, so a new texture for each scene would make two equal pictures compare as
// different.
std::shared_ptr<const ew::Image> pictureTexture() {
    static const auto texture = std::make_shared<const ew::Image>(8, 8);
    return texture;
}

// Both sides of every comparison come from here, so objects have to be made in a fixed order with
// fixed values. When a value here changes, the undo step in the case table that restores it has to
// change too.
Scene buildScene(UiFixture& f) {
    Scene s;
    s.canvas = f.makeCanvas();
    // The size delta is zero, so the panel is exactly its anchor span: 0.5 of the width and 0.8 of
    // the height, or 640 by 576 on a 1280 by 720 canvas. Changing its anchors or size therefore
    // also moves what is anchored inside it.
    s.panel = f.makeRect("Panel", s.canvas, {0.1f, 0.1f}, {0.6f, 0.9f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    s.image(s.panel).setSprite("panel");
    s.image(s.panel).imageType = ui::ImageType::Sliced;
    s.image(s.panel).color = Color(0.1f, 0.2f, 0.3f, 0.8f);
    // Stretched across the panel and 20 units narrower, so 620 wide when the panel is 640. The
    // label fills the row in turn, which makes a change of the panel's size travel down two
    // levels.
    s.row = f.makeRect("Row", s.panel, {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-20, 40});
    s.label = f.makeRect("Label", s.row, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, false);
    auto* text = s.label->AddComponent<ui::Text>();
    text->text = "Health 87/100";
    text->alignment = ui::TextAnchor::MiddleLeft;
    s.bar = f.makeRect("Bar", s.panel, {0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {-20, 16});
    s.image(s.bar).imageType = ui::ImageType::Filled;
    s.image(s.bar).fillAmount = 0.4f;
    s.strip = f.makeBox("Strip", s.canvas, {300, 0}, {100, 100}, false);
    s.strip->AddComponent<ui::RectMask2D>();
    // The strip reaches 50 units to each side of its centre and this item spans -10 to 90, so the
    // mask cuts off the last 40 units. If the item lay wholly inside, switching the mask off would
    // change nothing visible in its shape.
    s.stripItem = f.makeBox("StripItem", s.strip, {40, 0}, {100, 60});
    s.group = f.makeBox("Group", s.canvas, {-300, -200}, {120, 80}, false);
    s.group->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    s.groupItem = f.makeBox("GroupItem", s.group, {0, 0}, {100, 60});
    s.picture = f.makeBox("Picture", s.canvas, {300, 200}, {64, 64}, false);
    s.picture->AddComponent<ui::RawImage>()->texture = pictureTexture();
    s.painted = f.makeBox("Painted", s.canvas, {-300, 200}, {50, 50});
    s.painted->AddComponent<GreenEffect>();
    s.spare = f.makeBox("Spare", s.canvas, {450, -250}, {80, 30}, false);
    return s;
}

using Change = std::function<void(Scene&, UiFixture&)>;

// The steps take the scene and the fixture as arguments, so the same change can be applied to the
// kept UI and to a fresh one.
struct RedrawCase {
    const char* what;
    Change change;
    Change undo;  // brings the scene back to how it was built (none: leave it)
};

// Each entry changes one input in a way that must be visible. An undo has to restore exactly the
// value from buildScene; entries that add, destroy or reorder something have none. The two screen
// cases differ in kind: 1920 by 1080 keeps the 16:9 shape of 1280 by 720 and only scales it, while
// 1600 by 720 alters the shape.
const std::vector<RedrawCase>& redrawCases() {
    static const std::vector<RedrawCase> cases = {
        {"text", [](Scene& s, UiFixture&) { s.text().text = "Health 86/100"; },
         [](Scene& s, UiFixture&) { s.text().text = "Health 87/100"; }},
        {"text colour", [](Scene& s, UiFixture&) { s.text().color = Color(1, 0.5f, 0, 1); },
         [](Scene& s, UiFixture&) { s.text().color = Color::white(); }},
        {"font size", [](Scene& s, UiFixture&) { s.text().fontSize = 30; },
         [](Scene& s, UiFixture&) { s.text().fontSize = 24; }},
        {"image colour", [](Scene& s, UiFixture&) { s.image(s.panel).color = Color(1, 0, 0, 1); },
         [](Scene& s, UiFixture&) { s.image(s.panel).color = Color(0.1f, 0.2f, 0.3f, 0.8f); }},
        {"tint", [](Scene& s, UiFixture&) { s.image(s.bar).setTint(Color(0.5f, 0.5f, 0.5f, 1)); },
         [](Scene& s, UiFixture&) { s.image(s.bar).setTint(Color::white()); }},
        {"sprite", [](Scene& s, UiFixture&) { s.image(s.stripItem).setSprite("circle"); },
         [](Scene& s, UiFixture&) { s.image(s.stripItem).sprite = nullptr; }},
        {"fill amount", [](Scene& s, UiFixture&) { s.image(s.bar).fillAmount = 0.7f; },
         [](Scene& s, UiFixture&) { s.image(s.bar).fillAmount = 0.4f; }},
        {"image type", [](Scene& s, UiFixture&) { s.image(s.panel).imageType = ui::ImageType::Simple; },
         [](Scene& s, UiFixture&) { s.image(s.panel).imageType = ui::ImageType::Sliced; }},
        {"anchors", [](Scene& s, UiFixture&) { s.rect(s.row).setAnchorMin({0.3f, 1}); },
         [](Scene& s, UiFixture&) { s.rect(s.row).setAnchorMin({0, 1}); }},
        {"pivot", [](Scene& s, UiFixture&) { s.rect(s.bar).setPivot({0, 0}); },
         [](Scene& s, UiFixture&) { s.rect(s.bar).setPivot({0.5f, 0}); }},
        {"anchored position", [](Scene& s, UiFixture&) { s.rect(s.row).setAnchoredPosition({5, -30}); },
         [](Scene& s, UiFixture&) { s.rect(s.row).setAnchoredPosition({0, -10}); }},
        {"parent's size", [](Scene& s, UiFixture&) { s.rect(s.panel).setSizeDelta({60, -40}); },
         [](Scene& s, UiFixture&) { s.rect(s.panel).setSizeDelta({0, 0}); }},
        {"parent's anchors", [](Scene& s, UiFixture&) { s.rect(s.panel).setAnchorMax({0.9f, 0.9f}); },
         [](Scene& s, UiFixture&) { s.rect(s.panel).setAnchorMax({0.6f, 0.9f}); }},
        {"screen size", [](Scene&, UiFixture& f) { f.ui().setScreenSize(1920, 1080); },
         [](Scene&, UiFixture& f) { f.ui().setScreenSize(1280, 720); }},
        {"screen shape", [](Scene&, UiFixture& f) { f.ui().setScreenSize(1600, 720); },
         [](Scene&, UiFixture& f) { f.ui().setScreenSize(1280, 720); }},
        {"transform moved", [](Scene& s, UiFixture&) { s.groupItem->transform().Translate({7, 3, 0}); },
         [](Scene& s, UiFixture&) { s.groupItem->transform().Translate({-7, -3, 0}); }},
        {"transform turned", [](Scene& s, UiFixture&) { s.painted->transform().setLocalEulerAngles({0, 0, 30}); },
         [](Scene& s, UiFixture&) { s.painted->transform().setLocalEulerAngles({0, 0, 0}); }},
        {"graphic disabled", [](Scene& s, UiFixture&) { s.image(s.row).setEnabled(false); },
         [](Scene& s, UiFixture&) { s.image(s.row).setEnabled(true); }},
        {"object inactive", [](Scene& s, UiFixture&) { s.row->SetActive(false); },
         [](Scene& s, UiFixture&) { s.row->SetActive(true); }},
        {"canvas disabled", [](Scene& s, UiFixture&) { s.canvas->GetComponent<ui::Canvas>()->setEnabled(false); },
         [](Scene& s, UiFixture&) { s.canvas->GetComponent<ui::Canvas>()->setEnabled(true); }},
        {"reparented", [](Scene& s, UiFixture&) { s.bar->transform().SetParent(&s.spare->transform(), false); },
         [](Scene& s, UiFixture&) { s.bar->transform().SetParent(&s.panel->transform(), false); }},
        {"sibling order", [](Scene& s, UiFixture&) { s.painted->transform().SetSiblingIndex(0); }, nullptr},
        {"graphic added", [](Scene& s, UiFixture&) { s.spare->AddComponent<ui::Image>(); }, nullptr},
        {"graphic destroyed", [](Scene& s, UiFixture& f) { f.world.Destroy(&s.image(s.stripItem)); }, nullptr},
        // An object goes at the end of the frame it was destroyed in; the one made next may
        // take its memory.
        {"object destroyed", [](Scene& s, UiFixture& f) {
             f.world.Destroy(s.row);
             // Has to come between the two steps: until this frame ends the row still holds its
             // memory, and the new box could not land in it. It also means that this case draws
             // one more frame than the others before the comparison.
             f.frame();
             f.makeBox("Next", s.panel, {0, 0}, {20, 20});
         }, nullptr},
        {"child made", [](Scene& s, UiFixture& f) { f.makeBox("New", s.spare, {0, 0}, {20, 20}); }, nullptr},
        {"group alpha", [](Scene& s, UiFixture&) { s.group->GetComponent<ui::CanvasGroup>()->alpha = 0.25f; },
         [](Scene& s, UiFixture&) { s.group->GetComponent<ui::CanvasGroup>()->alpha = 0.5f; }},
        {"group disabled", [](Scene& s, UiFixture&) { s.group->GetComponent<ui::CanvasGroup>()->setEnabled(false); },
         [](Scene& s, UiFixture&) { s.group->GetComponent<ui::CanvasGroup>()->setEnabled(true); }},
        {"group added", [](Scene& s, UiFixture&) { s.panel->AddComponent<ui::CanvasGroup>()->alpha = 0.3f; }, nullptr},
        {"mask moved", [](Scene& s, UiFixture&) { s.rect(s.strip).setAnchoredPosition({280, 20}); },
         [](Scene& s, UiFixture&) { s.rect(s.strip).setAnchoredPosition({300, 0}); }},
        {"mask disabled", [](Scene& s, UiFixture&) { s.strip->GetComponent<ui::RectMask2D>()->setEnabled(false); },
         [](Scene& s, UiFixture&) { s.strip->GetComponent<ui::RectMask2D>()->setEnabled(true); }},
        {"mask added", [](Scene& s, UiFixture&) { s.panel->AddComponent<ui::RectMask2D>(); }, nullptr},
        {"picture's part", [](Scene& s, UiFixture&) { s.picture->GetComponent<ui::RawImage>()->uvRect = {0, 0, 0.5f, 0.5f}; },
         [](Scene& s, UiFixture&) { s.picture->GetComponent<ui::RawImage>()->uvRect = {0, 0, 1, 1}; }},
        {"picture's texture", [](Scene& s, UiFixture&) { s.picture->GetComponent<ui::RawImage>()->texture = nullptr; },
         [](Scene& s, UiFixture&) { s.picture->GetComponent<ui::RawImage>()->texture = pictureTexture(); }},
        {"mesh effect", [](Scene& s, UiFixture&) { s.painted->GetComponent<GreenEffect>()->green = 90; },
         [](Scene& s, UiFixture&) { s.painted->GetComponent<GreenEffect>()->green = 200; }},
        {"mesh effect added", [](Scene& s, UiFixture&) { s.bar->AddComponent<GreenEffect>(); }, nullptr},
        {"text scale", [](Scene& s, UiFixture&) { s.canvas->GetComponent<ui::Canvas>()->setTextScale(1.5f); },
         [](Scene& s, UiFixture&) { s.canvas->GetComponent<ui::Canvas>()->setTextScale(1); }},
    };
    return cases;
}

/// Everything the renderer gets, as plain numbers, so that failures print.
std::vector<double> flatten(const UiDrawList& list) {
    std::vector<double> out;
    for (const UiVertex& v : list.vertices) {
        out.insert(out.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, double(v.color.r),
                               double(v.color.g), double(v.color.b), double(v.color.a)});
    }
    // Marks the end of a section. Indices are unsigned, so -1 cannot be one of them, and numbers
    // that slip from one section into the next cannot pass for an equal list.
    out.push_back(-1);
    for (std::uint32_t i : list.indices) out.push_back(i);
    out.push_back(-1);
    for (const UiDrawCommand& c : list.commands) {
        // The texture is reduced to a short number taken from its address. It only tells textures
        // apart within one run, so it must not be compared with stored values.
        out.insert(out.end(), {double(reinterpret_cast<std::uintptr_t>(c.texture) % 1000003),
                               double(c.firstIndex), double(c.indexCount), c.clipX, c.clipY,
                               c.clipW, c.clipH});
    }
    return out;
}

// The change comes before the first frame, so this UI has nothing kept from an earlier state that
// could be stale. The list is returned as numbers because the fixture, and the draw list with it,
// ends with this function.
std::vector<double> drawnFresh(const Change& change) {
    UiFixture fresh;
    Scene s = buildScene(fresh);
    change(s, fresh);
    fresh.frame();
    return flatten(fresh.ui().drawList());
}

}  // namespace

TEST(UiRedraw, EveryChangeShowsInTheNextFrameAsAFreshUiWouldDrawIt) {
    for (const RedrawCase& c : redrawCases()) {
        SCOPED_TRACE(c.what);
        // Computed before the kept UI exists, because a fixture resets the shared screen size and
        // pointer queue when it is made and again when it is destroyed.
        const std::vector<double> expected = drawnFresh(c.change);
        std::vector<double> before, after;
        {
            UiFixture f;
            Scene s = buildScene(f);
            // Two frames without changes bring the UI to a steady state, so the change meets kept
            // results and not a first build.
            f.frame();
            f.frame();
            before = flatten(f.ui().drawList());
            c.change(s, f);
            f.frame();
            after = flatten(f.ui().drawList());
            // Guards the case itself. If a change had no visible effect, the expected list would
            // equal the old one, and a UI that never refreshed would pass.
            EXPECT_NE(after, before) << "the change shows at all";
            EXPECT_EQ(after, expected);
            // A frame with no new change, which catches a UI that draws the change once and then
            // falls back to older kept data.
            f.frame();
            EXPECT_EQ(flatten(f.ui().drawList()), expected) << "and stays";
            // Going back is a second change made to a UI that has settled again. For the fill
            // amount the bar goes 0.4, 0.7, 0.4, and the last list must equal the first number for
            // number.
            if (c.undo) {
                c.undo(s, f);
                f.frame();
                EXPECT_EQ(flatten(f.ui().drawList()), before) << "undone, it draws as before";
            }
        }
    }
}

TEST(UiRedraw, AHiddenPanelChangedWhileHiddenShowsItsChangesWhenShownAgain) {
    UiFixture f;
    Scene s = buildScene(f);
    f.frame();
    s.panel->SetActive(false);
    // The UI draws once without the panel before anything under it is edited, so the edits fall on
    // a part that is already out of the drawing.
    f.frame();
    // While hidden: a new child, another colour, a removed row.
    f.makeBox("Badge", s.panel, {0, 0}, {30, 30});
    s.image(s.bar).color = Color(0, 1, 0, 1);
    f.world.Destroy(s.row);
    f.frame();
    s.panel->SetActive(true);
    f.frame();
    const std::vector<double> shown = flatten(f.ui().drawList());

    // The fresh panel is never hidden but gets the same edits in the same order. The badge is made
    // while the row still exists, as above, so the siblings end up in the same order.
    const std::vector<double> expected = drawnFresh([](Scene& t, UiFixture& g) {
        g.makeBox("Badge", t.panel, {0, 0}, {30, 30});
        t.image(t.bar).color = Color(0, 1, 0, 1);
        g.world.Destroy(t.row);
        g.frame();  // the row goes at the end of this frame
    });
    EXPECT_EQ(shown, expected);
}

TEST(UiRedraw, APanelShownWhileTheCanvasIsPreparedDrawsWhatIsLeftUnderIt) {
    // The panel's grandchild goes while the panel is hidden; a canvas element then shows the
    // panel just before drawing. Nothing of the gone object may be touched.
    auto build = [](UiFixture& f, GameObject*& panel, GameObject*& leaf, ShowOnDraw*& shower) {
        GameObject* canvas = f.makeCanvas();
        // Has no image, so the helper itself adds nothing to the lists being compared.
        shower = f.makeBox("Shower", canvas, {0, 0}, {10, 10}, false)->AddComponent<ShowOnDraw>();
        panel = f.makeBox("Panel", canvas, {0, 0}, {300, 200});
        GameObject* holder = f.makeBox("Holder", panel, {0, 0}, {200, 100});
        leaf = f.makeBox("Leaf", holder, {0, 0}, {50, 50});
        // Stays under the holder after the leaf is gone, so the holder still has a child to draw.
        // It spans 50 to 70 and the leaf -25 to 25, so they do not overlap.
        f.makeBox("Other", holder, {60, 0}, {20, 20});
        shower->target = panel;
    };
    UiFixture f;
    GameObject *panel = nullptr, *leaf = nullptr;
    ShowOnDraw* shower = nullptr;
    build(f, panel, leaf, shower);
    f.frame();
    panel->SetActive(false);
    f.frame();
    f.world.Destroy(leaf);
    f.frame();  // the leaf goes at the end of this frame
    f.frame();
    // Takes effect inside the next frame, when updateBeforeDraw runs, and not here.
    shower->show = true;
    f.frame();
    EXPECT_TRUE(panel->activeInHierarchy());
    // The comparison uses the frame after the one that showed the panel; that earlier frame only
    // has to get through without touching the leaf.
    f.frame();
    const std::vector<double> shown = flatten(f.ui().drawList());

    UiFixture g;
    // The three variables now point into the second world, so the first world's objects can no
    // longer be reached through them. Nobody sets the flag here, as this panel is visible from the
    // start.
    build(g, panel, leaf, shower);
    g.world.Destroy(leaf);
    g.frame();
    g.frame();
    EXPECT_EQ(shown, flatten(g.ui().drawList()));
}

// No frame runs between a change and the raycast after it, so the answer has to reflect the tree
// as it stands at the call, not as it was last drawn.
TEST(UiRedraw, PointerTargetsFollowChangesToTheTree) {
    UiFixture f;
    Scene s = buildScene(f);
    f.frame();
    // Window pixels count downwards while the UI's y axis points up, so the spare's offset of
    // (450, -250) from the centre (640, 360) becomes pixel (1090, 610).
    const Vec2 spareCentre{640 + 450, 360 + 250};
    EXPECT_EQ(f.ui().raycast(spareCentre), nullptr) << "nothing there yet";
    auto* added = s.spare->AddComponent<ui::Image>();
    EXPECT_EQ(f.ui().raycast(spareCentre), added);
    s.spare->SetActive(false);
    EXPECT_EQ(f.ui().raycast(spareCentre), nullptr);
    s.spare->SetActive(true);
    // Passing true keeps the place on the screen. With false the spare would keep its offset
    // relative to the new parent, whose centre is elsewhere, and the same pixel would miss it.
    s.spare->transform().SetParent(&s.group->transform(), true);
    EXPECT_EQ(f.ui().raycast(spareCentre), added) << "kept its place on the screen";
    s.group->GetComponent<ui::CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(f.ui().raycast(spareCentre), nullptr) << "now under a group that lets the pointer through";
}

}  // namespace ew::test
