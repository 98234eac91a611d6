/*
 * Reads a clip's JSON into keyframe tracks and evaluates those tracks during playback. FromJson
 * hands each bone and the root to readChannels, which reads every track with readTrack; Sample and
 * RootDelta later work on the result. The loader sets up what sampling relies on: keys in time
 * order and neighbouring rotation keys on one hemisphere. The length is read before the tracks and
 * events, because their times are checked against it. Scope objects tell `ctx` which part is being
 * read, so that an error can name the place.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/LoadContext.h"
#include "platform/core/Register.h"

namespace ew {

namespace {

using json = nlohmann::json;

// A binary search, so the keys must be in time order. With keys at 0, 1 and 2 s, a time of 1 gives
// index 2: a key hit exactly begins the segment after it. The result is 0 before the first key and
// the list's size from the last key on.
template <class Key>
std::size_t segmentAfter(const std::vector<Key>& keys, float time) {
    // Index of the first key later than `time`; the caller handles both ends.
    auto it = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Key& k) { return t < k.time; });
    return static_cast<std::size_t>(it - keys.begin());
}

// Positions and Euler angles: finite, and no farther than a float keeps useful precision.
float readNumber(const json& j, LoadContext& ctx) { return readFloat(j, ctx); }

// A track is a list of [time, x, y, z]; rotations are Euler degrees.
template <class Key, class Make>
std::vector<Key> readTrack(const json& j, LoadContext& ctx, float length, Make make) {
    if (!j.is_array()) ctx.fail("expected a list of keys [time, x, y, z], got " + describeJson(j));
    // An empty vector stands for a channel that is not animated, so an empty list in the JSON
    // could not be told from an absent one.
    if (j.empty()) ctx.fail("a track needs at least one key");
    std::vector<Key> keys;
    keys.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope s(ctx, i);
        const json& k = j[i];
        if (!k.is_array() || k.size() != 4) ctx.fail("expected a key [time, x, y, z]");
        float f[4];
        for (std::size_t n = 0; n < 4; ++n) {
            LoadContext::Scope e(ctx, n);
            f[n] = readNumber(k[n], ctx);
        }
        // The slack lets through a key at the clip's end that rounding has put just beyond it:
        // with a length of 2 s, 2.00005 passes and 2.001 is refused.
        if (f[0] < 0 || f[0] > length + 1e-4f) {
            ctx.fail("key time " + k[0].dump() + " is outside the clip (0 to its length)");
        }
        // Equal times are allowed and make a jump: of two keys at 1 s, times below 1 lead up to
        // the first, and from 1 s on the second counts.
        if (!keys.empty() && f[0] < keys.back().time) ctx.fail("keys must be in time order");
        keys.push_back(Key{f[0], make(Vec3(f[1], f[2], f[3]))});
    }
    return keys;
}

struct Channels {
    std::vector<Vec3Key> position;
    std::vector<QuatKey> rotation;
};

Channels readChannels(const json& j, LoadContext& ctx, float length, const char* what) {
    if (!j.is_object()) ctx.fail("expected an object with \"position\" and/or \"rotation\", got " +
                                 describeJson(j));
    checkKeys(j, ctx, {"position", "rotation"}, what);
    Channels c;
    if (j.contains("position")) {
        LoadContext::Scope s(ctx, "position");
        c.position = readTrack<Vec3Key>(j.at("position"), ctx, length, [](Vec3 v) { return v; });
    }
    if (j.contains("rotation")) {
        LoadContext::Scope s(ctx, "rotation");
        c.rotation = readTrack<QuatKey>(j.at("rotation"), ctx, length, [](Vec3 e) { return Quat::Euler(e); });
        // Neighbouring keys on the same hemisphere, so interpolation takes the short way.
        for (std::size_t i = 1; i < c.rotation.size(); ++i) {
            Quat& q = c.rotation[i].value;
            // A quaternion and its negative are the same rotation. Going from front to back, each
            // key is compared with a neighbour that already has its final sign, so one pass aligns
            // the whole track.
            if (Quat::Dot(c.rotation[i - 1].value, q) < 0) q = Quat(-q.x, -q.y, -q.z, -q.w);
        }
    }
    if (c.position.empty() && c.rotation.empty()) ctx.fail(std::string(what) + " animates nothing");
    return c;
}

}  // namespace

Vec3 AnimationClip::Sample(const std::vector<Vec3Key>& keys, float time) {
    if (keys.empty()) return Vec3::zero();
    std::size_t i = segmentAfter(keys, time);
    if (i == 0) return keys.front().value;
    if (i == keys.size()) return keys.back().value;
    const Vec3Key& a = keys[i - 1];
    const Vec3Key& b = keys[i];
    float span = b.time - a.time;
    // In a sorted track a.time <= time < b.time holds here, so t starts at 0 and grows towards 1.
    // Keys at 1 and 3 s sampled at 2.5 s give 0.75.
    float t = span > 0 ? (time - a.time) / span : 1.0f;
    return Vec3::LerpUnclamped(a.value, b.value, t);
}

Quat AnimationClip::Sample(const std::vector<QuatKey>& keys, float time) {
    if (keys.empty()) return Quat::identity();
    std::size_t i = segmentAfter(keys, time);
    if (i == 0) return keys.front().value;
    if (i == keys.size()) return keys.back().value;
    const QuatKey& a = keys[i - 1];
    const QuatKey& b = keys[i];
    float span = b.time - a.time;
    float t = span > 0 ? (time - a.time) / span : 1.0f;
    // Keys were put on one hemisphere at load. Close keys (under about 23° apart, the usual
    // case) take the cheap normalised lerp, whose speed error there is far below a tenth of
    // a degree; keys further apart take the true spherical path.
    if (Quat::Dot(a.value, b.value) < 0.98f) return Quat::SlerpUnclamped(a.value, b.value, t);
    // Blending components shortens the quaternion, so it must be normalised: halfway between keys
    // with a dot product of 0.98 its length is about 0.995.
    Quat q(a.value.x + (b.value.x - a.value.x) * t, a.value.y + (b.value.y - a.value.y) * t,
           a.value.z + (b.value.z - a.value.z) * t, a.value.w + (b.value.w - a.value.w) * t);
    return Quat::Normalize(q);
}

// Multiplying by the inverse of the rotation at `from` turns a clip-space difference into the
// root's own frame there. A root that faces +X and travels along +X yields a move along +Z. Times
// are not wrapped here; Animator::addRootMotion splits a move that crosses a loop's end.
void AnimationClip::RootDelta(float from, float to, Vec3& deltaPosition, Quat& deltaRotation) const {
    Quat r0 = Sample(rootRotation, from);
    Quat inv = Quat::Inverse(r0);
    deltaPosition = inv * (Sample(rootPosition, to) - Sample(rootPosition, from));
    deltaRotation = Quat::Normalize(inv * Sample(rootRotation, to));
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string clipName, const json& j,
                                                       LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected a clip object, got " + describeJson(j));
    checkKeys(j, ctx, {"length", "loop", "bones", "root", "events"}, "a clip");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(clipName);
    if (!j.contains("length")) ctx.fail("a clip needs a \"length\" in seconds");
    {
        LoadContext::Scope s(ctx, "length");
        // The lower bound keeps the length above zero, since Animator::fireEvents divides event
        // times by it.
        clip->length = readFloat(j.at("length"), ctx, Range{0.001, 3600});
    }
    if (j.contains("loop")) {
        LoadContext::Scope s(ctx, "loop");
        if (!j.at("loop").is_boolean()) ctx.fail("expected true or false, got " + describeJson(j.at("loop")));
        clip->loop = j.at("loop").get<bool>();
    }
    if (j.contains("bones")) {
        LoadContext::Scope s(ctx, "bones");
        const json& bones = j.at("bones");
        if (!bones.is_object()) ctx.fail("expected an object of bone paths, got " + describeJson(bones));
        for (auto it = bones.begin(); it != bones.end(); ++it) {
            LoadContext::Scope b(ctx, it.key());
            if (it.key().empty() || it.key().front() == '/' || it.key().back() == '/') {
                ctx.fail("a bone path names children below the animator's object, like \"Hips/Spine\"");
            }
            Channels c = readChannels(it.value(), ctx, clip->length, "a bone");
            // The JSON object holds its keys sorted and unique, so there is one curve per path, in
            // path order. A state's curveBindings are indexed by position in this list.
            clip->curves.push_back(BoneCurve{it.key(), std::move(c.position), std::move(c.rotation)});
        }
    }
    if (j.contains("root")) {
        LoadContext::Scope s(ctx, "root");
        Channels c = readChannels(j.at("root"), ctx, clip->length, "the root");
        clip->rootPosition = std::move(c.position);
        clip->rootRotation = std::move(c.rotation);
    }
    if (j.contains("events")) {
        LoadContext::Scope s(ctx, "events");
        const json& list = j.at("events");
        if (!list.is_array()) ctx.fail("expected a list of events, got " + describeJson(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope e(ctx, i);
            const json& ev = list[i];
            if (!ev.is_object()) ctx.fail("expected an event {\"time\", \"function\", \"string\"}");
            checkKeys(ev, ctx, {"time", "function", "string"}, "an event");
            AnimationEvent out;
            if (!ev.contains("time")) ctx.fail("an event needs a \"time\"");
            if (!ev.contains("function")) ctx.fail("an event needs a \"function\"");
            {
                LoadContext::Scope t(ctx, "time");
                out.time = readNumber(ev.at("time"), ctx);
                if (out.time < 0 || out.time > clip->length + 1e-4f) {
                    ctx.fail("event time " + ev.at("time").dump() + " is outside the clip (0 to its length)");
                }
            }
            {
                LoadContext::Scope f(ctx, "function");
                if (!ev.at("function").is_string() || ev.at("function").get_ref<const std::string&>().empty()) {
                    ctx.fail("expected the name of the method to call");
                }
                out.function = ev.at("function").get<std::string>();
            }
            if (ev.contains("string")) {
                LoadContext::Scope a(ctx, "string");
                if (!ev.at("string").is_string()) ctx.fail("expected a string, got " + describeJson(ev.at("string")));
                out.stringParameter = ev.at("string").get<std::string>();
            }
            clip->events.push_back(std::move(out));
        }
        // Events may be listed in any order in the file, unlike keys. The stable sort keeps events
        // of equal time in file order, which is the order they fire in when playing forwards.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

}  // namespace ew
