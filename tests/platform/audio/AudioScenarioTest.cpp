// A sound from a fixture scene, synthesized from its description, plays once and ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundLibrary.h"
#include "platform/core/Content.h"
#include "platform/core/World.h"

namespace ew::test {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(EW_TEST_FIXTURES) / "audio";

TEST(AudioScenario, ASoundFromASceneFilePlaysAndEnds) {
    SoundLibrary::loadContent(kFixtures);
    AudioClipPtr beep = SoundLibrary::find("beep");
    ASSERT_TRUE(beep);
    EXPECT_NEAR(beep->length(), 0.25f, 1e-3f);

    AudioListener::setPause(false);
    World world;
    world.service<AudioSystem>().setCapture(true);
    Content(kFixtures).buildSceneFile(world, kFixtures / "beep.json");
    Ref<AudioSource> source = world.Find("Beeper")->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->clip, beep);
    EXPECT_EQ(source->volume(), 1.0f) << "1.5 in the scene, clamped";
    EXPECT_TRUE(source->isPlaying()) << "played on awake";

    // The one-off pattern of the game's sound objects: gone after the clip's length.
    world.Destroy(world.Find("Beeper"), beep->length());
    int frames = 0;
    while (source && source->isPlaying() && frames < 120) {
        world.Tick(1.0f / 60);
        ++frames;
    }
    // It ends in the frame that mixes its last sample (367.5 samples a frame at 22050 Hz).
    EXPECT_EQ(frames, static_cast<int>(std::ceil(beep->samples() / 367.5)));
    for (int i = 0; i < 5; ++i) world.Tick(1.0f / 60);
    EXPECT_FALSE(world.Find("Beeper"));

    const auto& out = world.service<AudioSystem>().captured();
    const std::size_t end = static_cast<std::size_t>(beep->samples()) * 2;
    float heard = 0, after = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float& loudest = i < end ? heard : after;
        loudest = std::max(loudest, std::fabs(out[i]));
    }
    EXPECT_GT(heard, 0.3f);
    EXPECT_LT(after, 1e-4f);
}

}  // namespace
}  // namespace ew::test
