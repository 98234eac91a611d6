// One-off sounds share a pool of "One Shoot" objects; these listen to the loopback mix
// and look at the objects the pool hands out.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
#include "assets/SoundPool.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Register.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace ew {
namespace {

constexpr int kRate = 22050;
constexpr float kDt = 1.0f / 60;
// A peak below this counts as silence. The checks for a heard sound ask for more than 0.2, far
// above it.
constexpr float kSilence = 1e-4f;

/// A tone of `seconds` at `level`.
AudioClipPtr tone(const std::string& name, float seconds, float level = 0.5f) {
    // The fraction of a sample is cut off: 0.25 s gives 5512 samples, not 5512.5.
    const int n = static_cast<int>(seconds * kRate);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // A 440 Hz sine scaled to 16-bit samples. The default level of 0.5 peaks at about 16383,
        // half of full scale, which is loud enough for the mix to be checked by its peak.
        pcm[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(
            32767 * level * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / kRate));
    }
    return AudioClip::Create(name, 1, kRate, std::move(pcm));
}

/// Plays a sound as it goes, like a creature's death cry.
class CryOnDestroy : public Component {
    EW_COMPONENT(CryOnDestroy, Component)
  public:
    AudioClipPtr cry;
    // The sound starts while its own object is going away, so a closing scene asks the pool for an
    // object in the middle of its teardown.
    void OnDestroy() override { AssetManager::PlayClip(cry, transform().position(), 1); }
};
EW_REGISTER_COMPONENT(CryOnDestroy)

class SoundPoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AssetManager::clips.clear();
        AudioListener::setPause(false);
        // Without capture there would be no mixed output for peak() to read.
        audio.setCapture(true);
    }
    void TearDown() override {
        // The pause, the time scale and the clip registry are static and outlive the world.
        // TearDown also runs after a failed ASSERT, so a test that stops halfway does not hand
        // them on.
        AudioListener::setPause(false);
        Time::setTimeScale(1);
        AssetManager::clips.clear();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
    // The loudest sample, of either sign, since the capture was last cleared, or 0 if there is
    // none. Clear the capture right before the frames to be listened to.
    float peak() const {
        float p = 0;
        for (float v : audio.captured()) p = std::max(p, std::fabs(v));
        return p;
    }
    static AudioSource* sourceOf(GameObject* o) {
        return o ? o->GetComponent<AudioSource>() : nullptr;
    }
    int objectsNamed(const char* name) const {
        int n = 0;
        // Objects on their way out stay listed until the frame ends and must not count.
        for (const auto& o : world.objects()) n += o->name == name && !o->destroying();
        return n;
    }

    World world;
    // Both references point into the world's services, so the world has to be declared before
    // them.
    AudioSystem& audio = world.service<AudioSystem>();
    SoundPool& pool = world.service<SoundPool>();
};

