/*
 * Plays the "Testbed" scene by feeding pointer samples at the centres of named widgets and ticking
 * the world, then reads the results from the Hitable, the slider and the main camera. SetUp ticks
 * once after loading, so the test body starts from a scene that has already run a frame.
 */
#include <gtest/gtest.h>

#include "app/ContentLoader.h"
#include "combat/Hitable.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/PointerInput.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace ew {
namespace {

// The testbed's HUD works through real clicks: the fire button scorches the
// statue, the bar and its label follow, the camera switch moves the view.
class TestbedScene : public ::testing::Test {
protected:
    void SetUp() override {
        loadGameContent(content, world);
        world.setSceneBuilder([this](World& w, int index) { content.buildScene(w, index); });
        world.LoadSceneNow(ProjectSettings::current().sceneIndex("Testbed"));
        tick();
    }
    void tick(const std::vector<PointerSample>& samples = {}) {
        // Clearing first keeps samples of an earlier tick out of this one.
        PointerInput::clear();
        for (const auto& s : samples) PointerInput::push(s);
        world.Tick(1.0f / 60);
    }
    void click(const char* name) {
        GameObject* o = world.Find(name);
        // A failed assertion leaves only click(); the calling test carries on.
        ASSERT_NE(o, nullptr) << name;
        Vec2 c = o->GetComponent<ui::RectTransform>()->screenRect().center();
        // Press and release go into separate ticks at the same point, so one click takes two
        // frames.
        tick({{PointerSample::Kind::Down, -1, c}});
        tick({{PointerSample::Kind::Up, -1, c}});
    }
    // Declared before world and so destroyed after it, as the scene builder held by world uses
    // content.
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
};

TEST_F(TestbedScene, HudWidgetsReachTheirBindings) {
    Hitable* spirit = world.Find("Statue Spirit")->GetComponent<Hitable>();
    click("btnFire");
    click("btnFire");
    EXPECT_FLOAT_EQ(spirit->HP, 145);
    // One more frame lets the bar read the HP left by the second click.
    tick();
    ui::Slider* bar = world.FindObjectOfType<ui::Slider>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->value(), 145) << "the bar polls the bound getter";

    Vec3 before = Camera::main()->transform().position();
    click("swCamera");
    EXPECT_NE(Camera::main()->transform().position(), before);
    click("swCamera");
    EXPECT_EQ(Camera::main()->transform().position(), before);
}

}  // namespace
}  // namespace ew
