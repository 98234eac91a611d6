/*
 * Loads the game's own content, builds the "Yard" scene and feeds it simulated key presses, to
 * check that the debug key damages only the nearest dummy, only while DebugHitKey::enabled is set,
 * and that the damage numbers disappear again.
 */
#include <gtest/gtest.h>

#include "app/ContentLoader.h"

#include "combat/DebugHitKey.h"
#include "combat/Hitable.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/HardwareInput.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"
#include "platform/render/TextMesh.h"

namespace ew {
namespace {

class PracticeYard : public ::testing::Test {
protected:
    void SetUp() override {
        loadGameContent(content, world);
        world.setSceneBuilder([this](World& w, int index) { content.buildScene(w, index); });
        world.LoadSceneNow(ProjectSettings::current().sceneIndex("Yard"));
        world.Tick(1.0f / 60);
    }
    void TearDown() override {
        DebugHitKey::enabled = false;
        HardwareInput::Reset();
    }
    // Press and release each get their own input frame and tick, so two calls in a row count as
    // two separate presses.
    void press(const char* key) {
        HardwareInput::BeginFrame();
        HardwareInput::SetKey(key, true);
        world.Tick(1.0f / 60);
        HardwareInput::BeginFrame();
        HardwareInput::SetKey(key, false);
        world.Tick(1.0f / 60);
    }
    int numbersShown() const {
        int n = 0;
        for (const auto& o : world.objects()) n += o->GetComponent<TextMesh>() && !o->destroying();
        return n;
    }
    Content content{EW_SOURCE_CONTENT_DIR};
    World world;
};

TEST_F(PracticeYard, TheDebugKeyHitsTheNearestDummyOnlyWithDebug) {
    Hitable* dummy = world.Find("Dummy")->GetComponent<Hitable>();
    Hitable* far = world.Find("Far Dummy")->GetComponent<Hitable>();
    press("K");
    EXPECT_FLOAT_EQ(dummy->HP, 100) << "without --debug the key does nothing";

    DebugHitKey::enabled = true;
    press("K");
    press("K");
    // Two hits of 2.57 leave 94.86 of 100, and the bar, 10 wide at full health, shrinks to 9.486.
    EXPECT_NEAR(dummy->HP, 100 - 2 * 2.57f, 1e-4);
    EXPECT_FLOAT_EQ(far->HP, 100);
    EXPECT_NEAR(dummy->hpscale().x, (100 - 2 * 2.57f) / 100 * 10, 1e-4) << "the bar shrinks";
    EXPECT_EQ(numbersShown(), 2);
    // 80 frames are about 1.33 seconds, past the one second a number stays.
    for (int i = 0; i < 80; ++i) world.Tick(1.0f / 60);
    EXPECT_EQ(numbersShown(), 0) << "numbers go after a second";
}

}  // namespace
}  // namespace ew
