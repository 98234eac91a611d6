// The dragon's own sounds (wing beats, the hit cry) come from the world's pool of sound objects:
// a flying dragon beats its wings all the time, and each beat must not make an object.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dragon/Dragon.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace ew {
namespace {

TEST(DragonSounds, EachBeatPlaysFromThePoolWithItsOwnPlacePitchAndReach) {
    World world;
    world.service<AudioSystem>().setCapture(true);
    constexpr int kRate = 22050;
    std::vector<std::int16_t> pcm(kRate / 10, 8000);  // a tenth of a second
    const AudioClipPtr beat = AudioClip::Create("beat", 1, kRate, std::move(pcm));

    GameObject* first = Dragon::playclip(beat, {1, 2, 3}, 0.7f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "One Shoot");
    const auto* source = first->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(first->transform().position(), Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(source->pitch(), 0.7f);
    EXPECT_FLOAT_EQ(source->minDistance(), 100);
    const std::size_t objects = world.objects().size();

    for (int i = 0; i < 12; ++i) world.Tick(1.0f / 60);  // the beat is over
    GameObject* second = Dragon::playclip(beat, {4, 5, 6}, 1.2f);
    EXPECT_EQ(second, first);
    EXPECT_EQ(world.objects().size(), objects);
    EXPECT_EQ(second->name, "One Shoot");
    EXPECT_EQ(second->transform().position(), Vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(source->pitch(), 1.2f);
    EXPECT_FLOAT_EQ(source->minDistance(), 100);
    EXPECT_TRUE(source->isPlaying());

    EXPECT_EQ(Dragon::playclip(nullptr, {0, 0, 0}, 1), nullptr);
}

}  // namespace
}  // namespace ew