TEST_F(SoundPoolTest, AFinishedSoundObjectPlaysTheNextSoundFromItsStartWithOnlyItsSettings) {
    // The entry goes straight into the registry, which saves a manager component and the frame it
    // needs to register.
    AssetManager::clips.emplace("levelup", AssetAudio{"levelup", false, 0, {tone("up", 0.25f)}});
    // Pause flag, blend and volume all differ from what PlayClip sets, so a setting left over on
    // the reused object would show in the cases below.
    GameObject* first = AssetManager::playSound("levelup", Vec3(1, 2, 3), true, 0.75f, 0.5f);
    ASSERT_NE(first, nullptr);
    frames(20);  // a third of a second: its quarter second is over
    EXPECT_EQ(first->name, "Free One Shoot");
    EXPECT_FALSE(sourceOf(first)->isPlaying());
    EXPECT_EQ(sourceOf(first)->clip, nullptr) << "a free object keeps no clip alive";

    // Each later sound gets that same object, set only as its own call says.
    struct Case {
        const char* what;
        float pitch;
        Vec3 at;
        int startSample;  // -1: the clip's last
    };
    // The backwards case leaves a pitch of -1 and a moved play position behind, which the last
    // case must not inherit.
    const Case cases[] = {{"forwards", 1, Vec3(-4, 0, 9), 0},
                          {"backwards", -1, Vec3(0, 7, 0), -1},
                          {"forwards after backwards", 1, Vec3(5, 5, 5), 0}};
    for (const Case& c : cases) {
        const AudioClipPtr clip = tone(c.what, 0.5f);
        GameObject* o = AssetManager::PlayClip(clip, c.at, c.pitch);
        ASSERT_EQ(o, first) << c.what;
        AudioSource* s = sourceOf(o);
        EXPECT_EQ(o->name, "One Shoot") << c.what;
        EXPECT_EQ(s->clip, clip) << c.what;
        EXPECT_EQ(o->transform().position(), c.at) << c.what;
        EXPECT_FLOAT_EQ(s->pitch(), c.pitch) << c.what;
        EXPECT_FLOAT_EQ(s->volume(), 1) << c.what << ": not the last sound's 0.5";
        EXPECT_FLOAT_EQ(s->spatialBlend(), 0) << c.what;
        EXPECT_FALSE(s->ignoreListenerPause) << c.what;
        EXPECT_FLOAT_EQ(s->minDistance(), 10) << c.what;
        EXPECT_TRUE(s->isPlaying()) << c.what;
        // Half a second is 11025 samples, so the backwards case starts at 11024.
        EXPECT_EQ(s->timeSamples(), c.startSample < 0 ? clip->samples() - 1 : c.startSample)
            << c.what;
        audio.clearCapture();
        frames(3);
        EXPECT_GT(peak(), 0.2f) << c.what << ": heard";
        // Together with the 3 frames above this makes 0.55 s, so the object is free again when the
        // next case asks for it.
        frames(30);  // past its half second
        EXPECT_FALSE(s->isPlaying()) << c.what;
    }
    EXPECT_EQ(pool.size(), 1u);
}

TEST_F(SoundPoolTest, ASoundStillInItsLifetimeIsNeverTakenForAnother) {
    const AudioClipPtr longClip = tone("long", 1.0f);
    GameObject* a = AssetManager::PlayClip(longClip, {}, 1);
    frames(10);
    GameObject* b = AssetManager::PlayClip(tone("short", 0.1f), {}, 1);
    EXPECT_NE(a, b);
    EXPECT_TRUE(sourceOf(a)->isPlaying());
    // Ten frames are 0.167 s, or about 3675 samples. A restart by the second sound would have put
    // the position back near 0.
    EXPECT_GT(sourceOf(a)->timeSamples(), 3000) << "the first sound went on undisturbed";
    // These ten frames outlast the second sound's 0.1 s, while the first has used only about a
    // third of its second.
    frames(10);  // b's lifetime is over, a's not
    EXPECT_EQ(AssetManager::PlayClip(tone("next", 0.1f), {}, 1), b);
    EXPECT_TRUE(sourceOf(a)->isPlaying());
    // The first sound and the reused object are both taken, so the third sound added nothing to
    // the count.
    EXPECT_EQ(pool.taken(), 2u);
}

