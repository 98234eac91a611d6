/*
 * Builds sounds from short JSON descriptions and measures the samples that come out: pitch, peak
 * level, brightness and length. The tests pass their text through build and read the clip with
 * helpers that work on sample indexes, at 22050 per second, so 2205 is 0.1 s. Faulty descriptions
 * go through buildError instead, which turns the exception into text for a table of expected
 * messages. The last test leaves the inline descriptions behind and loads the game's own content
 * into the shared SoundLibrary.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/SoundLibrary.h"
#include "platform/audio/Synth.h"
#include "platform/core/ContentError.h"
#include "platform/core/LoadContext.h"

namespace ew::test {
namespace {

std::shared_ptr<AudioClip> build(const std::string& text) {
    LoadContext ctx;
    // This name is the prefix of the messages in the error table, so the two must change together.
    ctx.file = "sounds/test.json";
    return Synth::Build("test", nlohmann::json::parse(text), ctx);
}

// Only a ContentError becomes text; another type of exception passes through and fails the test.
std::string buildError(const std::string& text) {
    try {
        build(text);
    } catch (const ContentError& e) {
        return e.what();
    }
    return "";
}

// Scales so that 32767 reads as 1.0; at() throws for an index past the end.
float sample(const AudioClip& c, std::size_t i) { return static_cast<float>(c.data().at(i)) / 32767.0f; }

// Largest absolute sample in [from, to). The end is clamped to the clip, and a range with nothing
// in it gives 0.
float peak(const AudioClip& c, std::size_t from, std::size_t to) {
    float p = 0;
    for (std::size_t i = from; i < std::min(to, c.data().size()); ++i) p = std::max(p, std::fabs(sample(c, i)));
    return p;
}

/// Upward zero crossings per second over [from, to): the pitch of a plain tone.
float pitch(const AudioClip& c, std::size_t from, std::size_t to) {
    int crossings = 0;
    for (std::size_t i = from + 1; i < std::min(to, c.data().size()); ++i) {
        if (c.data()[i - 1] < 0 && c.data()[i] >= 0) ++crossings;
    }
    // Divides by the range asked for, not the clamped one, so the range must lie inside the clip.
    // Over 6615 samples one crossing is worth 22050 / 6615, about 3.3 Hz.
    return static_cast<float>(crossings) * static_cast<float>(c.frequency()) / static_cast<float>(to - from);
}

/// Energy of the first difference over the energy of the signal: 2 for white noise, small for
/// dull (low-frequency) sound, up to 4 for the brightest.
double brightness(const AudioClip& c) {
    double diff = 0, energy = 0;
    for (std::size_t i = 1; i < c.data().size(); ++i) {
        double d = sample(c, i) - sample(c, i - 1);
        diff += d * d;
        energy += static_cast<double>(sample(c, i)) * sample(c, i);
    }
    // A silent clip has no energy to divide by and gives 0.
    return energy > 0 ? diff / energy : 0;
}

TEST(Synth, OscillatorsHaveThePitchAndLevelAskedFor) {
    for (const char* wave : {"sine", "square", "saw", "triangle"}) {
        auto c = build(std::string(R"({"voices": [{"wave": ")") + wave +
                       R"(", "frequency": 441, "duration": 0.5, "volume": 0.5}]})");
        EXPECT_EQ(c->channels(), 1);
        EXPECT_EQ(c->frequency(), 22050);
        // The window runs from 0.1 s to 0.4 s of a 0.5 s tone, which keeps the note's start and
        // end out of the reading. A 441 Hz tone crosses about 132 times there, and 5 Hz of
        // tolerance allows one crossing more or less.
        EXPECT_NEAR(pitch(*c, 2205, 8820), 441, 5) << wave;
        EXPECT_NEAR(peak(*c, 2205, 8820), 0.5f, 0.08f) << wave;
    }
}

TEST(Synth, TheLengthIsTheLastVoicesEndIncludingItsRelease) {
    // The first voice ends at 0.2 + 0.1 = 0.3 s, the second at 0.25 + 0.05 + 0.2 = 0.5 s, so the
    // second decides.
    auto c = build(R"({"voices": [{"duration": 0.2, "envelope": {"release": 0.1}},
                                  {"start": 0.25, "duration": 0.05, "envelope": {"release": 0.2}}]})");
    EXPECT_NEAR(c->length(), 0.5f, 1e-3f);
    // A stated length wins over the voices: 1 s of tone is cut to 0.1 s.
    auto fixed = build(R"({"length": 0.1, "voices": [{"duration": 1}]})");
    EXPECT_NEAR(fixed->length(), 0.1f, 1e-3f);
}

TEST(Synth, TheEnvelopeRisesHoldsAndFades) {
    // 0.1 s attack, 0.1 s decay to 0.5, held to 0.4 s, then a 0.2 s release.
    auto c = build(R"({"voices": [{"frequency": 1000, "duration": 0.4,
        "envelope": {"attack": 0.1, "decay": 0.1, "sustain": 0.5, "release": 0.2}}]})");
    auto around = [&](float t) {
        auto i = static_cast<std::size_t>(t * 22050);
        // At 1000 Hz a cycle takes about 22 samples, so a window of 30 holds a full one and its
        // peak reads the envelope. The index is unsigned, so t must be late enough that i - 15
        // does not wrap.
        return peak(*c, i - 15, i + 15);
    };
    EXPECT_NEAR(around(0.05f), 0.5f, 0.05f);
    EXPECT_NEAR(around(0.1f), 1.0f, 0.05f);
    EXPECT_NEAR(around(0.3f), 0.5f, 0.05f);
    // Halfway through the release, which runs from 0.4 s to 0.6 s, half of the 0.5 sustain is
    // left.
    EXPECT_NEAR(around(0.5f), 0.25f, 0.05f);
    EXPECT_LT(peak(*c, c->data().size() - 20, c->data().size()), 0.01f);
}

TEST(Synth, SweepsAndNoteSequencesChangeThePitch) {
    auto sweep = build(R"({"voices": [{"frequency": 200, "frequencyEnd": 800, "duration": 1,
        "envelope": {"attack": 0, "release": 0}}]})");
    // Each window covers a tenth of the sweep, so its average lies a little inside the end values
    // 200 and 800. In 0.1 s one crossing is worth 10 Hz, hence the wide tolerances.
    EXPECT_NEAR(pitch(*sweep, 0, 2205), 215, 20);
    EXPECT_NEAR(pitch(*sweep, 19845, 22050), 760, 40);
    // Notes are semitones above the base frequency, 12 to a doubling, so they sound at 220, 440
    // and 880 Hz. With 0.2 s of tone and a 0.05 s gap they start 0.25 s apart, near samples 0,
    // 5513 and 11025.
    auto arpeggio = build(R"({"voices": [{"frequency": 220, "notes": [0, 12, 24], "duration": 0.2, "gap": 0.05,
        "envelope": {"attack": 0, "release": 0}}]})");
    EXPECT_NEAR(arpeggio->length(), 0.7f, 1e-3f);  // three notes, two gaps
    EXPECT_NEAR(pitch(*arpeggio, 0, 4410), 220, 6);
    EXPECT_NEAR(pitch(*arpeggio, 5513, 9923), 440, 6);
    EXPECT_NEAR(pitch(*arpeggio, 11025, 15435), 880, 6);
    EXPECT_LT(peak(*arpeggio, 4460, 5500), 1e-3f) << "silent in the gap";
}

TEST(Synth, FiltersTakeTheTopOrTheBottomOff) {
    const char* noise = R"({"voices": [{"wave": "noise", "duration": 0.5%s}]})";
    auto with = [&](const char* filter) {
        char text[256];
        // The filter text follows the duration, hence its leading comma, and the finished
        // description must fit in 255 characters.
        std::snprintf(text, sizeof text, noise, filter);
        return build(text);
    };
    auto plain = with("");
    auto low = with(R"(, "filter": {"type": "lowpass", "cutoff": 500})");
    auto high = with(R"(, "filter": {"type": "highpass", "cutoff": 5000})");
    EXPECT_NEAR(brightness(*plain), 2.0, 0.1);
    // For a pure tone the ratio is 4 * sin(pi * f / 22050)^2: about 0.02 at 500 Hz, rising to 4 at
    // 11025 Hz.
    EXPECT_LT(brightness(*low), 0.1);
    EXPECT_GT(brightness(*high), 3.0);
    auto sine = build(R"({"voices": [{"frequency": 3000, "duration": 0.3, "filter": {"type": "lowpass", "cutoff": 300}}]})");
    EXPECT_LT(peak(*sine, 2205, 4410), 0.05f) << "a tone far above the cutoff is gone";
}

TEST(Synth, TheSameDescriptionGivesTheSameSamples) {
    const char* text = R"({"voices": [{"wave": "noise", "duration": 0.1, "seed": 4}]})";
    EXPECT_EQ(build(text)->data(), build(text)->data());
    EXPECT_NE(build(text)->data(), build(R"({"voices": [{"wave": "noise", "duration": 0.1, "seed": 5}]})")->data());
}

TEST(Synth, ALoopRunsItsEndIntoItsStart) {
    auto c = build(R"({"loop": true, "crossfade": 0.1, "voices": [{"frequency": 100, "duration": 1,
        "envelope": {"attack": 0, "release": 0}}]})");
    EXPECT_NEAR(c->length(), 0.9f, 1e-3f) << "the cross-fade is folded over the start";
    // Across the loop point the signal moves no more than it does between any two samples.
    float seam = std::fabs(sample(*c, 0) - sample(*c, c->data().size() - 1));
    // The steepest step of a full-level 100 Hz sine is 2 * pi * 100 / 22050, about 0.0285 per
    // sample; the bound adds a tenth to that.
    EXPECT_LT(seam, 2 * 3.1416f * 100 / 22050 * 1.1f);
}

struct ErrorCase {
    const char* what;
    const char* text;
    const char* expected;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.what; }

class SynthErrors : public ::testing::TestWithParam<ErrorCase> {};

// The whole message is compared, so a change of wording, path or suggestion must be made in the
// table too.
TEST_P(SynthErrors, NameThePlaceAndTheFault) { EXPECT_EQ(buildError(GetParam().text), GetParam().expected); }

// Two rows rest on sums: two notes of 20 s make 40 s, over the limit of 30, and a 0.2 s cross-fade
// is longer than the 0.1 s voice it should fold.
INSTANTIATE_TEST_SUITE_P(
    Table, SynthErrors,
    ::testing::Values(
        ErrorCase{"no voices", R"({"volume": 1})", "sounds/test.json: a sound needs \"voices\""},
        ErrorCase{"misspelt key", R"({"voices": [{"frequncy": 440}]})",
                  "sounds/test.json: /voices/0/frequncy: unknown key \"frequncy\" in a voice (did you mean "
                  "\"frequency\"?)"},
        ErrorCase{"unknown wave", R"({"voices": [{"wave": "sqare"}]})",
                  "sounds/test.json: /voices/0/wave: expected one of \"sine\", \"square\", \"saw\", \"triangle\", "
                  "\"noise\", got \"sqare\" (did you mean \"square\"?)"},
        ErrorCase{"frequency out of range", R"({"voices": [{"frequency": 0}]})",
                  "sounds/test.json: /voices/0/frequency: expected a number from 1 to 20000, got 0"},
        ErrorCase{"sustain above one", R"({"voices": [{"envelope": {"sustain": 1.5}}]})",
                  "sounds/test.json: /voices/0/envelope/sustain: expected a number from 0 to 1, got 1.5"},
        ErrorCase{"filter without a type", R"({"voices": [{"filter": {"cutoff": 300}}]})",
                  "sounds/test.json: /voices/0/filter: a filter needs a \"type\""},
        ErrorCase{"text as a note", R"({"voices": [{"notes": [0, "E"]}]})",
                  "sounds/test.json: /voices/0/notes/1: expected a number of semitones, got a string"},
        ErrorCase{"far too long", R"({"voices": [{"duration": 20, "notes": [0, 0]}]})",
                  "sounds/test.json: /voices/0: the voice ends after 30 seconds"},
        ErrorCase{"loop shorter than its cross-fade", R"({"loop": true, "crossfade": 0.2, "voices": [{"duration": 0.1}]})",
                  "sounds/test.json: /crossfade: a looping sound's cross-fade must be shorter than half the sound"}));

// The game's own sounds: every one builds, is short, is heard and does not clip.
TEST(GameSounds, AreAllThereShortAudibleAndUnclipped) {
    // The library is shared, so it is emptied first; otherwise a sound loaded earlier could hide
    // one that the content lacks.
    SoundLibrary::clear();
    SoundLibrary::loadContent(EW_SOURCE_CONTENT_DIR);
    for (const char* name : {"Click", "levelup", "dead", "skill", "upgrade", "flap", "wind", "roar", "bite",
                             "firebreath", "monster_strike", "monster_death"}) {
        AudioClipPtr c = SoundLibrary::find(name);
        // Stops the test at the first absent sound, because the lines below dereference the clip.
        ASSERT_TRUE(c) << name;
        EXPECT_LE(c->length(), std::string(name) == "wind" ? 4.0f : 1.5f) << name;
        float p = peak(*c, 0, c->data().size());
        EXPECT_GT(p, 0.2f) << name << " is too quiet";
        // Samples held at full scale would read 1.0, so the peak must stay just below it.
        EXPECT_LT(p, 0.999f) << name << " clips";
    }
}

}  // namespace
}  // namespace ew::test
