/*
 * Turns parsed JSON into typed field values and reports content that does not fit. loadFields
 * matches each key to a FieldInfo and calls its load; the FieldType loaders check the shape of a
 * value and pass its numbers through readFloat or readInt. All of them share a LoadContext, whose
 * path grows and shrinks with scopes, so a failure at any depth throws a ContentError that names
 * the place. References take two steps: parseReference notes what was written, and resolve finds
 * the object once it exists.
 */
#include "platform/core/Reflection.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Register.h"
#include "platform/core/World.h"

namespace ew {

// --- classes ---

const FieldInfo* ClassInfo::field(std::string_view fieldName) const {
    for (const FieldInfo& f : fields) {
        if (f.name == fieldName) return &f;
    }
    return nullptr;
}

std::unique_ptr<Component> ClassInfo::make() const {
    if (!create) return nullptr;
    std::unique_ptr<Component> c = create();
    // The component keeps a plain pointer to its class description, so the ClassInfo must outlive
    // each component made from it.
    c->info_ = this;
    return c;
}

namespace {
// A static inside a function is built on first use, so classes can register during static
// initialisation in whatever order the files run. The transparent comparison lets find search by
// string_view without building a string.
std::map<std::string, ClassInfo*, std::less<>>& registry() {
    static std::map<std::string, ClassInfo*, std::less<>> r;
    return r;
}
}  // namespace

// The address is stored, not a copy, so the ClassInfo has to stay in place. A second class with
// the same name replaces the first.
void ClassRegistry::add(ClassInfo& info) { registry()[info.name] = &info; }

ClassInfo* ClassRegistry::find(std::string_view name) {
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::vector<ClassInfo*> ClassRegistry::all() {
    std::vector<ClassInfo*> out;
    for (auto& [name, info] : registry()) out.push_back(info);
    return out;
}

std::string closestName(std::string_view word, std::span<const std::string> candidates) {
    // Edit distance, case-insensitive; a hint only when it is close enough to be a typo.
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    std::string best;
    // Starts one above the largest distance accepted, since the test below is strict. A word of 5
    // letters allows max(2, 1) = 2 edits, one of 12 letters allows 4. On a tie the earlier
    // candidate stays, and with nothing close enough the result is empty.
    std::size_t bestDist = std::max<std::size_t>(2, word.size() / 3) + 1;
    // Two rows of the edit distance table are enough. While row i is filled, prev[j] holds the
    // cost of turning the first i - 1 letters of the word into the first j of the candidate. The
    // swap puts the finished row in prev, so the answer ends in its last cell: "sped" against
    // "speed" gives 1.
    std::vector<std::size_t> prev, cur;
    for (const std::string& cand : candidates) {
        prev.resize(cand.size() + 1);
        cur.resize(cand.size() + 1);
        for (std::size_t j = 0; j <= cand.size(); ++j) prev[j] = j;
        for (std::size_t i = 1; i <= word.size(); ++i) {
            cur[0] = i;
            for (std::size_t j = 1; j <= cand.size(); ++j) {
                std::size_t cost = lower(word[i - 1]) == lower(cand[j - 1]) ? 0 : 1;
                cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            }
            std::swap(prev, cur);
        }
        if (prev[cand.size()] < bestDist) {
            bestDist = prev[cand.size()];
            best = cand;
        }
    }
    return best;
}

// --- errors and context ---

ContentError::ContentError(std::string file, std::string pointer, std::string message)
    : std::runtime_error(file + ": " + (pointer.empty() ? "" : pointer + ": ") + message),
      file_(std::move(file)),
      pointer_(std::move(pointer)),
      message_(std::move(message)) {}

// Joins the path segments, each behind a slash: "objects" and "3" give "/objects/3", and an empty
// path gives an empty string. Escaping goes letter by letter, so a key "a/b" becomes "a~1b" and
// the tilde just added is not escaped again.
std::string LoadContext::pointer() const {
    std::string out;
    for (const std::string& seg : path) {
        out += '/';
        for (char c : seg) {
            // JSON pointer escapes.
            if (c == '~') {
                out += "~0";
            } else if (c == '/') {
                out += "~1";
            } else {
                out += c;
            }
        }
    }
    return out;
}

void LoadContext::fail(const std::string& message) const { failAt(pointer(), message); }

// Takes the place as an argument because work done after reading, such as resolve, can no longer
// use the current path. It leaves by exception, so code after a failed check can rely on the check
// having held.
void LoadContext::failAt(const std::string& where, const std::string& message) const {
    throw ContentError(file, where, message);
}

std::string describeJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "a true/false value";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        default: return "an unusable value";
    }
}

