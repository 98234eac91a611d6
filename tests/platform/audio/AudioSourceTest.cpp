// Listens to the loopback mix: what a player would hear, without a sound card.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflection.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace ew::test {
namespace {

constexpr int kRate = 22050;
// At 22050 Hz one tick mixes 367.5 sample frames on average; the tick counts and sample ranges in
// the tests below follow from that.
constexpr float kDt = 1.0f / 60;

/// A 440 Hz tone of `seconds`, its amplitude rising from `from` to `to`.
AudioClipPtr tone(float seconds, float from = 0.5f, float to = 0.5f) {
    const int n = static_cast<int>(seconds * kRate);
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The ramp is linear and stops one step short of `to`. Amplitudes have to stay within 0 to
        // 1, or the product with 32767 no longer fits 16 bits.
        float amp = from + (to - from) * static_cast<float>(i) / static_cast<float>(n);
        pcm[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(32767 * amp * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / kRate));
    }
    return AudioClip::Create("tone", 1, kRate, std::move(pcm));
}

/// A world that mixes into memory, with the listener pause off before and after.
struct Stage {
    World world;
    // Bound from `world`, so it must be declared after it.
    AudioSystem& audio = world.service<AudioSystem>();

    Stage() {
        AudioListener::setPause(false);
        audio.setCapture(true);
    }
    // The pause is static and outlives the world, so it is cleared here too; a destructor does
    // this even when an ASSERT leaves the test early.
    ~Stage() { AudioListener::setPause(false); }

    AudioSource* source(AudioClipPtr clip, const char* name = "Speaker") {
        auto* s = world.CreateGameObject(name)->AddComponent<AudioSource>();
        // The clip arrives after AddComponent, when play on awake has already found nothing to
        // start, so callers start the source with Play.
        s->clip = std::move(clip);
        return s;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kDt);
    }
    /// Loudest sample of the captured output in frames [from, to) (both channels).
    float peak(std::size_t from, std::size_t to) const {
        // The capture interleaves two channels: frame f sits at 2f and 2f + 1. The end is cut to
        // what was captured, and an empty range gives 0, which looks like silence, so a caller
        // must tick far enough before checking for quiet.
        const auto& c = audio.captured();
        float p = 0;
        for (std::size_t i = from * 2; i < std::min(to * 2, c.size()); ++i) p = std::max(p, std::fabs(c[i]));
        return p;
    }
    // Root mean square of one channel (0 left, 1 right) over frames [from, to), cut to the
    // capture; 0 if no frame falls in the range. Unlike a peak it weighs the whole stretch, which
    // suits comparing swelling or panned tones.
    float rms(std::size_t from, std::size_t to, int channel) const {
        const auto& c = audio.captured();
        double sum = 0;
        std::size_t n = 0;
        for (std::size_t f = from; f < to && f * 2 + 1 < c.size(); ++f, ++n) {
            double v = c[f * 2 + static_cast<std::size_t>(channel)];
            sum += v * v;
        }
        return n ? static_cast<float>(std::sqrt(sum / static_cast<double>(n))) : 0.0f;
    }
    std::size_t mixed() const { return audio.captured().size() / 2; }
};

// 1e-4 is about three steps of a 16-bit sample, so tiny residues in the mix still count as
// silence.
constexpr float kSilence = 1e-4f;

TEST(AudioSource, AClipPlaysAndStopsAfterItsLength) {
    Stage stage;
    ASSERT_TRUE(stage.audio.available());
    ASSERT_TRUE(stage.audio.loopback()) << "tests never open a sound card";
    ASSERT_EQ(stage.audio.frequency(), kRate);
    AudioSource* s = stage.source(tone(0.1f));  // 2205 frames: 6 frames of 367.5
    s->Play();
    stage.frames(5);
    EXPECT_TRUE(s->isPlaying());
    // Five ticks mix about 1837 frames, and the sixth reaches the clip's 2205.
    EXPECT_GT(s->timeSamples(), 1800);
    stage.frames(1);
    EXPECT_FALSE(s->isPlaying());
    // These ticks bring the mix to about 4410 frames, so the range after the clip's end has
    // something in it to check.
    stage.frames(6);
    EXPECT_GT(stage.peak(0, 2200), 0.2f);
    EXPECT_LT(stage.peak(2210, stage.mixed()), kSilence) << "nothing after the clip's end";
}

TEST(AudioSource, ALoopingClipKeepsPlayingAndTimeScaleDoesNotStopSound) {
    Stage stage;
    AudioSource* s = stage.source(tone(0.1f));
    s->loop = true;
    s->Play();
    Time::setTimeScale(0);
    // 30 ticks are 11025 frames, five times through the 2205-frame clip, so sound in the last 300
    // frames can only come from looping.
    stage.frames(30);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_GT(stage.peak(stage.mixed() - 300, stage.mixed()), 0.2f);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    // Two ticks add about 735 frames, so the last 300 were all mixed after Stop.
    stage.frames(2);
    EXPECT_LT(stage.peak(stage.mixed() - 300, stage.mixed()), kSilence);
}

