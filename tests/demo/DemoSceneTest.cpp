/*
 * Loads the real content directory into a fresh world, then checks that the scenes validate and
 * that the "Demo" scene behaves over 600 fixed frames. Both tests call loadGameContent before they
 * read the scene list from ProjectSettings.
 */
#include <gtest/gtest.h>

#include "app/ContentLoader.h"

#include "demo/PoolShowcase.h"
#include "demo/Spinner.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/World.h"

namespace ew {
namespace {

constexpr float kFrame = 1.0f / 60;

// The shipped content must load: every scene of the build list, every template.
TEST(ShippedContent, EverySceneAndTemplateLoads) {
    World world;
    Content content(EW_SOURCE_CONTENT_DIR);
    ASSERT_NO_THROW({
        loadGameContent(content, world);
        content.validateScenes(world);
    });
    EXPECT_FALSE(ProjectSettings::current().scenes.empty());
}

TEST(DemoScene, CrystalsSpinAndThePoolRecyclesItsCopies) {
    World world;
    Content content(EW_SOURCE_CONTENT_DIR);
    loadGameContent(content, world);
    // The builder keeps a reference to content, and it has to be set before LoadSceneNow asks for
    // a scene by index.
    world.setSceneBuilder([&](World& w, int index) { content.buildScene(w, index); });
    world.LoadSceneNow(ProjectSettings::current().sceneIndex("Demo"));

    GameObject* carousel = world.Find("Carousel");
    ASSERT_NE(carousel, nullptr);
    auto* showcase = world.FindObjectOfType<PoolShowcase>();
    ASSERT_NE(showcase, nullptr);
    Quat before = carousel->transform().rotation();
    int mostOut = 0;
    for (int i = 0; i < 600; ++i) {
        world.Tick(kFrame);
        int out = 0;
        for (const auto& o : world.objects()) {
            // A copy counts as out only while it is active and has no parent.
            if (o->name == "Crystal" && o->activeInHierarchy() && !o->transform().parent()) ++out;
        }
        // The peak is kept because the count after the last frame could miss an earlier excess.
        mostOut = std::max(mostOut, out);
    }
    EXPECT_GT(Quat::Angle(before, carousel->transform().rotation()), 1.0f);
    // 600 frames of 1/60 s make 10 s, or 20 half seconds; 19 leaves room for one at the ends.
    EXPECT_GE(showcase->handedOut(), 19) << "one every half second for ten seconds";
    EXPECT_EQ(mostOut, 4) << "never more copies out than the pool holds";
}

}  // namespace
}  // namespace ew