ReferenceSpec LoadContext::parseReference(const nlohmann::json& j) {
    ReferenceSpec spec;
    // Noted now, because the path will have moved on by the time resolve needs a place for its
    // message.
    spec.pointer = pointer();
    // A null is a valid reference to nothing and keeps the kind None.
    if (j.is_null()) return spec;
    if (!j.is_object()) fail("expected a reference ({\"ref\": id} or {\"template\": name}), got " +
                             describeJson(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (key != "ref" && key != "template" && key != "component") {
            // The scope adds the offending key to the path, so the message points at the key
            // rather than at the whole reference. The exception unwinds the scope and restores the
            // path.
            Scope s(*this, key);
            fail("unknown key in a reference (use \"ref\", \"template\" or \"component\")");
        }
        if (!it.value().is_string()) {
            Scope s(*this, key);
            fail("expected a string, got " + describeJson(it.value()));
        }
    }
    bool hasRef = j.contains("ref"), hasTemplate = j.contains("template");
    // The two flags are equal both when neither key is there and when both are, so one test
    // refuses both cases.
    if (hasRef == hasTemplate) fail("a reference needs exactly one of \"ref\" and \"template\"");
    spec.kind = hasRef ? ReferenceSpec::Kind::Object : ReferenceSpec::Kind::Template;
    spec.name = j.at(hasRef ? "ref" : "template").get<std::string>();
    if (j.contains("component")) spec.component = j.at("component").get<std::string>();
    if (spec.kind == ReferenceSpec::Kind::Template) templateReferences.push_back(spec);
    return spec;
}

// Works from the spec alone and returns the whole object; the component name in the spec is not
// looked at here. For an object, the table of ids must already be filled, or a valid forward
// reference would be reported as unknown.
GameObject* LoadContext::resolve(const ReferenceSpec& spec) const {
    if (spec.kind == ReferenceSpec::Kind::Object) {
        auto it = ids.find(spec.name);
        if (it == ids.end()) {
            std::vector<std::string> known;
            for (const auto& [id, obj] : ids) known.push_back(id);
            std::string hint = closestName(spec.name, known);
            failAt(spec.pointer, "no object with id \"" + spec.name + "\" in this file" +
                                     (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
        }
        return it->second;
    }
    // Each kind other than Object is looked up as a template, so a null reference has to be
    // handled before calling. Without a world no template can be found and the lookup fails.
    GameObject* t = world ? world->findTemplate(spec.name) : nullptr;
    if (!t) failAt(spec.pointer, "unknown template \"" + spec.name + "\"");
    return t;
}

// Three outcomes: a handle that no longer resolves becomes an empty one, a handle to something
// inside the copied tree becomes the handle of its copy, and a handle to something outside the
// tree is returned unchanged, so the copy shares that target.
Handle CloneContext::remap(Handle h) const {
    void* p = HandleTable::resolve(h);
    if (!p) return {};
    auto it = map.find(p);
    return it == map.end() ? h : it->second;
}

nlohmann::json saveReference(Handle h) {
    void* p = HandleTable::resolve(h);
    if (!p) return nullptr;
    return nlohmann::json{{"handle", h.index}};
}

// Expects an object, since the keys of other non-empty JSON values cannot be asked for. It stops
// at the first unknown key, so one call reports one mistake.
void checkKeys(const nlohmann::json& j, LoadContext& ctx, std::initializer_list<const char*> allowed,
               const char* what) {
    std::vector<std::string> names(allowed.begin(), allowed.end());
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(names.begin(), names.end(), it.key()) != names.end()) continue;
        LoadContext::Scope s(ctx, it.key());
        std::string hint = closestName(it.key(), names);
        ctx.fail("unknown key \"" + it.key() + "\" in " + what +
                 (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
    }
}

// Fields whose keys are absent keep the value they had, so defaults set at construction survive.
// The owner arrives untyped and must be the type that the field list describes. Loading follows
// the order of the keys in the JSON, not that of the field list, so a loader cannot count on
// another field being set already.
void loadFields(void* owner, const std::vector<FieldInfo>& fields, const nlohmann::json& j,
                LoadContext& ctx, const std::string& className, const char* skipKey) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        if (skipKey && key == skipKey) continue;
        // Stays open through the field's load, so errors in nested values carry this key in their
        // path as well.
        LoadContext::Scope scope(ctx, key);
        const FieldInfo* field = nullptr;
        for (const FieldInfo& f : fields) {
            if (f.name == key) {
                field = &f;
                break;
            }
        }
        if (!field) {
            std::vector<std::string> names;
            for (const FieldInfo& f : fields) names.push_back(f.name);
            std::string hint = closestName(key, names);
            ctx.fail("unknown field \"" + key + "\" in " + className +
                     (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
        }
        field->load(owner, it.value(), ctx);
    }
}

// --- numbers ---

namespace {

// Limits as a person writes them: 179, 0.001, -2147483648.
std::string shownNumber(double x) {
    // Below 1e15 a whole number fits a long long with room to spare, so the cast is exact. Other
    // values go through the JSON writer, which prints 0.001 where std::to_string would print
    // 0.001000.
    if (x == std::trunc(x) && std::fabs(x) < 1e15) return std::to_string(static_cast<long long>(x));
    return nlohmann::json(x).dump();
}

// The caller's range wins over the field's, and the field's over the type's; they are not
// intersected. The result refers to one of the arguments or to the context's range, so it must not
// outlive them.
const Range& limitsOf(const std::optional<Range>& given, const LoadContext& ctx, const Range& type) {
    if (given) return *given;
    return ctx.range ? *ctx.range : type;
}

constexpr Range kFloatRange{-kFloatLimit, kFloatLimit};
constexpr Range kIntRange{-2147483648.0, 2147483647.0};

}  // namespace

float readFloat(const nlohmann::json& j, LoadContext& ctx, std::optional<Range> range) {
    if (!j.is_number()) ctx.fail("expected a number, got " + describeJson(j));
    const Range& r = limitsOf(range, ctx, kFloatRange);
    // Compared before the conversion: 1e300 would be an infinite float.
    const double d = j.get<double>();
    // Written as a negated "inside" test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(d >= r.min && d <= r.max)) {
        ctx.fail("expected a number from " + shownNumber(r.min) + " to " + shownNumber(r.max) +
                 ", got " + j.dump());
    }
    return static_cast<float>(d);
}

int readInt(const nlohmann::json& j, LoadContext& ctx, std::optional<Range> range) {
    if (!j.is_number()) ctx.fail("expected a whole number, got " + describeJson(j));
    const Range& r = limitsOf(range, ctx, kIntRange);
    // A double holds each 32-bit int exactly, so going through it loses nothing within the limits.
    const double d = j.get<double>();
    // A number such as 2.0 passes because it has no fraction. So does 1e300, which the limits
    // below then refuse.
    if (j.is_number_float() && d != std::trunc(d)) ctx.fail("expected a whole number, got " + j.dump());
    // Compared as a double, before any conversion to int can overflow.
    if (!(d >= std::max(r.min, kIntRange.min) && d <= std::min(r.max, kIntRange.max))) {
        ctx.fail("expected a whole number from " + shownNumber(r.min) + " to " + shownNumber(r.max) +
                 ", got " + j.dump());
    }
    // The test above narrows both ends to the limits of int even where the field's range is wider,
    // so a field allowing up to 1e12 still cannot make this cast overflow.
    return static_cast<int>(d);
}

// --- basic field types ---

namespace {

float number(const nlohmann::json& j, LoadContext& ctx) { return readFloat(j, ctx); }

// Reads a list of exactly N numbers, with each element under its own index in the path, so a bad y
// in a position is reported at ".../1". The limits of the field apply to each element separately.
// For a list of the wrong length the message adds the length it has.
template <std::size_t N>
std::array<float, N> numbers(const nlohmann::json& j, LoadContext& ctx, const char* what) {
    if (!j.is_array() || j.size() != N) {
        ctx.fail(std::string("expected ") + what + ", got " + describeJson(j) +
                 (j.is_array() ? " of " + std::to_string(j.size()) : ""));
    }
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        LoadContext::Scope s(ctx, i);
        out[i] = number(j[i], ctx);
    }
    return out;
}

}  // namespace

const char* FieldType<bool>::name() { return "true/false"; }
void FieldType<bool>::load(bool& v, const nlohmann::json& j, LoadContext& ctx) {
    // Numbers are not converted, so 0 and 1 are refused here.
    if (!j.is_boolean()) ctx.fail("expected true or false, got " + describeJson(j));
    v = j.get<bool>();
}
nlohmann::json FieldType<bool>::save(const bool& v) { return v; }

const char* FieldType<int>::name() { return "whole number"; }
void FieldType<int>::load(int& v, const nlohmann::json& j, LoadContext& ctx) { v = readInt(j, ctx); }
nlohmann::json FieldType<int>::save(const int& v) { return v; }

const char* FieldType<float>::name() { return "number"; }
void FieldType<float>::load(float& v, const nlohmann::json& j, LoadContext& ctx) { v = number(j, ctx); }
nlohmann::json FieldType<float>::save(const float& v) { return v; }

const char* FieldType<std::string>::name() { return "string"; }
void FieldType<std::string>::load(std::string& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string, got " + describeJson(j));
    v = j.get<std::string>();
}
nlohmann::json FieldType<std::string>::save(const std::string& v) { return v; }

const char* FieldType<Vec2>::name() { return "[x, y]"; }
void FieldType<Vec2>::load(Vec2& v, const nlohmann::json& j, LoadContext& ctx) {
    auto a = numbers<2>(j, ctx, "[x, y]");
    v = Vec2(a[0], a[1]);
}
// Plain numbers in braces make a JSON array, the same form that load reads back.
nlohmann::json FieldType<Vec2>::save(const Vec2& v) { return {v.x, v.y}; }

const char* FieldType<Vec3>::name() { return "[x, y, z]"; }
void FieldType<Vec3>::load(Vec3& v, const nlohmann::json& j, LoadContext& ctx) {
    auto a = numbers<3>(j, ctx, "[x, y, z]");
    v = Vec3(a[0], a[1], a[2]);
}
nlohmann::json FieldType<Vec3>::save(const Vec3& v) { return {v.x, v.y, v.z}; }

const char* FieldType<Vec4>::name() { return "[x, y, z, w]"; }
void FieldType<Vec4>::load(Vec4& v, const nlohmann::json& j, LoadContext& ctx) {
    auto a = numbers<4>(j, ctx, "[x, y, z, w]");
    v = Vec4(a[0], a[1], a[2], a[3]);
}
nlohmann::json FieldType<Vec4>::save(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

const char* FieldType<Quat>::name() { return "Euler angles [x, y, z]"; }
void FieldType<Quat>::load(Quat& v, const nlohmann::json& j, LoadContext& ctx) {
    // Exactly three numbers are accepted, so a list of four raw quaternion components fails
    // instead of being read as angles.
    auto a = numbers<3>(j, ctx, "Euler angles in degrees [x, y, z]");
    v = Quat::Euler(a[0], a[1], a[2]);
}
nlohmann::json FieldType<Quat>::save(const Quat& v) {
    Vec3 e = v.eulerAngles();
    return {e.x, e.y, e.z};
}

const char* FieldType<Color>::name() { return "colour"; }
// Tries the forms in turn: a string is parsed as hex, a list of three gets alpha 1, and the rest
// goes to the four-number reader, whose message names the accepted forms. Channels in lists follow
// the field's limits, or the wide float limits if it has none, so values above 1 can pass.
void FieldType<Color>::load(Color& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        auto c = Color::FromHex(j.get<std::string>());
        if (!c) ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + j.get<std::string>() + "\"");
        v = *c;
        return;
    }
    if (j.is_array() && j.size() == 3) {
        auto a = numbers<3>(j, ctx, "[r, g, b]");
        v = Color(a[0], a[1], a[2], 1);
        return;
    }
    auto a = numbers<4>(j, ctx, "a colour \"#RRGGBB\", [r, g, b] or [r, g, b, a]");
    v = Color(a[0], a[1], a[2], a[3]);
}
nlohmann::json FieldType<Color>::save(const Color& v) { return {v.r, v.g, v.b, v.a}; }

