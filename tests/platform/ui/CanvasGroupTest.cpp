/*
 * Checks how a group on an object affects the graphics and hit tests of everything below it. One
 * test builds a small tree, runs a frame and reads vertex alphas from the draw list; the other
 * asks for the front object at a point while the group's settings change. Alphas combine on the
 * way into the vertices, so a graphic's own colour must stay untouched.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "UiFixture.h"
#include "platform/ui/CanvasGroup.h"

namespace ew::test {
namespace {

/// The alpha of the first vertex of each quad in the draw list, in order.
std::vector<int> quadAlphas(const UiDrawList& list) {
    std::vector<int> out;
    // Four vertices make a quad; the `i + 3` bound skips an incomplete one at the end.
    for (std::size_t i = 0; i + 3 < list.vertices.size(); i += 4) out.push_back(list.vertices[i].color.a);
    return out;
}

TEST(CanvasGroup, MultipliesTheAlphaOfEveryGraphicBelowWithoutChangingTheirColours) {
    struct Case {
        float outer, inner;
        std::vector<int> alphas;  // panel (255), row (128), label under the inner group (255)
    };
    // Nested alphas multiply and round to the nearest byte: for 0.5 and 0.5 the label gets 255 ×
    // 0.25 = 63.75, so 64.
    const Case cases[] = {
        {1, 1, {255, 128, 255}},
        {0.5f, 1, {128, 64, 128}},
        {0.5f, 0.5f, {128, 64, 64}},
        {1, 0, {255, 128}},  // a group at 0 draws nothing
        {0, 1, {}},
    };
    for (const Case& c : cases) {
        UiFixture f;
        GameObject* canvas = f.makeCanvas();
        GameObject* panel = f.makeBox("Panel", canvas, {0, 0}, {300, 300});
        GameObject* row = f.makeBox("Row", panel, {0, 0}, {200, 50});
        row->GetComponent<ui::Image>()->color = Color(1, 1, 1, 128.0f / 255);
        GameObject* inner = f.makeBox("Inner", panel, {0, 60}, {200, 50}, false);
        f.makeBox("Label", inner, {0, 0}, {100, 20});
        panel->AddComponent<ui::CanvasGroup>()->alpha = c.outer;
        inner->AddComponent<ui::CanvasGroup>()->alpha = c.inner;
        f.frame();
        EXPECT_EQ(quadAlphas(f.ui().drawList()), c.alphas) << c.outer << " × " << c.inner;
        EXPECT_FLOAT_EQ(row->GetComponent<ui::Image>()->color.a, 128.0f / 255) << "the row keeps its own alpha";
    }
}

TEST(CanvasGroup, AGroupThatDoesNotBlockRaycastsLetsThePointerThroughToWhatIsBehind) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* behind = f.makeBox("Behind", canvas, {0, 0}, {400, 400});
    GameObject* dialog = f.makeBox("Dialog", canvas, {0, 0}, {200, 200});
    GameObject* button = f.makeBox("Button", dialog, {0, 0}, {100, 50});
    auto* group = dialog->AddComponent<ui::CanvasGroup>();
    const Vec2 centre{640, 360};
    EXPECT_EQ(&f.ui().raycast(centre)->gameObject(), button);
    group->blocksRaycasts = false;
    // The button goes along with the dialog: the flag on the group covers its descendants too.
    EXPECT_EQ(&f.ui().raycast(centre)->gameObject(), behind);
    group->setEnabled(false);
    EXPECT_EQ(&f.ui().raycast(centre)->gameObject(), button) << "a disabled group changes nothing";
}

}  // namespace
}  // namespace ew::test
