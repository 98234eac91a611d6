/*
 * Looks up sounds, templates and materials by name through AssetManager's static registries, then
 * checks how AnimSound picks a direction. Most tests fill a manager component, tick the world once
 * so that it registers, and from then on use only the static calls. The registries outlive a
 * test's World, so the fixture clears them before and after. A sound comes back as a GameObject,
 * so the checks read its AudioSource, and its end is reached by ticking the world in steps of 1/60
 * s.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "assets/AnimSound.h"
#include "assets/AssetManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace ew {
namespace {

// The default 2205 samples at 22050 Hz last a tenth of a second. The samples are a constant, since
// these tests look at names, lengths and sources and not at what is heard.
AudioClipPtr clip(const std::string& name, int samples = 2205) {
    return AudioClip::Create(name, 1, 22050, std::vector<std::int16_t>(static_cast<std::size_t>(samples), 1000));
}

class AssetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AssetManager::dic.clear();
        AssetManager::mats.clear();
        AssetManager::clips.clear();
    }
    // The fixture's world is still alive here, as members are destroyed only after TearDown.
    void TearDown() override { SetUp(); }

    AssetManager* manager(std::vector<AssetAudio> sounds) {
        auto* m = world.CreateGameObject("assets")->AddComponent<AssetManager>();
        // The sounds have to be in place before the tick below, or the manager would register
        // without them.
        m->audioclips = std::move(sounds);
        world.Tick(1.0f / 60);  // registers on its first frame
        return m;
    }
    static std::string played(GameObject* o) {
        // A null object gives "none", so a sound that was not found fails a comparison instead of
        // crashing the test.
        return o ? o->GetComponent<AudioSource>()->clip->name() : "none";
    }
    World world;
};

TEST_F(AssetManagerTest, InOrderSoundsCycleFromTheirIndexAndKeepTheRunningPosition) {
    manager({{"step", true, 1, {clip("a"), clip("b"), clip("c")}}});
    std::vector<std::string> got;
    // With the index starting at 1 and three clips, the picks are 1, 2, 3 % 3 = 0 and 4 % 3 = 1.
    // The stored index counts on to 5 without being wrapped itself.
    for (int i = 0; i < 4; ++i) got.push_back(played(AssetManager::playSound("step", {}, false, 0, 1)));
    EXPECT_EQ(got, (std::vector<std::string>{"b", "c", "a", "b"}));
    EXPECT_EQ(AssetManager::clips.at("step").index, 5) << "the registry's copy moves on";
}

TEST_F(AssetManagerTest, RandomSoundsPickAnyClipAndASingleClipAlways) {
    manager({{"roar", false, 0, {clip("x"), clip("y")}}, {"one", false, 0, {clip("only")}}});
    std::set<std::string> seen;
    // The pick is random, hence the many draws: if both clips are equally likely, 40 draws miss
    // one of them with a chance of 2 in 2^40.
    for (int i = 0; i < 40; ++i) seen.insert(played(AssetManager::playSound("roar", {}, false, 0, 1)));
    EXPECT_EQ(seen, (std::set<std::string>{"x", "y"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(played(AssetManager::playSound("one", {}, false, 0, 1)), "only");
}

TEST_F(AssetManagerTest, FirstRegistrationWinsAndEmptyNamesAreSkipped) {
    manager({{"Click", true, 0, {clip("first")}}, {"", false, 0, {clip("nameless")}}});
    manager({{"Click", true, 0, {clip("second")}}});
    EXPECT_EQ(played(AssetManager::playSound("Click", {}, false, 0, 1)), "first");
    // Three entries were offered by two managers. The nameless one and the second Click are
    // dropped, which leaves one.
    EXPECT_EQ(AssetManager::clips.size(), 1u);
    EXPECT_EQ(AssetManager::playSound("missing", {}, false, 0, 1), nullptr);
}

TEST_F(AssetManagerTest, SoundObjectsCarryTheSettingsAndAreFreedWhenTheClipEnds) {
    manager({{"levelup", true, 0, {clip("up", 22050 / 2)}}});  // half a second
    GameObject* o = AssetManager::playSound("levelup", Vec3(1, 2, 3), true, 0.25f, 0.5f);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, "One Shoot");
    EXPECT_EQ(o->transform().position(), Vec3(1, 2, 3));
    auto* s = o->GetComponent<AudioSource>();
    EXPECT_TRUE(s->ignoreListenerPause);
    EXPECT_FLOAT_EQ(s->spatialBlend(), 0.25f);
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    EXPECT_FLOAT_EQ(s->minDistance(), 10);
    // 29 frames are about 0.483 s, just short of the half-second clip. The 3 frames further down
    // bring it to about 0.533 s, so neither check sits on the boundary, where rounding could tip
    // it.
    for (int i = 0; i < 29; ++i) world.Tick(1.0f / 60);
    EXPECT_EQ(o->name, "One Shoot");
    EXPECT_TRUE(s->isPlaying());
    for (int i = 0; i < 3; ++i) world.Tick(1.0f / 60);
    EXPECT_EQ(o->name, "Free One Shoot") << "back in the pool for the next sound";
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->clip, nullptr);
}

TEST_F(AssetManagerTest, PlayClipBackwardsStartsAtTheLastSampleAndLivesTheClipsLength) {
    AudioClipPtr c = clip("swoosh", 22050);  // one second
    GameObject* back = AssetManager::PlayClip(c, {}, -1);
    // A clip played backwards from sample 0 would be over at once, so it starts at index 22050 -
    // 1.
    EXPECT_EQ(back->GetComponent<AudioSource>()->timeSamples(), 22049);
    AudioSource* slow = AssetManager::PlayClip(c, {}, 0.5f)->GetComponent<AudioSource>();
    // At pitch 0.5 the one-second clip would need two seconds to sound in full. It still plays
    // after 58 frames (0.967 s) and has stopped after 62 (1.033 s), because its lifetime is not
    // stretched by the pitch.
    for (int i = 0; i < 58; ++i) world.Tick(1.0f / 60);
    EXPECT_TRUE(slow->isPlaying());
    for (int i = 0; i < 4; ++i) world.Tick(1.0f / 60);
    EXPECT_FALSE(slow->isPlaying()) << "stopped after the clip's length, halfway through the slowed sound";
    EXPECT_EQ(slow->gameObject().name, "Free One Shoot");
    EXPECT_EQ(AssetManager::PlayClip(nullptr, {}, 1), nullptr);
}

TEST_F(AssetManagerTest, TemplatesAndMaterialsByName) {
    GameObject* t = world.CreateTemplate("Spark");
    // The helper manager() is not used here: it ticks as soon as the sounds are set, which would
    // be before the template and the material are in place.
    auto* m = world.CreateGameObject("assets")->AddComponent<AssetManager>();
    m->assets = {{"spark", t, false}};
    m->materials = {{"ember", Color(1, 0.3f, 0.1f, 1)}};
    world.Tick(1.0f / 60);
    GameObject* spark = AssetManager::createAsset("spark", Vec3(0, 5, 0));
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->transform().position(), Vec3(0, 5, 0));
    ASSERT_NE(AssetManager::getMaterial("ember", {}), nullptr);
    EXPECT_EQ(AssetManager::createAsset("nothing", {}), nullptr);
    EXPECT_EQ(AssetManager::getMaterial("nothing", {}), nullptr);
}

TEST_F(AssetManagerTest, AnimSoundWithoutARunningStatePlaysNeitherDirection) {
    auto* s = world.CreateGameObject("wing")->AddComponent<AnimSound>();
    s->clips = {{"flap", clip("flap")}, {"flap", clip("flap2")}, {"roar", clip("roar")}};
    world.Tick(1.0f / 60);
    auto sounds = [&] {
        int n = 0;
        // An object marked for destruction stays in the world's list until the frame ends, so it
        // is left out of the count.
        for (const auto& o : world.objects()) n += o->name == "One Shoot" && !o->destroying();
        return n;
    };
    s->PlayForward("flap");
    s->PlayBackward("flap");
    EXPECT_EQ(sounds(), 0) << "speed 0: neither";
    s->PlayAudio("flap");
    EXPECT_EQ(sounds(), 2) << "every matching entry";
}

}  // namespace
}  // namespace ew

#include "../platform/anim/AnimTestUtil.h"
#include "platform/anim/Animator.h"

namespace ew {
namespace {

// PlayForward and PlayBackward follow the playback speed of the state on layer 0.
TEST(AnimSound, DirectionFollowsTheStatesPlaybackSpeed) {
    struct Case {
        const char* state;
        int forwardSounds, backwardSounds;
    };
    const Case cases[] = {{"Fwd", 1, 0}, {"Back", 0, 1}, {"Still", 0, 0}};
    for (const auto& c : cases) {
        // A world for each case keeps the sounds of one case out of the next one's count.
        World world;
        GameObject* o = world.CreateGameObject("wing");
        auto* anim = o->AddComponent<Animator>();
        // The state's name decides the speed written into the JSON: Fwd gives 1, Back gives -1 and
        // Still gives 0.
        anim->controller = test::controllerFromJson(
            std::string(R"({"layers": [{"states": [{"name": ")") + c.state +
                R"(", "clip": "idle", "speed": )" +
                (std::string(c.state) == "Fwd" ? "1" : std::string(c.state) == "Back" ? "-1" : "0") + "}]}]}",
            {test::clipFromJson("idle", R"({"length": 1, "loop": true, "bones": {}})")});
        auto* s = o->AddComponent<AnimSound>();
        s->clips = {{"flap", clip("flap")}};
        world.Tick(1.0f / 60);
        world.Tick(1.0f / 60);
        auto soundsWithPitch = [&](float pitch) {
            int n = 0;
            for (const auto& obj : world.objects()) {
                auto* src = obj->GetComponent<AudioSource>();
                // The pitch tells the directions apart, 1 for forward and -1 for backward, so both
                // calls can be counted in the same world. Objects without an AudioSource give a
                // null src, which is tested first.
                n += src && !obj->destroying() && src->pitch() == pitch;
            }
            return n;
        };
        s->PlayForward("flap");
        EXPECT_EQ(soundsWithPitch(1), c.forwardSounds) << c.state;
        s->PlayBackward("flap");
        EXPECT_EQ(soundsWithPitch(-1), c.backwardSounds) << c.state;
    }
}

}  // namespace
}  // namespace ew