const char* FieldType<Color32>::name() {
    return "colour in bytes";
}

void FieldType<Color32>::load(Color32& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_string()) {
        auto c = Color::FromHex(j.get<std::string>());
        if (!c) {
            ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" +
                     j.get<std::string>() + "\"");
        }
        v = Color32::FromColor(*c);
        return;
    }
    const char* expected = "a colour \"#RRGGBBAA\" or [r, g, b(, a)] with bytes 0..255";
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) {
        ctx.fail(std::string("expected ") + expected + ", got " + describeJson(j));
    }
    // Alpha starts at 255, so a list of three gives an opaque colour.
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < j.size(); ++i) {
        // The integer test also turns away 1.0 and 0.5, so a colour written in fractions is
        // reported rather than cut down to bytes. The range is checked before the narrowing cast,
        // where 256 would wrap to 0.
        if (!j[i].is_number_integer() || j[i].get<long long>() < 0 || j[i].get<long long>() > 255) {
            ctx.fail(std::string("expected ") + expected + ", got " + j.dump());
        }
        bytes[i] = static_cast<std::uint8_t>(j[i].get<long long>());
    }
    v = Color32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

nlohmann::json FieldType<Color32>::save(const Color32& v) {
    return {v.r, v.g, v.b, v.a};
}

const char* FieldType<AnimationCurve>::name() { return "curve"; }
void FieldType<AnimationCurve>::load(AnimationCurve& v, const nlohmann::json& j, LoadContext& ctx) {
    // {"keys": [[time, value, inTangent, outTangent], …], "pre": "clamp", "post": "loop"}
    // or just the list of keys; tangents may be left out (0).
    const nlohmann::json* keys = &j;
    // Starts from a fresh curve, so keys already in the field do not mix with the loaded ones, and
    // wrap modes that are not given fall back to their defaults.
    v = AnimationCurve();
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "keys" && it.key() != "pre" && it.key() != "post") {
                LoadContext::Scope s(ctx, it.key());
                ctx.fail("unknown key in a curve (use \"keys\", \"pre\" and \"post\")");
            }
        }
        if (!j.contains("keys")) ctx.fail("a curve needs \"keys\"");
        // Both forms meet here: the pointer moves from the whole value to its list of keys,
        // without copying, and the code below reads either one alike.
        keys = &j.at("keys");
        auto wrap = [&](const char* key, WrapMode& out) {
            // An absent mode is not an error and leaves the default in place.
            if (!j.contains(key)) return;
            LoadContext::Scope s(ctx, key);
            const auto& w = j.at(key);
            std::string text = w.is_string() ? w.get<std::string>() : "";
            if (text == "clamp") {
                out = WrapMode::Clamp;
            } else if (text == "loop") {
                out = WrapMode::Loop;
            } else if (text == "pingpong") {
                out = WrapMode::PingPong;
            } else {
                ctx.fail("expected \"clamp\", \"loop\" or \"pingpong\"");
            }
        };
        wrap("pre", v.preWrapMode);
        wrap("post", v.postWrapMode);
    }
    LoadContext::Scope s(ctx, "keys");
    if (!keys->is_array()) ctx.fail("expected a list of keys, got " + describeJson(*keys));
    // Keys are inserted in time order one by one: a huge list would take quadratic time.
    constexpr std::size_t kMaxKeys = 1000;
    if (keys->size() > kMaxKeys) {
        ctx.fail("a curve has at most " + std::to_string(kMaxKeys) + " keys, got " +
                 std::to_string(keys->size()));
    }
    for (std::size_t i = 0; i < keys->size(); ++i) {
        LoadContext::Scope k(ctx, i);
        const auto& key = (*keys)[i];
        if (!key.is_array() || key.size() < 2 || key.size() > 4) {
            ctx.fail("expected a key [time, value, inTangent, outTangent]");
        }
        // Positions that are left out stay 0, so [0.5, 2] becomes a key at time 0.5 with value 2
        // and flat tangents.
        float f[4] = {0, 0, 0, 0};
        for (std::size_t n = 0; n < key.size(); ++n) {
            LoadContext::Scope e(ctx, n);
            f[n] = number(key[n], ctx);
        }
        v.AddKey(Keyframe{f[0], f[1], f[2], f[3]});
    }
}
nlohmann::json FieldType<AnimationCurve>::save(const AnimationCurve& v) {
    nlohmann::json keys = nlohmann::json::array();
    // Writes all four numbers of each key, including tangents that were left out when the curve
    // was read.
    for (const Keyframe& k : v.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return {{"keys", keys}};
}

}  // namespace ew