TEST(AudioSource, NegativePitchPlaysTheClipBackwardsFromItsStartSample) {
    const AudioClipPtr rising = tone(0.2f, 0.05f, 0.9f);
    // Plays the clip on a new stage, so that captured frame 0 is the first sample played, and
    // returns the loudness of the first and last fifth. 20 ticks mix 7350 frames, more than the
    // clip's 4410, so it has ended either way.
    auto loudnessAtStartAndEnd = [&](float pitch, int startSample) {
        Stage stage;
        AudioSource* s = stage.source(rising);
        s->setPitch(pitch);
        s->setTimeSamples(startSample);
        s->Play();
        stage.frames(20);
        EXPECT_FALSE(s->isPlaying());
        const std::size_t n = static_cast<std::size_t>(rising->samples());
        return std::make_pair(stage.rms(0, n / 5, 0), stage.rms(n - n / 5, n, 0));
    };
    auto [fwdStart, fwdEnd] = loudnessAtStartAndEnd(1, 0);
    EXPECT_GT(fwdEnd, 4 * fwdStart) << "forwards the tone swells";
    // Playing backwards has to begin at the last valid index, 4409 of 4410 samples.
    auto [revStart, revEnd] = loudnessAtStartAndEnd(-1, rising->samples() - 1);
    EXPECT_GT(revStart, 4 * revEnd) << "backwards it fades";
    EXPECT_NEAR(revStart, fwdEnd, 0.05f * fwdEnd) << "the same samples, in the other order";
    // Backwards from the first sample there is nothing left to play.
    Stage stage;
    AudioSource* s = stage.source(rising);
    s->setPitch(-1);
    s->Play();
    stage.frames(2);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioSource, TurningThePitchNegativeWhilePlayingGoesBackFromWhereItIs) {
    Stage stage;
    AudioSource* s = stage.source(tone(1.0f));
    s->Play();
    stage.frames(30);  // half a second in
    const int at = s->timeSamples();
    s->setPitch(-1);
    EXPECT_NEAR(s->timeSamples(), at, 1);
    stage.frames(20);
    EXPECT_TRUE(s->isPlaying());
    // 20 ticks go back 7350 samples, from about 11025 to 3675; the tolerance allows roughly one
    // tick of drift. The 15 ticks that follow would cover 5512, more than is left.
    EXPECT_NEAR(s->timeSamples(), at - 20 * 367.5, 400);
    stage.frames(15);
    EXPECT_FALSE(s->isPlaying()) << "it ran back past the first sample";
}

TEST(AudioSource, TheListenerPauseSilencesEverySourceButThoseThatIgnoreIt) {
    Stage stage;
    AudioSource* music = stage.source(tone(2.0f), "Music");
    AudioSource* menu = stage.source(tone(2.0f), "Menu");
    menu->ignoreListenerPause = true;
    music->Play();
    stage.frames(6);
    AudioListener::setPause(true);
    stage.frames(1);
    // Cleared one tick into the pause, so the check below hears only what was mixed under it.
    // `menu` has not been started yet and cannot break the silence.
    stage.audio.clearCapture();
    stage.frames(10);
    EXPECT_LT(stage.peak(0, stage.mixed()), kSilence) << "paused: nothing is heard";
    EXPECT_TRUE(music->isPlaying()) << "a paused source still counts as playing";
    const int held = music->timeSamples();
    AudioSource* late = stage.source(tone(2.0f), "Late");
    late->Play();  // started during the pause: it waits too
    stage.frames(5);
    EXPECT_EQ(music->timeSamples(), held);
    EXPECT_LT(stage.peak(0, stage.mixed()), kSilence);
    // Started while the pause still holds; `music` and `late` are held, so any sound in the new
    // capture is from `menu`.
    menu->Play();
    stage.audio.clearCapture();
    stage.frames(5);
    EXPECT_GT(stage.peak(0, stage.mixed()), 0.2f) << "a source that ignores the pause plays on";
    menu->Stop();
    AudioListener::setPause(false);
    stage.audio.clearCapture();
    stage.frames(5);
    EXPECT_GT(music->timeSamples(), held) << "unpaused, it goes on from where it was";
    EXPECT_GT(late->timeSamples(), 0);
}

TEST(AudioSource, VolumeIsClampedToZeroToOne) {
    // Each volume gets its own stage and the same tone, so the peaks differ by volume alone. Six
    // ticks cover half of the clip, which therefore plays throughout.
    auto peakAt = [](float volume) {
        Stage stage;
        AudioSource* s = stage.source(tone(0.2f));
        s->setVolume(volume);
        s->Play();
        stage.frames(6);
        return std::make_pair(s->volume(), stage.peak(0, stage.mixed()));
    };
    auto [v1, p1] = peakAt(1);
    auto [v3, p3] = peakAt(3);
    auto [vh, ph] = peakAt(0.5f);
    auto [vn, pn] = peakAt(-2);
    EXPECT_EQ(v3, 1.0f);
    EXPECT_EQ(vn, 0.0f);
    EXPECT_NEAR(p3, p1, 1e-4f) << "above 1 is as loud as 1";
    // Volume scales amplitude linearly: half the volume gives half the peak.
    EXPECT_NEAR(ph, p1 / 2, 0.01f);
    EXPECT_LT(pn, kSilence);
    (void)v1;
    (void)vh;
}

