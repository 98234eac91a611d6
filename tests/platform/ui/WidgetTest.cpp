/*
 * Checks that a slider and a button turn values and pointer samples into what is shown and
 * reported. The slider is driven first by its setters and then by presses and drags, with its
 * fill's anchors and its change callbacks as the evidence. The button goes through a press, a
 * release and a tap while switched off, and its tint and click count are read after the frames
 * that deliver the samples.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

namespace ew::test {
namespace {

using ::testing::ElementsAre;

// A 400×40 bar in the middle of the window (window pixels 440..840 × 340..380)
// with a fill stretched over its background.
class SliderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameObject* canvas = f.makeCanvas();
        bar = f.makeBox("Bar", canvas, {0, 0}, {400, 40});
        GameObject* fill = f.makeRect("Fill", bar, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        slider = bar->AddComponent<ui::Slider>();
        slider->fillRect = fill->GetComponent<ui::RectTransform>();
        fillRect = fill->GetComponent<ui::RectTransform>();
        slider->onValueChanged.add(
            Callback<void(float)>([this](float v) { changes.push_back(v); }));
    }
    UiFixture f;
    GameObject* bar = nullptr;
    ui::Slider* slider = nullptr;
    ui::RectTransform* fillRect = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, TheFillFollowsTheValueWithinTheRange) {
    slider->setMaxValue(200);
    // 50 of 200 is a quarter, so the fill's right anchor goes to 0.25 and a quarter of the 400
    // pixel bar is 100. No frame is needed: the setter moves the anchors at once.
    slider->setValue(50);
    EXPECT_EQ(fillRect->anchorMax(), Vec2(0.25f, 1));
    EXPECT_NEAR(fillRect->screenRect().width, 100, 1e-3);
    slider->setValue(500);
    EXPECT_EQ(slider->value(), 200) << "clamped to the maximum";
    slider->setMaxValue(100);
    EXPECT_EQ(slider->value(), 100) << "a lower maximum pulls the value down";
    slider->setMinValue(50);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
    slider->setValue(75);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
    // Only real changes of the value are reported. Setting the maximum to 200 and the minimum to
    // 50 left the value where it was, so neither adds an entry, and 500 appears as the clamped
    // 200.
    EXPECT_THAT(changes, ElementsAre(50, 200, 100, 75));

    slider->setWholeNumbers(true);
    slider->setValue(60.6f);
    EXPECT_EQ(slider->value(), 61);

    slider->direction = ui::Slider::Direction::RightToLeft;
    slider->setValue(75);
    // With the range 50 to 100, 75 is the half-way point, so a fill from the right covers anchors
    // 0.5 to 1.
    f.frame();
    EXPECT_EQ(fillRect->anchorMin(), Vec2(0.5f, 0)) << "fills from the right";
    EXPECT_EQ(fillRect->anchorMax(), Vec2(1, 1));
}

TEST_F(SliderTest, PressingAndDraggingSetTheValueWhileInteractable) {
    // The bar starts at pixel 440 and is 400 wide, so 540 gives 100 / 400 = 0.25 and 740 gives
    // 0.75. Pixel 2000 lies far beyond the end and is held to 1.
    f.frame({UiFixture::down(-1, {540, 360})});
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    f.frame({UiFixture::move(-1, {740, 350})});
    EXPECT_FLOAT_EQ(slider->value(), 0.75f);
    f.frame({UiFixture::move(-1, {2000, 350}), UiFixture::up(-1, {2000, 350})});
    EXPECT_FLOAT_EQ(slider->value(), 1);

    slider->interactable = false;  // a bar the game fills
    // The bar's left edge would set the value to 0, so a value still at 1 shows that the press was
    // ignored.
    f.tap(-1, {440, 360});
    EXPECT_FLOAT_EQ(slider->value(), 1);
}

TEST(ButtonTest, ClicksWhileInteractableAndTintsItsGraphicByState) {
    UiFixture f;
    GameObject* canvas = f.makeCanvas();
    GameObject* o = f.makeBox("Fly", canvas, {0, 0}, {100, 100});
    auto* image = o->GetComponent<ui::Image>();
    image->color = {1, 0.5f, 0, 1};
    auto* button = o->AddComponent<ui::Button>();
    int clicks = 0;
    button->onClick.add(Callback<void()>([&clicks] { ++clicks; }));

    f.frame({UiFixture::down(0, {640, 360})});
    EXPECT_EQ(button->currentState(), ui::Selectable::State::Pressed);
    EXPECT_EQ(image->tint(), button->pressedColor);
    EXPECT_EQ(image->color, Color(1, 0.5f, 0, 1)) << "the tint leaves the colour alone";
    // The box is the only graphic on the canvas, so the first vertex is its own.
    const Color32 drawn = f.ui().drawList().vertices.at(0).color;
    EXPECT_EQ(drawn, Color32::FromColor(image->color * button->pressedColor));
    f.frame({UiFixture::up(0, {640, 360})});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image->tint(), button->normalColor) << "a lifted finger hovers over nothing";

    button->interactable = false;
    f.tap(0, {640, 360});
    EXPECT_EQ(clicks, 1) << "not interactable: no click";
    EXPECT_EQ(image->tint(), button->disabledColor);
}

}  // namespace
}  // namespace ew::test