TEST_F(SoundPoolTest, ALifetimeCountsGameTimeAsTheOldDelayedDestroyDid) {
    // The lifetime is the clip's length of game time, whatever the pitch: a slowed
    // clip is cut at it; at time scale 0 it never ends and a held source stays put.
    struct Case {
        const char* what;
        float pitch;
        float timeScale;
        bool listenerPaused;
        int frames;
        bool playingAfter, takenAfter;
    };
    // 28 frames are 0.467 s and 32 are 0.533 s, on either side of the half-second lifetime. With
    // time stopped, the audio still runs through the 60 frames, so the clip ends while its object
    // stays taken. Pausing the listener as well holds the source, which then still counts as
    // playing.
    const Case cases[] = {
        {"normal, before its end", 1, 1, false, 28, true, true},
        {"normal, after its end", 1, 1, false, 32, false, false},
        {"slowed, cut at the clip's length", 0.5f, 1, false, 32, false, false},
        {"slowed, before that", 0.5f, 1, false, 28, true, true},
        {"time stopped", 1, 0, false, 60, false, true},
        {"time stopped, listener paused", 1, 0, true, 60, true, true},
    };
    for (const Case& c : cases) {
        // Each case has a world and so a pool of its own, and the count of taken objects starts at
        // 0.
        World w;
        SoundPool& p = w.service<SoundPool>();
        // Pause and time scale are set before the sound starts, so they apply from its first
        // frame.
        AudioListener::setPause(c.listenerPaused);
        Time::setTimeScale(c.timeScale);
        GameObject* o = AssetManager::PlayClip(tone("half", 0.5f), {}, c.pitch);
        for (int i = 0; i < c.frames; ++i) w.Tick(kDt);
        EXPECT_EQ(sourceOf(o)->isPlaying(), c.playingAfter) << c.what;
        EXPECT_EQ(p.taken(), c.takenAfter ? 1u : 0u) << c.what;
        EXPECT_EQ(o->name, c.takenAfter ? "One Shoot" : "Free One Shoot") << c.what;
        AudioListener::setPause(false);
        Time::setTimeScale(1);
    }
}

TEST_F(SoundPoolTest, AFullPoolGivesTheOldestSoundAwayPreferringOneThatHasFinished) {
    const std::size_t cap = SoundPool::kCapacity;
    const AudioClipPtr longClip = tone("long", 10.0f);
    const AudioClipPtr blip = tone("blip", 0.05f);
    std::vector<GameObject*> made;
    // The first two end at once (their lifetime goes on while time stands still), the rest sound
    // on.
    Time::setTimeScale(0);
    // No lifetime runs out at time scale 0, so each call needs another object and the pool fills
    // to its cap. The 10 frames after the loop give the two 0.05 s blips time to end, while the
    // ten-second clips play on.
    for (std::size_t i = 0; i < cap; ++i)
        made.push_back(AssetManager::PlayClip(i == 1 || i == 2 ? blip : longClip, {}, 1));
    frames(10);
    ASSERT_EQ(pool.size(), cap);
    ASSERT_EQ(pool.taken(), cap);
    ASSERT_FALSE(sourceOf(made[1])->isPlaying());
    ASSERT_TRUE(sourceOf(made[0])->isPlaying());

    // Finished ones go first, oldest first; then the oldest still sounding, and so on.
    const std::size_t expected[] = {1, 2, 0, 3, 4};
    // Objects 1 and 2 have finished, so they go before 0 although 0 is older. After them age alone
    // decides. A reused object counts as the newest, which is why 3 and 4 follow and not 1 again.
    for (std::size_t want : expected) {
        const AudioClipPtr clip = tone("new", 5.0f);
        GameObject* o = AssetManager::PlayClip(clip, Vec3(1, 0, 0), 1);
        EXPECT_EQ(o, made[want]) << "expected the sound object made " << want
                                 << (want == 1 ? "st" : "th");
        EXPECT_EQ(sourceOf(o)->clip, clip);
        EXPECT_TRUE(sourceOf(o)->isPlaying());
        EXPECT_EQ(sourceOf(o)->timeSamples(), 0);
    }
    EXPECT_EQ(pool.size(), cap) << "never more than the cap";
    EXPECT_EQ(objectsNamed("One Shoot"), static_cast<int>(cap));
    EXPECT_TRUE(sourceOf(made[5])->isPlaying()) << "the others untouched";
}

