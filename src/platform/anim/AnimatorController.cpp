/*
 * Turns the JSON of an animator controller into the index-based data an Animator plays, and
 * reports bad input together with its place in the JSON. FromJson reads the parameters before the
 * layers, because conditions and speed parameters are stored as indices into the parameter list;
 * transition targets stay names until the states of their layer are known. Last, it numbers the
 * clips' bone paths across the whole controller. The readers share one LoadContext, whose path
 * follows the nesting through Scope objects, and code after a ctx.fail counts on it not returning.
 * The field type at the end loads and saves a controller reference by name.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/anim/StateMachineBehaviour.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Register.h"

namespace ew {

namespace {

using json = nlohmann::json;

// The result refers into `j`, so it holds only as long as `j` does. `what` carries its article,
// giving messages like: a layer needs "states".
const json& member(const json& j, const char* key, LoadContext& ctx, const char* what) {
    if (!j.contains(key)) ctx.fail(std::string(what) + " needs \"" + key + "\"");
    return j.at(key);
}

// The type is tested first so that a mismatch is reported through ctx with its path, instead of as
// the JSON library's own type exception.
std::string stringValue(const json& j, LoadContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string, got " + describeJson(j));
    return j.get<std::string>();
}

float numberValue(const json& j, LoadContext& ctx) { return readFloat(j, ctx); }

bool boolValue(const json& j, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected true or false, got " + describeJson(j));
    return j.get<bool>();
}

// The suggestion comes from closestName; when that returns an empty string the message ends after
// the quoted name.
std::string unknownName(const char* what, const std::string& name, const std::vector<std::string>& known) {
    std::string hint = closestName(name, known);
    return std::string("unknown ") + what + " \"" + name + "\"" +
           (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)");
}

const char* typeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Accepts a short form, "Speed": "float", and a long one, "Speed": {"type": "float", "default":
// 1.5}. Objects of nlohmann::json iterate in sorted key order, so a parameter's index follows its
// name's sort order, not its position in the text; adding a parameter can shift the indices of
// others.
void readParameters(AnimatorController& c, const json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected an object of parameter name → type, got " + describeJson(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        LoadContext::Scope s(ctx, it.key());
        AnimatorParameter p;
        p.name = it.key();
        p.nameHash = Animator::StringToHash(p.name);
        // In the short form the value itself is the type; in the long form this is redirected to
        // the "type" member.
        const json* typeJson = &it.value();
        const json* defaultJson = nullptr;
        if (it.value().is_object()) {
            checkKeys(it.value(), ctx, {"type", "default"}, "a parameter");
            typeJson = &member(it.value(), "type", ctx, "a parameter");
            if (it.value().contains("default")) defaultJson = &it.value().at("default");
        }
        // Shared by both forms, which differ only in the error path: the long form adds a "type"
        // segment around the call. A type that is not a string becomes "" here and so ends in the
        // same failure as an unknown word.
        auto readType = [&] {
            std::string type = typeJson->is_string() ? typeJson->get<std::string>() : "";
            if (type == "float") {
                p.type = AnimatorParameterType::Float;
            } else if (type == "int") {
                p.type = AnimatorParameterType::Int;
            } else if (type == "bool") {
                p.type = AnimatorParameterType::Bool;
            } else if (type == "trigger") {
                p.type = AnimatorParameterType::Trigger;
            } else {
                ctx.fail("expected a parameter type \"float\", \"int\", \"bool\" or \"trigger\"");
            }
        };
        if (it.value().is_object()) {
            LoadContext::Scope t(ctx, "type");
            readType();
        } else {
            readType();
        }
        // Must come after readType, since the type picks how the default is read. Without a
        // default the parameter keeps the values it was constructed with.
        if (defaultJson) {
            LoadContext::Scope d(ctx, "default");
            switch (p.type) {
                case AnimatorParameterType::Float: p.defaultFloat = numberValue(*defaultJson, ctx); break;
                case AnimatorParameterType::Int: p.defaultInt = readInt(*defaultJson, ctx); break;
                case AnimatorParameterType::Bool: p.defaultBool = boolValue(*defaultJson, ctx); break;
                case AnimatorParameterType::Trigger: ctx.fail("a trigger has no default (it starts unset)");
            }
        }
        // Keys within one object are distinct, so a match means two different names with the same
        // hash. That is refused because parameterIndex tells parameters apart by hash alone and
        // would never reach the second one.
        for (const AnimatorParameter& other : c.parameters) {
            if (other.nameHash == p.nameHash) ctx.fail("parameter \"" + p.name + "\" has the same hash as \"" + other.name + "\"");
        }
        c.parameters.push_back(std::move(p));
    }
}

// The array's length selects the form: one element for a set trigger or true bool, two for a bool
// against true or false, three for a number comparison. With an int Skill, ["Skill", "==", 2]
// gives mode Equals and threshold 2; ["isMoving", false] gives IfNot. The parameters of `c` must
// be complete by now, as the name is turned into an index at once.
AnimatorCondition readCondition(const AnimatorController& c, const json& j, LoadContext& ctx) {
    // ["Attack"]  ["isMoving", false]  ["Speed", ">", 0.5]  ["Skill", "==", 2]
    if (!j.is_array() || j.empty() || j.size() > 3 || !j[0].is_string()) {
        ctx.fail("expected a condition [\"trigger or bool\"], [\"bool\", true/false] or "
                 "[\"parameter\", \">\" / \"<\" / \"==\" / \"!=\", number]");
    }
    AnimatorCondition cond;
    const std::string pname = j[0].get<std::string>();
    cond.parameter = c.parameterIndex(Animator::StringToHash(pname));
    // The text is compared as well as the hash, so a misspelt name that happens to share a hash
    // with a parameter is still refused. The negative index is tested first, which keeps it from
    // being used as a subscript.
    if (cond.parameter < 0 || c.parameters[static_cast<std::size_t>(cond.parameter)].name != pname) {
        std::vector<std::string> known;
        for (const auto& p : c.parameters) known.push_back(p.name);
        LoadContext::Scope s(ctx, 0);
        ctx.fail(unknownName("parameter", pname, known));
    }
    const AnimatorParameter& p = c.parameters[static_cast<std::size_t>(cond.parameter)];
    cond.isFloat = p.type == AnimatorParameterType::Float;
    // Type and name for the messages below, such as: int "Skill".
    const std::string kind = std::string(typeName(p.type)) + " \"" + p.name + "\"";
    if (j.size() == 1) {
        if (p.type != AnimatorParameterType::Trigger && p.type != AnimatorParameterType::Bool) {
            ctx.fail("the " + kind + " needs a comparison, like [\"" + p.name + "\", \">\", 0.5]");
        }
        cond.mode = AnimatorConditionMode::If;
        return cond;
    }
    if (j.size() == 2) {
        LoadContext::Scope s(ctx, 1);
        // Only bools get past this test. Triggers and numbers each get a message showing the form
        // that suits them.
        if (p.type != AnimatorParameterType::Bool) {
            ctx.fail(p.type == AnimatorParameterType::Trigger
                         ? "a trigger condition is just [\"" + p.name + "\"]"
                         : "the " + kind + " needs a comparison, like [\"" + p.name + "\", \">\", 0.5]");
        }
        cond.mode = boolValue(j[1], ctx) ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot;
        return cond;
    }
    // From here on there are three elements, which only floats and ints may have; a bool or
    // trigger is sent back to its shorter form.
    if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) {
        ctx.fail("the " + kind + " is tested with " +
                 (p.type == AnimatorParameterType::Bool ? "[\"" + p.name + "\", true] or [\"" + p.name + "\", false]"
                                                        : "[\"" + p.name + "\"]"));
    }
    {
        // The inner block ends this scope before the one for element 2 opens. Without it, an error
        // in the number would be reported at 1 followed by 2, a place that does not exist.
        LoadContext::Scope s(ctx, 1);
        std::string op = j[1].is_string() ? j[1].get<std::string>() : "";
        if (op == ">") {
            cond.mode = AnimatorConditionMode::Greater;
        } else if (op == "<") {
            cond.mode = AnimatorConditionMode::Less;
        } else if (op == "==" || op == "!=") {
            // Equality is refused for floats only; ints may use all four operators.
            if (p.type == AnimatorParameterType::Float) {
                ctx.fail("floats are compared with \">\" or \"<\", not \"" + op + "\"");
            }
            cond.mode = op == "==" ? AnimatorConditionMode::Equals : AnimatorConditionMode::NotEqual;
        } else {
            ctx.fail("expected \">\", \"<\", \"==\" or \"!=\"");
        }
    }
    LoadContext::Scope s(ctx, 2);
    cond.threshold = numberValue(j[2], ctx);
    if (p.type == AnimatorParameterType::Int && cond.threshold != static_cast<float>(static_cast<int>(cond.threshold))) {
        ctx.fail("the int \"" + p.name + "\" is compared with a whole number");
    }
    return cond;
}

// The destination comes back as a name: it is resolved once every state of the layer is known.
AnimatorTransition readTransition(const AnimatorController& c, const json& j, LoadContext& ctx, bool anyState,
                                  std::string& destination) {
    // Reads one entry of a state's "transitions" or of the layer's "anyState" list; `anyState`
    // decides which keys are allowed. The caller has to fill in t.destination from the name handed
    // back.
    if (!j.is_object()) ctx.fail("expected a transition object, got " + describeJson(j));
    checkKeys(j, ctx, {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"},
                "a transition");
    AnimatorTransition t;
    {
        LoadContext::Scope s(ctx, "to");
        destination = stringValue(member(j, "to", ctx, "a transition"), ctx);
    }
    if (j.contains("conditions")) {
        LoadContext::Scope s(ctx, "conditions");
        const json& list = j.at("conditions");
        if (!list.is_array()) ctx.fail("expected a list of conditions, got " + describeJson(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope e(ctx, i);
            t.conditions.push_back(readCondition(c, list[i], ctx));
        }
    }
    if (j.contains("exitTime")) {
        LoadContext::Scope s(ctx, "exitTime");
        if (anyState) ctx.fail("a transition from any state has no exit time");
        // A flag of its own is needed because 0 is a legal exit time and could not be told apart
        // from an absent one.
        t.hasExitTime = true;
        t.exitTime = numberValue(j.at("exitTime"), ctx);
        if (t.exitTime < 0) ctx.fail("an exit time is 0 or more");
    }
    if (j.contains("duration")) {
        LoadContext::Scope s(ctx, "duration");
        t.duration = numberValue(j.at("duration"), ctx);
        if (t.duration < 0) ctx.fail("a blend time is 0 or more seconds");
    }
    if (j.contains("offset")) {
        LoadContext::Scope s(ctx, "offset");
        t.offset = numberValue(j.at("offset"), ctx);
        if (t.offset < 0 || t.offset > 1) ctx.fail("an offset is a normalised time from 0 to 1");
    }
    if (j.contains("canTransitionToSelf")) {
        LoadContext::Scope s(ctx, "canTransitionToSelf");
        // The key itself is refused on an ordinary state's transition, even with the value false.
        if (!anyState) ctx.fail("only transitions from any state may restart their own state");
        t.canTransitionToSelf = boolValue(j.at("canTransitionToSelf"), ctx);
    }
    // An empty "conditions" list counts as none: {"to": "Idle", "conditions": []} fails, but
    // passes once "exitTime": 0.9 is added. As any-state transitions may not have an exit time,
    // they need at least one condition.
    if (!t.hasExitTime && t.conditions.empty()) {
        ctx.fail("a transition needs conditions or an exit time (otherwise it would fire every frame)");
    }
    return t;
}

// Creates an object of the named class and fills its fields from the same JSON object. The result
// is const because it is part of the controller's data; an Animator keeps its own instances in
// `behaviours_`.
std::shared_ptr<const StateMachineBehaviour> readBehaviour(const json& j, LoadContext& ctx) {
    if (!j.is_object() || !j.contains("type")) ctx.fail("expected a behaviour {\"type\": class name, fields…}");
    std::string type;
    {
        LoadContext::Scope s(ctx, "type");
        type = stringValue(j.at("type"), ctx);
    }
    ClassInfo* info = ClassRegistry::find(type);
    std::unique_ptr<Component> made = info ? info->make() : nullptr;
    // A dynamic_cast of null gives null, so the one test below covers both a class that is not
    // registered and one that is not a StateMachineBehaviour. `info` then tells the two apart for
    // the message.
    auto* behaviour = dynamic_cast<StateMachineBehaviour*>(made.get());
    if (!behaviour) {
        std::vector<std::string> names;
        for (ClassInfo* ci : ClassRegistry::all()) {
            if (ci->create) names.push_back(ci->name);
        }
        LoadContext::Scope s(ctx, "type");
        if (info) ctx.fail("\"" + type + "\" is not a state behaviour (it must derive from StateMachineBehaviour)");
        ctx.fail(unknownName("state behaviour", type, names));
    }
    // `made` still owns the object here, so an exception thrown while the fields load destroys it.
    loadFields(info->upcast(behaviour), info->fields, j, ctx, type, "type");
    // A controller is not tied to a scene, so anything loadFields put off for later is an error.
    // The list is emptied before failing so that no entry for this discarded object stays in the
    // context.
    if (!ctx.deferred.empty()) {
        ctx.deferred.clear();
        ctx.fail("a state behaviour's fields cannot refer to scene objects or templates");
    }
    // Ownership passes from the unique_ptr to the shared_ptr. Without the release both would
    // delete the object.
    made.release();
    return std::shared_ptr<const StateMachineBehaviour>(behaviour);
}

// Works in two passes: first the states and transitions are read with targets as names, then the
// names become indices. That lets state 0 lead to state 3, which has not been read yet at that
// point.
void readLayer(AnimatorController& c, AnimatorLayer& layer, const json& j, LoadContext& ctx,
               const AnimatorController::ClipLookup& clips) {
    if (!j.is_object()) ctx.fail("expected a layer object, got " + describeJson(j));
    checkKeys(j, ctx, {"name", "weight", "defaultState", "states", "anyState"}, "a layer");
    if (j.contains("name")) {
        LoadContext::Scope s(ctx, "name");
        layer.name = stringValue(j.at("name"), ctx);
    }
    if (j.contains("weight")) {
        LoadContext::Scope s(ctx, "weight");
        layer.weight = numberValue(j.at("weight"), ctx);
        if (layer.weight < 0 || layer.weight > 1) ctx.fail("a layer's weight is from 0 to 1");
    }
    // A transition waiting for its target: where to store the index, the name to look up, and the
    // JSON path to report if the name is unknown.
    struct Named {
        AnimatorTransition* t;
        std::string to;
        std::vector<std::string> path;
    };
    std::vector<Named> named;
    std::vector<std::vector<std::string>> destinations;  // per state, per transition
    {
        const json& states = member(j, "states", ctx, "a layer");
        LoadContext::Scope s(ctx, "states");
        if (!states.is_array() || states.empty()) ctx.fail("expected a list of at least one state");
        // Sized once, before any state is read, so that references and pointers to the states hold
        // for the rest of the function.
        layer.states.resize(states.size());
        destinations.resize(states.size());
        for (std::size_t i = 0; i < states.size(); ++i) {
            LoadContext::Scope e(ctx, i);
            const json& sj = states[i];
            if (!sj.is_object()) ctx.fail("expected a state object, got " + describeJson(sj));
            checkKeys(sj, ctx, {"name", "tag", "clip", "speed", "speedParameter", "behaviours", "transitions"},
                        "a state");
            AnimatorState& st = layer.states[i];
            {
                LoadContext::Scope n(ctx, "name");
                st.name = stringValue(member(sj, "name", ctx, "a state"), ctx);
                st.nameHash = Animator::StringToHash(st.name);
                // Names are compared by hash, since stateIndex finds a state by its hash alone.
                // Checking the earlier states is enough, as each later one is checked against this
                // one in turn. Another layer may use the same name.
                for (std::size_t k = 0; k < i; ++k) {
                    if (layer.states[k].nameHash == st.nameHash) {
                        ctx.fail("a state named \"" + st.name + "\" exists already in this layer");
                    }
                }
            }
            if (sj.contains("tag")) {
                LoadContext::Scope n(ctx, "tag");
                st.tag = stringValue(sj.at("tag"), ctx);
            }
            // Done outside the test, so that a state without a "tag" also has a hash that agrees
            // with its tag text.
            st.tagHash = Animator::StringToHash(st.tag);
            // A state may do without a clip; its pointer then stays as constructed and FromJson
            // gives it no curve bindings. The lookup comes from the caller, and a null result
            // means the name is unknown.
            if (sj.contains("clip")) {
                LoadContext::Scope n(ctx, "clip");
                std::string clipName = stringValue(sj.at("clip"), ctx);
                st.clip = clips(clipName);
                if (!st.clip) ctx.fail(unknownName("clip", clipName, AnimationLibrary::clipNames()));
            }
            if (sj.contains("speed")) {
                LoadContext::Scope n(ctx, "speed");
                st.speed = numberValue(sj.at("speed"), ctx);
            }
            if (sj.contains("speedParameter")) {
                LoadContext::Scope n(ctx, "speedParameter");
                std::string pname = stringValue(sj.at("speedParameter"), ctx);
                st.speedParameter = c.parameterIndex(Animator::StringToHash(pname));
                if (st.speedParameter < 0 ||
                    c.parameters[static_cast<std::size_t>(st.speedParameter)].type != AnimatorParameterType::Float) {
                    // Only float parameters are offered as suggestions, since no other type would
                    // be accepted here.
                    std::vector<std::string> floats;
                    for (const auto& p : c.parameters) {
                        if (p.type == AnimatorParameterType::Float) floats.push_back(p.name);
                    }
                    ctx.fail(st.speedParameter < 0 ? unknownName("parameter", pname, floats)
                                                   : "a speed parameter must be a float");
                }
            }
            if (sj.contains("behaviours")) {
                LoadContext::Scope n(ctx, "behaviours");
                const json& list = sj.at("behaviours");
                if (!list.is_array()) ctx.fail("expected a list of behaviours, got " + describeJson(list));
                for (std::size_t b = 0; b < list.size(); ++b) {
                    LoadContext::Scope e2(ctx, b);
                    st.behaviours.push_back(readBehaviour(list[b], ctx));
                }
            }
            if (sj.contains("transitions")) {
                LoadContext::Scope n(ctx, "transitions");
                const json& list = sj.at("transitions");
                if (!list.is_array()) ctx.fail("expected a list of transitions, got " + describeJson(list));
                st.transitions.reserve(list.size());
                for (std::size_t t = 0; t < list.size(); ++t) {
                    LoadContext::Scope e2(ctx, t);
                    std::string to;
                    st.transitions.push_back(readTransition(c, list[t], ctx, false, to));
                    // Kept in step with st.transitions: destinations[i][t] is the target name of
                    // transition t of state i.
                    destinations[i].push_back(to);
                }
            }
        }
        // Vectors are final now: pointers into them stay put.
        for (std::size_t i = 0; i < states.size(); ++i) {
            for (std::size_t t = 0; t < layer.states[i].transitions.size(); ++t) {
                // The path is spelled out because the scopes will have closed by the time the name
                // is looked up. For the first transition of the third state it reads states, 2,
                // transitions, 0, to.
                named.push_back({&layer.states[i].transitions[t], destinations[i][t],
                                 {"states", std::to_string(i), "transitions", std::to_string(t), "to"}});
            }
        }
    }
    if (j.contains("anyState")) {
        LoadContext::Scope s(ctx, "anyState");
        const json& list = j.at("anyState");
        if (!list.is_array()) ctx.fail("expected a list of transitions, got " + describeJson(list));
        // The names are gathered apart because anyStateTransitions still grows in this loop, and
        // growing may move its elements. Pointers to them are taken only in the second loop, when
        // the list is complete.
        std::vector<std::string> tos;
        for (std::size_t t = 0; t < list.size(); ++t) {
            LoadContext::Scope e(ctx, t);
            std::string to;
            layer.anyStateTransitions.push_back(readTransition(c, list[t], ctx, true, to));
            tos.push_back(to);
        }
        for (std::size_t t = 0; t < tos.size(); ++t) {
            named.push_back({&layer.anyStateTransitions[t], tos[t], {"anyState", std::to_string(t), "to"}});
        }
    }
    std::vector<std::string> stateNames;
    for (const auto& st : layer.states) stateNames.push_back(st.name);
    // Compares the text, not the hash, and gives -1 for an unknown name. Used for transition
    // targets and for the default state.
    auto find = [&](const std::string& stateName) {
        for (std::size_t i = 0; i < layer.states.size(); ++i) {
            if (layer.states[i].name == stateName) return static_cast<int>(i);
        }
        return -1;
    };
    for (Named& n : named) {
        int index = find(n.to);
        if (index < 0) {
            // Rebuilds the place of the faulty name by hand on top of the layer's own path.
            // Nothing takes the segments off again, because the fail right after ends the load.
            for (const auto& seg : n.path) ctx.path.push_back(seg);
            ctx.fail(unknownName("state", n.to, stateNames));
        }
        n.t->destination = index;
    }
    // Optional: without it the layer keeps the default state it was constructed with.
    if (j.contains("defaultState")) {
        LoadContext::Scope s(ctx, "defaultState");
        std::string def = stringValue(j.at("defaultState"), ctx);
        layer.defaultState = find(def);
        if (layer.defaultState < 0) ctx.fail(unknownName("state", def, stateNames));
    }
}

}  // namespace

// A linear search that gives -1 for an unknown hash. The first match is the only one, because
// readParameters refuses two parameters with the same hash.
int AnimatorController::parameterIndex(int nameHash) const {
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

// The layer is checked before it is used as a subscript, so a layer that does not exist gives -1,
// just like an unknown state.
int AnimatorController::stateIndex(int layer, int nameHash) const {
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (states[i].nameHash == nameHash) return static_cast<int>(i);
    }
    return -1;
}

// True the first time a key is seen, false after that. The keys are remembered in the controller,
// even though the method is const, so animators sharing a controller also share its warnings.
bool AnimatorController::firstWarning(int key) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.push_back(key);
    return true;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string controllerName, const json& j,
                                                                 LoadContext& ctx, const ClipLookup& clips) {
    if (!j.is_object()) ctx.fail("expected an animator controller object, got " + describeJson(j));
    checkKeys(j, ctx, {"parameters", "layers"}, "an animator controller");
    auto c = std::make_shared<AnimatorController>();
    c->name = std::move(controllerName);
    if (j.contains("parameters")) {
        LoadContext::Scope s(ctx, "parameters");
        // Has to precede the layers: their conditions and speed parameters are looked up in
        // c->parameters while they are read. A controller without this key has no parameters, so
        // any such reference in it fails.
        readParameters(*c, j.at("parameters"), ctx);
    }
    const json& layers = member(j, "layers", ctx, "an animator controller");
    {
        LoadContext::Scope s(ctx, "layers");
        if (!layers.is_array() || layers.empty()) ctx.fail("expected a list of at least one layer");
        // At least one layer is guaranteed by the check above, which the access to layers[0]
        // further down relies on.
        c->layers.resize(layers.size());
        for (std::size_t i = 0; i < layers.size(); ++i) {
            LoadContext::Scope e(ctx, i);
            readLayer(*c, c->layers[i], layers[i], ctx, clips);
        }
    }
    // Layer 0 plays at full weight whatever the JSON says: a "weight" of 0.5 there passes the
    // range check and is then replaced by 1.
    c->layers[0].weight = 1;
    // One binding per distinct bone path, shared by every state that animates it.
    std::map<std::string, int, std::less<>> paths;
    for (AnimatorLayer& layer : c->layers) {
        for (AnimatorState& st : layer.states) {
            if (!st.clip) continue;
            for (const BoneCurve& curve : st.clip->curves) {
                // The index offered is the one a new path would get; for a known path try_emplace
                // ignores it and `it` points at the entry made earlier. If one clip moves Hips and
                // Spine and the next Spine and Head, their bindings are 0, 1 and 1, 2, and
                // bonePaths holds three entries.
                auto [it, added] = paths.try_emplace(curve.path, static_cast<int>(c->bonePaths.size()));
                if (added) c->bonePaths.push_back(curve.path);
                // One binding per curve, in the clip's curve order: curveBindings[k] is the index
                // in bonePaths of curve k. Changing the clip's curves afterwards would break this
                // pairing.
                st.curveBindings.push_back(it->second);
            }
        }
    }
    return c;
}

// --- the field type ---

const char* FieldType<AnimatorControllerPtr, void>::name() { return "animator controller name"; }

// A JSON null is valid and means no controller. A name must already be known to the
// AnimationLibrary; nothing is loaded on demand here by this code, and an unknown name fails with
// `v` left null.
void FieldType<AnimatorControllerPtr, void>::load(AnimatorControllerPtr& v, const json& j, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
        return;
    }
    if (!j.is_string()) ctx.fail("expected the name of an animator controller, got " + describeJson(j));
    const std::string& controllerName = j.get_ref<const std::string&>();
    v = AnimationLibrary::findController(controllerName);
    if (!v) {
        std::vector<std::string> known = AnimationLibrary::controllerNames();
        // With no controllers at all there is nothing to suggest, so the message says that
        // instead.
        ctx.fail(known.empty() ? "unknown animator controller \"" + controllerName +
                                     "\" (no controllers are loaded from animators/)"
                               : unknownName("animator controller", controllerName, known));
    }
}

// Writes what load accepts: the controller's name, or null when there is none. The controller's
// contents are not saved with the field.
json FieldType<AnimatorControllerPtr, void>::save(const AnimatorControllerPtr& v) {
    return v ? json(v->name) : json(nullptr);
}

}  // namespace ew