TEST(AudioSource, SpatialBlendFadesWithDistanceAndPansFromTheListener) {
    auto levels = [](float blend, Vec3 position) {
        Stage stage;
        GameObject* cam = stage.world.CreateGameObject("Camera");
        cam->AddComponent<AudioListener>();
        cam->transform().setRotation(Quat::Euler(0, 90, 0));  // looking along +X: +Z is to its left
        AudioSource* s = stage.source(tone(0.5f));
        s->transform().setPosition(position);
        s->setSpatialBlend(blend);
        // With a minimum distance of 1, the near source at distance 1 is at full level and the far
        // one at 10 should be at 1/10 of it.
        s->setMinDistance(1);
        s->Play();
        stage.frames(10);
        return std::make_pair(stage.rms(0, stage.mixed(), 0), stage.rms(0, stage.mixed(), 1));
    };
    auto [nearL, nearR] = levels(1, {0, 0, -1});   // one unit to the listener's right
    auto [farL, farR] = levels(1, {0, 0, -10});    // ten units to its right
    auto [flatL, flatR] = levels(0, {0, 0, -10});  // 2D: position does not matter
    EXPECT_GT(nearR, 2 * nearL) << "heard on the right";
    EXPECT_NEAR(farR, nearR / 10, nearR * 0.02f) << "minDistance / distance";
    EXPECT_NEAR(flatL, flatR, 1e-4f);
    EXPECT_GT(flatL, farR);
}

TEST(AudioSource, PlaysOnAwakeAndStopsWhenItsObjectGoes) {
    Stage stage;
    GameObject* holder = stage.world.CreateGameObject("Holder");
    // The object is inactive while the component is added, so the clip can be set before the
    // source awakes; SetActive(true) then starts it at once, without a tick.
    holder->SetActive(false);
    auto* s = holder->AddComponent<AudioSource>();
    s->clip = tone(1.0f);
    // A looping source cannot end by itself, so the stop below must come from deactivating the
    // object.
    s->loop = true;
    EXPECT_FALSE(s->isPlaying());
    holder->SetActive(true);
    EXPECT_TRUE(s->isPlaying()) << "play on awake, when the object becomes active";
    stage.frames(2);
    holder->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    stage.audio.clearCapture();
    stage.frames(2);
    EXPECT_LT(stage.peak(0, stage.mixed()), kSilence);
}

}  // namespace
}  // namespace ew::test

namespace ew::test {
namespace {

// A source handed out again for another sound must carry nothing of the last one.
TEST(AudioSource, RestoreDefaultsStopsItAndLeavesEveryFieldAsANewSourceHasIt) {
    Stage stage;
    const ClassInfo* info = ClassRegistry::find("AudioSource");
    ASSERT_NE(info, nullptr);
    // Saves the reflected fields by name, so a field added to the class later is compared without
    // changing this function. upcastConst turns the pointer into the one that the field's save
    // expects.
    auto fields = [&](const AudioSource& s) {
        nlohmann::json out = nlohmann::json::object();
        for (const FieldInfo& f : info->fields) out[f.name] = f.save(info->upcastConst(&s));
        return out;
    };
    // The baseline comes from a new component rather than from values written here, so it follows
    // a change of defaults.
    const nlohmann::json fresh = fields(*stage.world.CreateGameObject("New")->AddComponent<AudioSource>());

    AudioSource* used = stage.source(tone(1.0f));
    used->loop = used->ignoreListenerPause = used->mute = true;
    used->playOnAwake = false;
    used->channel = AudioChannel::Music;
    used->maxDistance = 20;
    used->setVolume(0.3f);
    used->setPitch(-2);
    used->setSpatialBlend(0.6f);
    used->setMinDistance(7);
    used->setTimeSamples(500);
    used->Play();
    stage.frames(3);
    used->Pause();
    const nlohmann::json changed = fields(*used);
    // Each field must first differ from its default, otherwise the equality after restoreDefaults
    // would prove nothing for it. A new reflected field fails here until the test sets it above.
    for (const auto& [name, value] : fresh.items()) {
        EXPECT_NE(changed[name], value) << name << ": set it above, and put it back in restoreDefaults";
    }

    used->restoreDefaults();
    EXPECT_EQ(fields(*used), fresh);
    EXPECT_FALSE(used->isPlaying());
    EXPECT_EQ(used->timeSamples(), 0);
    // The fresh state has no clip, so the restored source needs one before it can play again.
    used->clip = tone(0.2f);
    used->Play();
    EXPECT_TRUE(used->isPlaying()) << "not left paused by the user's Pause";
    // The negative pitch and the start sample of 500 set earlier must both be gone for this to
    // hold.
    EXPECT_EQ(used->timeSamples(), 0) << "forwards from the start";
    stage.audio.clearCapture();
    stage.frames(3);
    EXPECT_GT(stage.peak(0, stage.mixed()), 0.2f);
}

}  // namespace
}  // namespace ew::test