TEST_F(SoundPoolTest, ASceneChangeTakesTheSoundObjectsAndTheNextSceneGetsNewOnes) {
    // The next scene is built empty, so whatever is found after the load would be left from the
    // old one.
    world.setSceneBuilder([](World&, int) {});
    Ref<GameObject> playing = AssetManager::PlayClip(tone("long", 2.0f), {}, 1);
    // One object is in use and this one will be free when the scene closes. The pool has to forget
    // both, or it could later hand out a destroyed one.
    Ref<GameObject> finished = AssetManager::PlayClip(tone("blip", 0.05f), {}, 1);
    frames(10);
    ASSERT_EQ(finished->name, "Free One Shoot");
    // The change happens within this call, so the references can be checked without another tick.
    world.LoadSceneNow(0);
    EXPECT_FALSE(playing);
    EXPECT_FALSE(finished);
    EXPECT_EQ(pool.size(), 0u);
    audio.clearCapture();
    frames(3);
    EXPECT_LT(peak(), kSilence) << "the closed scene's sound is gone";
    GameObject* next = AssetManager::PlayClip(tone("next", 1.0f), {}, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(sourceOf(next)->isPlaying());
    EXPECT_EQ(pool.size(), 1u);
}

TEST_F(SoundPoolTest, ASoundPlayedWhileTheSceneClosesGoesWithItAndLeavesThePoolUsable) {
    world.setSceneBuilder([](World&, int) {});
    AssetManager::PlayClip(tone("before", 2.0f), {}, 1);
    // Closing the scene destroys the wolf, whose OnDestroy then plays the cry through the same
    // pool that is losing its objects.
    world.CreateGameObject("Wolf")->AddComponent<CryOnDestroy>()->cry = tone("cry", 1.0f);
    frames(2);
    world.LoadSceneNow(0);
    EXPECT_EQ(objectsNamed("One Shoot"), 0) << "the cry's object went in the closing's next round";
    EXPECT_EQ(pool.size(), 0u);
    audio.clearCapture();
    frames(3);
    EXPECT_LT(peak(), kSilence);
    // No frame passes between these calls, so none of the sounds can end and each needs its own
    // object. The sizes of 3 below show that no entry of the closed scene is still counted.
    for (int i = 0; i < 3; ++i) {
        AudioSource* s = sourceOf(AssetManager::PlayClip(tone("after", 1.0f), {}, 1));
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isPlaying()) << i;
    }
    EXPECT_EQ(pool.size(), 3u);
    EXPECT_EQ(pool.taken(), 3u);
}

TEST_F(SoundPoolTest, AnObjectSomeoneElseDestroysIsReplacedNotHandedOut) {
    GameObject* a = AssetManager::PlayClip(tone("blip", 0.05f), {}, 1);
    frames(5);
    // Five frames are 0.083 s, so the 0.05 s blip is over and its object would be next in line,
    // were it not for this destruction.
    world.Destroy(a);
    GameObject* b = AssetManager::PlayClip(tone("blip", 0.05f), {}, 1);
    EXPECT_NE(a, b) << "destroyed at the frame's end: not handed out meanwhile";
    // These frames carry out the destruction and also end b's sound, which leaves b as the pool's
    // only object, free for the next call.
    frames(5);
    EXPECT_EQ(pool.size(), 1u);
    GameObject* c = AssetManager::PlayClip(tone("blip", 0.05f), {}, 1);
    EXPECT_EQ(c, b);
    EXPECT_EQ(pool.size(), 1u);
}

TEST_F(SoundPoolTest, ASoundStartedOnAReusedObjectWaitsForTheListenerPause) {
    // This first blip only serves to leave a used source behind, so that the held sound starts on
    // a reused object.
    GameObject* a = AssetManager::PlayClip(tone("blip", 0.05f), {}, 1);
    frames(5);
    AudioListener::setPause(true);
    // Game time stops together with the listener, so the held sound uses up none of its lifetime.
    Time::setTimeScale(0);
    GameObject* b = AssetManager::PlayClip(tone("held", 0.5f), {}, 1);
    ASSERT_EQ(b, a);
    audio.clearCapture();
    frames(10);
    EXPECT_LT(peak(), kSilence) << "held by the pause";
    // A held source still counts as playing. Its position of 0 shows that no sample was skipped
    // during the pause.
    EXPECT_TRUE(sourceOf(b)->isPlaying());
    EXPECT_EQ(sourceOf(b)->timeSamples(), 0);
    AudioListener::setPause(false);
    Time::setTimeScale(1);
    audio.clearCapture();
    frames(3);
    EXPECT_GT(peak(), 0.2f) << "it plays once the pause is off";
}

}  // namespace
}  // namespace ew
