/*
 * Turns a JSON sound description into a mono 16-bit clip. Build() first reads and checks the whole
 * description, with readVoice() turning each entry into a Voice, so bad content fails before a
 * sample is rendered. renderNote() then adds each note of each voice into one float buffer:
 * oscillator, filter, envelope, tremolo. Last, a looping sound has its tail folded over its head,
 * and the mix is scaled, clamped and converted. Noise comes from seeded generators, one per voice,
 * so a voice's draws do not depend on the other voices.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/LoadContext.h"
#include "platform/core/Register.h"
#include "platform/math/Random.h"

namespace ew {

namespace {

using json = nlohmann::json;

constexpr double kTwoPi = 6.283185307179586;
constexpr float kMaxSeconds = 30;  // nothing we synthesize is longer; a typo in a length is
// Synthesis runs at start-up, before the first frame: a sound's voices and notes are bounded,
// and so are the seconds of sound they render in all (notes overlap by their releases).
constexpr std::size_t kMaxVoices = 32;
constexpr std::size_t kMaxNotes = 64;
constexpr float kMaxRenderedSeconds = 120;

enum class Wave { Sine, Square, Saw, Triangle, Noise };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

// Attack, decay and release are seconds; sustain is a level from 0 to 1 that holds until the
// note's duration is over. The release comes after the duration, not inside it.
struct Envelope {
    float attack = 0.005f;  // short ramps by default, so no voice starts or ends with a click
    float decay = 0;
    float sustain = 1;
    float release = 0.02f;
};

// One voice as read from JSON, times in seconds and frequencies in Hz. Most initial values are
// also the fallbacks readVoice() passes for absent keys, so changing one here changes sounds that
// leave the key out.
struct Voice {
    Wave wave = Wave::Sine;
    float start = 0;
    float duration = 0.1f;
    float frequency = 440;
    float frequencyEnd = 0;  // 0: no sweep
    bool noiseRate = false;  // noise: frequency given, draw new values at that rate
    float duty = 0.5f;
    float volume = 1;
    Envelope env;
    float vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
    float tremoloRate = 0, tremoloDepth = 0;  // Hz, 0..1
    FilterType filter = FilterType::None;
    // A cutoffEnd of 0 means no sweep; lfoDepth is in octaves either side of the cutoff.
    float cutoff = 1000, cutoffEnd = 0, resonance = 0.7071f, lfoRate = 0, lfoDepth = 0;
    std::vector<float> notes;  // semitones above `frequency`; empty: one note
    float gap = 0;
    std::uint64_t seed = 1;

    // From the start of one note to the start of the next. The release is not included, so it can
    // sound over the following note.
    float noteSpan() const { return duration + gap; }
    std::size_t noteCount() const { return notes.empty() ? 1 : notes.size(); }
    // The gap after the last note is taken off again and its release added. Three notes of 0.1 s
    // with gap 0.05 and release 0.02, from 0, end at 3 * 0.15 - 0.05 + 0.02 = 0.42 s.
    float end() const { return start + static_cast<float>(noteCount()) * noteSpan() - gap + env.release; }
};

// A number at `key` within [lo, hi], or `fallback` when the key is absent.
float number(const json& j, const char* key, float fallback, float lo, float hi, LoadContext& ctx) {
    // The fallback is not checked against the range. The sweep ends rely on this: absent they
    // become 0, meaning no sweep, although a written value must be at least 1 or 10.
    if (!j.contains(key)) return fallback;
    LoadContext::Scope s(ctx, key);
    const json& v = j.at(key);
    if (!v.is_number()) ctx.fail("expected a number, got " + describeJson(v));
    float f = v.get<float>();
    // Written as a negation so that a NaN would fail as well.
    if (!(f >= lo && f <= hi)) {
        auto shown = [](float x) {
            std::string t = std::to_string(x);
            // Trims to_string's padding for the message: 0.500000 becomes 0.5, and 30.000000
            // becomes 30. and then 30.
            t.erase(t.find_last_not_of('0') + 1);
            if (!t.empty() && t.back() == '.') t.pop_back();
            return t;
        };
        ctx.fail("expected a number from " + shown(lo) + " to " + shown(hi) + ", got " + v.dump());
    }
    return f;
}

// Matches the string at the key against the options. A value that is not a string is treated as
// empty text, matches no option and ends in the error. Nothing is returned after ctx.fail(), so
// this relies on fail() throwing.
template <class E>
E choice(const json& j, const char* key, E fallback, std::initializer_list<std::pair<const char*, E>> options,
         LoadContext& ctx) {
    if (!j.contains(key)) return fallback;
    LoadContext::Scope s(ctx, key);
    const json& v = j.at(key);
    std::vector<std::string> names;
    std::string text = v.is_string() ? v.get<std::string>() : "";
    for (const auto& [name, value] : options) {
        if (text == name) return value;
        names.emplace_back(name);
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) list += (i ? ", \"" : "\"") + names[i] + "\"";
    std::string hint = text.empty() ? "" : closestName(text, names);
    ctx.fail("expected one of " + list + (v.is_string() ? ", got \"" + text + "\"" : ", got " + describeJson(v)) +
             (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
}

// The key must be present. The scope is opened only for the error, because callers open their own
// for the same key after this returns.
const json& object(const json& j, const char* key, LoadContext& ctx) {
    const json& v = j.at(key);
    if (!v.is_object()) {
        LoadContext::Scope s(ctx, key);
        ctx.fail("expected an object, got " + describeJson(v));
    }
    return v;
}

Voice readVoice(const json& j, std::size_t index, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected a voice object, got " + describeJson(j));
    checkKeys(j, ctx,
                {"wave", "start", "duration", "frequency", "frequencyEnd", "duty", "volume", "envelope", "vibrato",
                 "tremolo", "filter", "notes", "gap", "seed"},
                "a voice");
    Voice v;
    // Seeds differ by position, so two noise voices in one sound do not draw the same values
    // unless the file gives them the same seed.
    v.seed = index + 1;
    v.wave = choice<Wave>(j, "wave", Wave::Sine,
                          {{"sine", Wave::Sine}, {"square", Wave::Square}, {"saw", Wave::Saw},
                           {"triangle", Wave::Triangle}, {"noise", Wave::Noise}},
                          ctx);
    v.start = number(j, "start", 0, 0, kMaxSeconds, ctx);
    v.duration = number(j, "duration", v.duration, 0.001f, kMaxSeconds, ctx);
    // Recorded from the key's presence, since the default of 440 could not be told apart from a
    // written 440.
    v.noiseRate = j.contains("frequency");
    v.frequency = number(j, "frequency", v.frequency, 1, 20000, ctx);
    v.frequencyEnd = number(j, "frequencyEnd", 0, 1, 20000, ctx);
    v.duty = number(j, "duty", v.duty, 0.01f, 0.99f, ctx);
    v.volume = number(j, "volume", v.volume, 0, 4, ctx);
    v.gap = number(j, "gap", 0, 0, kMaxSeconds, ctx);
    if (j.contains("seed")) v.seed = static_cast<std::uint64_t>(number(j, "seed", 1, 0, 1e9f, ctx));
    if (j.contains("envelope")) {
        const json& e = object(j, "envelope", ctx);
        LoadContext::Scope s(ctx, "envelope");
        checkKeys(e, ctx, {"attack", "decay", "sustain", "release"}, "an envelope");
        v.env.attack = number(e, "attack", v.env.attack, 0, kMaxSeconds, ctx);
        v.env.decay = number(e, "decay", v.env.decay, 0, kMaxSeconds, ctx);
        v.env.sustain = number(e, "sustain", v.env.sustain, 0, 1, ctx);
        v.env.release = number(e, "release", v.env.release, 0, kMaxSeconds, ctx);
    }
    if (j.contains("vibrato")) {
        const json& e = object(j, "vibrato", ctx);
        LoadContext::Scope s(ctx, "vibrato");
        checkKeys(e, ctx, {"rate", "depth"}, "a vibrato");
        // These defaults apply once the object is present, so an empty vibrato object is audible,
        // while leaving it out keeps the depth at 0, which is off. Tremolo works the same way.
        v.vibratoRate = number(e, "rate", 5, 0, 100, ctx);
        v.vibratoDepth = number(e, "depth", 0.3f, 0, 24, ctx);
    }
    if (j.contains("tremolo")) {
        const json& e = object(j, "tremolo", ctx);
        LoadContext::Scope s(ctx, "tremolo");
        checkKeys(e, ctx, {"rate", "depth"}, "a tremolo");
        v.tremoloRate = number(e, "rate", 5, 0, 100, ctx);
        v.tremoloDepth = number(e, "depth", 0.5f, 0, 1, ctx);
    }
    if (j.contains("filter")) {
        const json& e = object(j, "filter", ctx);
        LoadContext::Scope s(ctx, "filter");
        checkKeys(e, ctx, {"type", "cutoff", "cutoffEnd", "resonance", "lfoRate", "lfoDepth"}, "a filter");
        if (!e.contains("type")) ctx.fail("a filter needs a \"type\"");
        v.filter = choice<FilterType>(
            e, "type", FilterType::Lowpass,
            {{"lowpass", FilterType::Lowpass}, {"highpass", FilterType::Highpass}, {"bandpass", FilterType::Bandpass}},
            ctx);
        v.cutoff = number(e, "cutoff", v.cutoff, 10, 20000, ctx);
        v.cutoffEnd = number(e, "cutoffEnd", 0, 10, 20000, ctx);
        v.resonance = number(e, "resonance", v.resonance, 0.1f, 20, ctx);
        v.lfoRate = number(e, "lfoRate", 0, 0, 100, ctx);
        v.lfoDepth = number(e, "lfoDepth", 0, 0, 8, ctx);
    }
    if (j.contains("notes")) {
        LoadContext::Scope s(ctx, "notes");
        const json& list = j.at("notes");
        if (!list.is_array() || list.empty()) ctx.fail("expected a list of semitone offsets, like [0, 4, 7, 12]");
        if (list.size() > kMaxNotes) {
            ctx.fail("a voice plays at most " + std::to_string(kMaxNotes) + " notes, got " +
                     std::to_string(list.size()));
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope n(ctx, i);
            if (!list[i].is_number()) ctx.fail("expected a number of semitones, got " + describeJson(list[i]));
            float semis = list[i].get<float>();
            // 48 semitones are four octaves, a factor of 16 up or down.
            if (semis < -48 || semis > 48) ctx.fail("a note is at most 48 semitones from the voice's frequency");
            v.notes.push_back(semis);
        }
    }
    // Checked last, because the end depends on start, duration, gap, release and the number of
    // notes together.
    if (v.end() > kMaxSeconds) ctx.fail("the voice ends after " + std::to_string(static_cast<int>(kMaxSeconds)) + " seconds");
    return v;
}

float envelopeAt(const Envelope& e, float t, float gate) {
    auto held = [&](float x) {
        if (x < e.attack) return e.attack > 0 ? x / e.attack : 1.0f;
        x -= e.attack;
        if (x < e.decay) return 1.0f - (1.0f - e.sustain) * (x / e.decay);
        return e.sustain;
    };
    if (t < gate) return held(t);
    if (e.release <= 0) return 0;
    float r = (t - gate) / e.release;
    // The release falls from the level reached at the gate, not from the sustain level, so a note
    // shorter than its attack fades out without a jump.
    return r >= 1 ? 0.0f : held(gate) * (1.0f - r);
}

// Band-limited step correction (polyBLEP): takes the worst aliasing off square and saw.
float blep(double phase, double step) {
    // The phase lies in 0..1 and step is its advance per sample; only the samples next to the wrap
    // are corrected. For step 0.1, phase 0.05 gives -0.25 and phase 0.95 gives +0.25. The value
    // suits an upward jump of 2, so callers subtract it for a downward one.
    if (phase < step) {
        double t = phase / step;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (phase > 1.0 - step) {
        double t = (phase - 1.0) / step;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0;
}

// One note of a voice into `out`, from sample `first`.
void renderNote(const Voice& v, float baseFrequency, std::size_t first, int rate, Random& noise,
                std::vector<float>& out) {
    const float gate = v.duration;
    const float span = gate + v.env.release;
    const std::size_t count = static_cast<std::size_t>(std::ceil(span * static_cast<float>(rate)));
    const double dt = 1.0 / rate;
    // Sweeps are kept as ratios to the voice's frequency, so every note sweeps by the same
    // interval: with 440 to 880, a note starting at 660 ends at 1320.
    const float sweep = v.frequencyEnd > 0 ? v.frequencyEnd / v.frequency : 1.0f;
    const float cutoffSweep = v.cutoffEnd > 0 ? v.cutoffEnd / v.cutoff : 1.0f;
    double phase = 0;
    float held = 0;
    double holdPhase = 1;  // noise: draw at once
    float low = 0, band = 0;  // filter state
    // Also stops at the end of the buffer, so notes that run past a shorter "length" are cut off.
    for (std::size_t i = 0; i < count && first + i < out.size(); ++i) {
        const float t = static_cast<float>(static_cast<double>(i) * dt);
        // Sweeps finish at the gate and hold their end value through the release. The gate is
        // never 0, as readVoice() requires at least 0.001.
        const float progress = std::min(t / gate, 1.0f);
        float f = baseFrequency * std::pow(sweep, progress);
        if (v.vibratoDepth > 0) {
            f *= std::pow(2.0f, v.vibratoDepth * static_cast<float>(std::sin(kTwoPi * v.vibratoRate * t)) / 12.0f);
        }
        // Capped at half a cycle so that blep()'s two correction windows cannot overlap when the
        // frequency passes half the sample rate.
        const double step = std::min(0.5, static_cast<double>(f) * dt);
        float s = 0;
        switch (v.wave) {
            case Wave::Sine: s = static_cast<float>(std::sin(kTwoPi * phase)); break;
            case Wave::Square:
                // The wave rises where the phase wraps and falls at the duty point, hence one
                // correction added and one subtracted. The fmod measures the phase from the
                // falling edge: for duty 0.25 it is 0 at phase 0.25.
                s = phase < v.duty ? 1.0f : -1.0f;
                s += blep(phase, step);
                s -= blep(std::fmod(phase + 1.0 - v.duty, 1.0), step);
                break;
            case Wave::Saw: s = static_cast<float>(2.0 * phase - 1.0) - blep(phase, step); break;
            case Wave::Triangle: s = static_cast<float>(1.0 - 4.0 * std::fabs(phase - 0.5)); break;
            case Wave::Noise:
                if (!v.noiseRate) {
                    held = noise.Range(-1.0f, 1.0f);
                } else {
                    // Holds each value until a full cycle has passed: at 440 Hz and a rate of
                    // 22050 that is about 50 samples. Keeping the fraction makes the average rate
                    // right even where the cycle is no whole number of samples.
                    holdPhase += step;
                    if (holdPhase >= 1) {
                        holdPhase -= std::floor(holdPhase);
                        held = noise.Range(-1.0f, 1.0f);
                    }
                }
                s = held;
                break;
        }
        // Adding up the phase keeps the wave continuous while the frequency moves; working it out
        // as frequency times time would make it jump under sweeps and vibrato.
        phase += static_cast<double>(f) * dt;
        phase -= std::floor(phase);
        if (v.filter != FilterType::None) {
            float fc = v.cutoff * std::pow(cutoffSweep, progress);
            if (v.lfoDepth > 0) fc *= std::pow(2.0f, v.lfoDepth * static_cast<float>(std::sin(kTwoPi * v.lfoRate * t)));
            // The tangent below grows without bound towards half the sample rate, so the cutoff
            // stays under it: at 22050 Hz the ceiling is 9922.5.
            fc = std::clamp(fc, 10.0f, 0.45f * static_cast<float>(rate));
            // A state-variable filter (trapezoidal form): stable under fast cutoff sweeps.
            const float g = std::tan(static_cast<float>(kTwoPi / 2) * fc / static_cast<float>(rate));
            // Damping is the inverse of the resonance: the default 0.7071 gives about 1.414, a
            // flat response without a peak at the cutoff.
            const float k = 1.0f / v.resonance;
            const float a1 = 1.0f / (1.0f + g * (g + k));
            const float v1 = a1 * (band + g * (s - low));
            const float v2 = low + g * v1;
            // Both states are updated only after v1 (band-pass) and v2 (low-pass) have been
            // computed from the old ones. The high-pass is what remains of the input, so s must
            // still be unfiltered in the next but one line.
            band = 2 * v1 - band;
            low = 2 * v2 - low;
            s = v.filter == FilterType::Lowpass ? v2 : v.filter == FilterType::Bandpass ? v1 : s - k * v1 - v2;
        }
        float amp = v.volume * envelopeAt(v.env, t, gate);
        if (v.tremoloDepth > 0) {
            // Starts at full level and dips by the depth once per cycle: a depth of 0.5 moves the
            // factor between 1 and 0.5.
            amp *= 1.0f - v.tremoloDepth * 0.5f * (1.0f - static_cast<float>(std::cos(kTwoPi * v.tremoloRate * t)));
        }
        // Added, not assigned, because voices and the releases of earlier notes overlap. The sum
        // may leave -1..1; Build() clamps it at the end.
        out[first + i] += s * amp;
    }
}

}  // namespace

std::shared_ptr<AudioClip> Synth::Build(std::string name, const json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected a sound description object, got " + describeJson(j));
    checkKeys(j, ctx, {"sampleRate", "volume", "length", "loop", "crossfade", "voices"}, "a sound");
    const int rate = static_cast<int>(number(j, "sampleRate", 22050, 8000, 48000, ctx));
    const float volume = number(j, "volume", 1, 0, 4, ctx);
    bool loop = false;
    if (j.contains("loop")) {
        LoadContext::Scope s(ctx, "loop");
        if (!j.at("loop").is_boolean()) ctx.fail("expected true or false, got " + describeJson(j.at("loop")));
        loop = j.at("loop").get<bool>();
    }
    const float crossfade = number(j, "crossfade", 0.05f, 0, 5, ctx);
    if (!j.contains("voices")) ctx.fail("a sound needs \"voices\"");
    std::vector<Voice> voices;
    {
        LoadContext::Scope s(ctx, "voices");
        const json& list = j.at("voices");
        if (!list.is_array() || list.empty()) ctx.fail("expected a list of at least one voice");
        if (list.size() > kMaxVoices) {
            ctx.fail("a sound has at most " + std::to_string(kMaxVoices) + " voices, got " +
                     std::to_string(list.size()));
        }
        float rendered = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope e(ctx, i);
            voices.push_back(readVoice(list[i], i, ctx));
            const Voice& v = voices.back();
            // Counts the time rendered, not the time heard: overlapping releases count in full and
            // gaps not at all. This bounds the work at start-up.
            rendered += static_cast<float>(v.noteCount()) * (v.duration + v.env.release);
        }
        if (rendered > kMaxRenderedSeconds) {
            ctx.fail("the voices render " + std::to_string(static_cast<int>(rendered)) +
                     " seconds of sound in all, more than " +
                     std::to_string(static_cast<int>(kMaxRenderedSeconds)));
        }
    }
    float seconds = 0;
    for (const Voice& v : voices) seconds = std::max(seconds, v.end());
    // Without "length" the sound lasts until its last voice has ended. A shorter length cuts the
    // voices; a longer one leaves silence at the end.
    seconds = number(j, "length", seconds, 0.001f, kMaxSeconds, ctx);
    std::size_t total = static_cast<std::size_t>(std::ceil(seconds * static_cast<float>(rate)));
    std::size_t fade = loop ? static_cast<std::size_t>(crossfade * static_cast<float>(rate)) : 0;
    // With the fade at most half the sound, the head being written and the tail being read never
    // overlap in the fold below.
    if (loop && fade * 2 > total) {
        LoadContext::Scope s(ctx, "crossfade");
        ctx.fail("a looping sound's cross-fade must be shorter than half the sound");
    }

    std::vector<float> mix(total, 0.0f);
    for (const Voice& v : voices) {
        // One generator runs through all notes of the voice, so each note gets different noise,
        // yet building the sound again gives the same samples.
        Random noise(v.seed);
        for (std::size_t n = 0; n < v.noteCount(); ++n) {
            float semis = v.notes.empty() ? 0.0f : v.notes[n];
            float f = v.frequency * std::pow(2.0f, semis / 12.0f);
            // Worked out from the note number rather than added up, so rounding to whole samples
            // does not pile up over a long run of notes.
            auto first = static_cast<std::size_t>(std::lround((v.start + static_cast<float>(n) * v.noteSpan()) *
                                                               static_cast<float>(rate)));
            renderNote(v, f, first, rate, noise, mix);
        }
    }
    if (fade > 0) {
        // Fold the tail over the head with equal-power weights, so the end runs into the start.
        const std::size_t keep = total - fade;
        // Sample 0 becomes almost wholly the sample at keep, which followed the last one kept, so
        // the loop goes on without a jump. The squared weights add up to 1. The result is shorter
        // by the fade: 22050 samples with a fade of 1102 leave 20948.
        for (std::size_t i = 0; i < fade; ++i) {
            float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
            float in = std::sin(x * static_cast<float>(kTwoPi / 4));
            float out = std::cos(x * static_cast<float>(kTwoPi / 4));
            mix[i] = mix[i] * in + mix[keep + i] * out;
        }
        mix.resize(keep);
    }
    std::vector<std::int16_t> pcm(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        // Volume is applied to the finished mix, so anything beyond full scale is clipped here
        // instead of wrapping round in 16 bits.
        float s = std::clamp(mix[i] * volume, -1.0f, 1.0f);
        pcm[i] = static_cast<std::int16_t>(std::lround(s * 32767.0f));
    }
    return AudioClip::Create(std::move(name), 1, rate, std::move(pcm));
}

}  // namespace ew
