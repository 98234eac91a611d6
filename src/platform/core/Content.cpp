/*
 * Turns JSON content into live state: project.json into ProjectSettings, template files into
 * templates of the World, scene files into objects with components. loadProject has to come first,
 * since tags and layers are checked against the current settings, then loadTemplates, since a
 * scene object looks its template up in the World. Each file is parsed by readJson and, for
 * templates and scenes, walked by buildObject with a LoadContext that carries the path within the
 * document, the ids, the roots built so far and the work put off until the objects exist. Faults
 * are thrown with the file and the place in it.
 */
#include "platform/core/Content.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "platform/core/ContentError.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadContext.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace ew {

namespace {

using json = nlohmann::json;

// The key must be present: callers test for it first. The result refers into the document, so it
// lasts no longer than that. The scope adds the key to the path, so that a failure names the
// member itself and not its parent.
const std::string& stringAt(const json& j, const char* key, LoadContext& ctx) {
    LoadContext::Scope s(ctx, key);
    const json& v = j.at(key);
    if (!v.is_string()) ctx.fail("expected a string, got " + describeJson(v));
    return v.get_ref<const std::string&>();
}

bool boolAt(const json& j, const char* key, LoadContext& ctx) {
    LoadContext::Scope s(ctx, key);
    const json& v = j.at(key);
    if (!v.is_boolean()) ctx.fail("expected true or false, got " + describeJson(v));
    return v.get<bool>();
}

// Takes a layer as a number from 0 to 31 or as a name from the project settings. A number written
// 3.0 is no integer to the JSON library, so it falls through to the name check and is refused
// there.
int layerAt(const json& j, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "layer");
    const json& v = j.at("layer");
    if (v.is_number_integer()) {
        // A value stored as unsigned is compared as unsigned, because 18446744073709551615 taken
        // as a long long would turn into -1. After this test the value fits an int.
        if (v.is_number_unsigned() ? v.get<std::uint64_t>() > 31 : v.get<long long>() < 0 ||
                                                                     v.get<long long>() > 31) {
            ctx.fail("layer " + v.dump() + " is not in 0..31");
        }
        return v.get<int>();
    }
    if (!v.is_string()) ctx.fail("expected a layer name or number, got " + describeJson(v));
    int l = LayerMask::NameToLayer(v.get<std::string>());
    if (l < 0) {
        std::vector<std::string> names;
        for (const auto& n : ProjectSettings::current().layers) {
            if (!n.empty()) names.push_back(n);
        }
        std::string hint = closestName(v.get<std::string>(), names);
        ctx.fail("unknown layer \"" + v.get<std::string>() + "\"" +
                 (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
    }
    return l;
}

// Far beyond any world of ours, and near enough that a float still places a thing to a centimetre.
constexpr Range kPositionRange{-100000, 100000};
constexpr Range kScaleRange{-10000, 10000};

// Applies the keys that are present and leaves the rest alone, so a template instance keeps what
// Instantiate gave it wherever the file says nothing. Position, rotation and scale are local,
// relative to the parent.
void applyPlacement(GameObject& o, const json& j, LoadContext& ctx) {
    if (j.contains("name")) o.name = stringAt(j, "name", ctx);
    if (j.contains("tag")) {
        const std::string& tag = stringAt(j, "tag", ctx);
        const auto& tags = ProjectSettings::current().tags;
        if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
            LoadContext::Scope s(ctx, "tag");
            ctx.fail("unknown tag \"" + tag + "\" (tags are listed in project.json)");
        }
        o.tag = tag;
    }
    if (j.contains("layer")) o.setLayer(layerAt(j, ctx));
    Transform& t = o.transform();
    if (j.contains("position")) {
        LoadContext::Scope s(ctx, "position");
        LoadContext::RangeScope r(ctx, &kPositionRange);
        Vec3 p;
        FieldType<Vec3>::load(p, j.at("position"), ctx);
        t.setLocalPosition(p);
    }
    if (j.contains("rotation")) {
        LoadContext::Scope s(ctx, "rotation");
        Quat q;
        FieldType<Quat>::load(q, j.at("rotation"), ctx);
        t.setLocalRotation(q);
    }
    if (j.contains("scale")) {
        LoadContext::Scope s(ctx, "scale");
        LoadContext::RangeScope r(ctx, &kScaleRange);
        Vec3 sc;
        FieldType<Vec3>::load(sc, j.at("scale"), ctx);
        t.setLocalScale(sc);
    }
}

// Makes the components in file order. Each is created, given its enabled flag, filled and then
// joined to the object; if an entry fails before it joins, the unique_ptr frees that component.
void addComponents(GameObject& o, const json& j, LoadContext& ctx) {
    if (!j.contains("components")) return;
    LoadContext::Scope s(ctx, "components");
    const json& list = j.at("components");
    if (!list.is_array()) ctx.fail("expected a list of components, got " + describeJson(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope item(ctx, i);
        const json& cj = list[i];
        if (!cj.is_object()) ctx.fail("expected a component object, got " + describeJson(cj));
        if (!cj.contains("type")) ctx.fail("a component needs a \"type\"");
        const std::string& type = stringAt(cj, "type", ctx);
        ClassInfo* info = ClassRegistry::find(type);
        // A class without a create function is known but abstract, so it gets its own message. The
        // hint is picked from classes that can be created.
        if (!info || !info->create) {
            std::vector<std::string> names;
            for (ClassInfo* c : ClassRegistry::all()) {
                if (c->create) names.push_back(c->name);
            }
            std::string hint = closestName(type, names);
            LoadContext::Scope t(ctx, "type");
            ctx.fail(std::string(info ? "component class \"" + type + "\" cannot be placed (it is abstract)"
                                      : "unknown component \"" + type + "\"") +
                     (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
        }
        std::unique_ptr<Component> c = info->make();
        Component* raw = c.get();
        // The component has no object yet, so setEnabled stores the flag without notifying the
        // World.
        if (cj.contains("enabled")) raw->setEnabled(boolAt(cj, "enabled", ctx));
        // Fields before the component joins the object: nothing may see it half set.
        loadFields(info->upcast(raw), info->fields, cj, ctx, type, "type");
        o.AddComponent(std::move(c));
    }
}

GameObject* buildObject(World& world, const json& j, LoadContext& ctx, GameObject* parent,
                        bool asTemplate);

// Builds the children under the object by calling back into buildObject. An empty list returns
// before the depth test, so even an object at the deepest level may carry one.
void buildChildren(World& world, GameObject& o, const json& j, LoadContext& ctx, bool asTemplate) {
    if (!j.contains("children")) return;
    LoadContext::Scope s(ctx, "children");
    const json& list = j.at("children");
    if (!list.is_array()) ctx.fail("expected a list of objects, got " + describeJson(list));
    if (list.empty()) return;
    // A root is at depth 0. With a limit of 3, say, objects at depths 0, 1 and 2 are built, and
    // one at depth 2 that has children fails because 2 + 1 >= 3. A throw skips the decrement
    // below; the context is given up with its load.
    if (ctx.depth + 1 >= Content::kMaxObjectDepth) {
        ctx.fail("objects are nested more than " + std::to_string(Content::kMaxObjectDepth) +
                 " deep");
    }
    ++ctx.depth;
    for (std::size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope item(ctx, i);
        buildObject(world, list[i], ctx, &o, asTemplate);
    }
    --ctx.depth;
}

// Builds one object and, through buildChildren, what lies under it. With a "template" key it
// becomes an instance, which may change its placement but not list components or children;
// otherwise it is a fresh object, or a template when asTemplate is set.
GameObject* buildObject(World& world, const json& j, LoadContext& ctx, GameObject* parent,
                        bool asTemplate) {
    if (!j.is_object()) ctx.fail("expected an object, got " + describeJson(j));
    GameObject* o = nullptr;
    if (j.contains("template")) {
        checkKeys(j, ctx, {"template", "name", "id", "tag", "layer", "active", "position", "rotation", "scale"},
                  "a template instance");
        LoadContext::Scope s(ctx, "template");
        const json& tv = j.at("template");
        if (!tv.is_string()) ctx.fail("expected a template name, got " + describeJson(tv));
        GameObject* t = world.findTemplate(tv.get<std::string>());
        if (!t) ctx.fail("unknown template \"" + tv.get<std::string>() + "\"");
        if (asTemplate) ctx.fail("a template cannot contain an instance of another template");
        o = world.Instantiate(*t, parent ? &parent->transform() : nullptr, false);
    } else {
        checkKeys(j, ctx,
                  {"name", "id", "tag", "layer", "active", "position", "rotation", "scale", "components",
                   "children"},
                  "an object");
        std::string name = j.contains("name") ? stringAt(j, "name", ctx) : std::string("GameObject");
        if (asTemplate) {
            o = parent ? world.CreateTemplateChild(*parent, name) : world.CreateTemplate(name);
        } else {
            o = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
        }
    }
    // Must happen before anything below can throw. The list is also the result of buildObjects,
    // and its first entry is the template itself in loadTemplates.
    if (!parent) ctx.roots.push_back(o);  // for cleanup on failure
    applyPlacement(*o, j, ctx);
    if (j.contains("active")) {
        bool active = boolAt(j, "active", ctx);
        if (o->activeSelf() != active) o->SetActive(active);
    }
    if (j.contains("id")) {
        const std::string& id = stringAt(j, "id", ctx);
        // Ids are unique per context, which means per file, so two scenes may use the same one.
        // The id is recorded before the children are built, so a child that repeats its parent's
        // id fails too.
        if (ctx.ids.contains(id)) {
            LoadContext::Scope s(ctx, "id");
            ctx.fail("id \"" + id + "\" is used twice in this file");
        }
        ctx.ids[id] = o;
    }
    if (!j.contains("template")) {
        addComponents(*o, j, ctx);
        buildChildren(world, *o, j, ctx, asTemplate);
    }
    return o;
}

}  // namespace

Content::Content(std::filesystem::path dir) : dir_(std::move(dir)) {}

// Gives the name used in messages, relative to the parent of the content folder so that the
// folder's own name stays visible: with the folder game/content, game/content/project.json shows
// as content/project.json. If no relative path can be formed, the path is shown as given.
std::string Content::shown(const std::filesystem::path& file) const {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, dir_.parent_path(), ec);
    return ec || rel.empty() ? file.string() : rel.string();
}

namespace {

// Builds the document from the parser's events, so that two faults the library's own parse
// cannot place are told with their JSON pointer: a number too large for a double (1e999),
// and nesting deeper than the loaders, which walk the document recursively, may go.
class DocumentBuilder final : public nlohmann::json_sax<json> {
public:
    json root;
    std::string pointer;  // where the fault is
    std::string fault;    // empty: a syntax error, told by `syntax`
    std::string syntax;
    std::optional<std::size_t> byte;  // where the parser stopped, when it says

    // The scalar handlers all go through value, which stores the value and returns true to let the
    // parser go on; a handler that returns false stops it.
    bool null() override { return value(nullptr); }
    bool boolean(bool v) override { return value(v); }
    bool number_integer(number_integer_t v) override { return value(v); }
    bool number_unsigned(number_unsigned_t v) override { return value(v); }
    bool number_float(number_float_t v, const string_t&) override { return value(v); }
    bool string(string_t& v) override { return value(std::move(v)); }
    bool binary(binary_t& v) override { return value(json::binary(std::move(v))); }

    bool start_object(std::size_t) override { return open(json::object()); }
    bool start_array(std::size_t) override { return open(json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& name) override {
        // This makes a null member at once, and place fills it when the value arrives. A repeated
        // key yields the same slot again, so the last value wins.
        member_ = &(*open_.back())[name];
        keys_.back() = std::move(name);
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override {
        byte = position;
        if (error.id == 406) {  // the number's value is beyond a double's
            byte = position - std::min(position, token.size());  // where the number starts
            pointer = here();
            fault = "the number " + token + " is too large";
        } else {
            std::string what = error.what();
            auto at = what.find("syntax error");
            syntax = at == std::string::npos ? what : what.substr(at);
        }
        return false;
    }

private:
    // Pushed and popped together with keys_, so that one index fits both. The pointers stay valid
    // because a container gets no new element while one inside it is still open.
    std::vector<json*> open_;        // the containers being filled, outermost first
    std::vector<std::string> keys_;  // per open object: the member being read
    json* member_ = nullptr;         // the innermost object's member being read

    // The pointer of the value the parser is at.
    std::string here() const {
        // An outer array already holds the element being filled, so its index is size - 1; the
        // innermost one has yet to receive its value, so its index is size. For {"a": [5,
        // [1e999]]} the two arrays hold 2 and 0 elements, which gives /a/1/0.
        std::string out;
        for (std::size_t i = 0; i < open_.size(); ++i) {
            std::string seg = keys_[i];
            if (open_[i]->is_array()) {
                std::size_t n = open_[i]->size();
                seg = std::to_string(i + 1 < open_.size() ? n - 1 : n);
            }
            out += '/';
            for (char c : seg) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
        }
        return out;
    }

    // Stores a value where the parser is: as the root, at the end of the open array, or in the
    // slot that key prepared. Returns its final address, which open needs because a container is
    // filled in place after it has been stored.
    json* place(json&& v) {
        if (open_.empty()) {
            root = std::move(v);
            return &root;
        }
        json& top = *open_.back();
        if (top.is_array()) {
            top.push_back(std::move(v));
            return &top.back();
        }
        *member_ = std::move(v);
        return member_;
    }

    bool value(json&& v) {
        place(std::move(v));
        return true;
    }

    bool open(json&& container) {
        // The root container counts as the first level. Returning false ends the parse without a
        // parse_error call, so byte stays empty and readJson tells this fault by its pointer
        // alone.
        if (open_.size() >= Content::kMaxJsonDepth) {
            pointer = here();
            fault = "lists and objects are nested more than " + std::to_string(Content::kMaxJsonDepth) +
                    " deep";
            return false;
        }
        open_.push_back(place(std::move(container)));
        keys_.emplace_back();
        return true;
    }

    bool close() {
        open_.pop_back();
        keys_.pop_back();
        return true;
    }
};

}  // namespace

json Content::readJson(const std::filesystem::path& file, const std::string& shownName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(shownName, "", "cannot be read (missing or not accessible)");
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    DocumentBuilder doc;
    if (json::sax_parse(s, &doc)) return std::move(doc.root);
    if (!doc.byte) throw ContentError(shownName, doc.pointer, doc.fault);
    // nlohmann reports the byte; a line and column are what a person needs.
    std::size_t byte = std::min<std::size_t>(*doc.byte, s.size());  // index of the offending byte
    std::size_t line = 1 + static_cast<std::size_t>(
                               std::count(s.begin(), s.begin() + static_cast<long>(byte), '\n'));
    std::size_t lastNl = s.rfind('\n', byte == 0 ? 0 : byte - 1);
    std::size_t col = lastNl == std::string::npos ? byte + 1 : byte - lastNl;
    const std::string at = "line " + std::to_string(line) + ", column " + std::to_string(col);
    if (!doc.fault.empty()) throw ContentError(shownName, doc.pointer, doc.fault + " (" + at + ")");
    throw ContentError(shownName, "", "malformed JSON at " + at + ": " + doc.syntax);
}

// Fills a local ProjectSettings and replaces the current one at the very end, so a fault in the
// file leaves the old settings in force. Missing keys keep the defaults of ProjectSettings. The
// resource root is set first and stays set even when the load fails.
void Content::loadProject() {
    Resources::setRoot(dir_);
    const auto file = dir_ / "project.json";
    const std::string name = shown(file);
    json j = readJson(file, name);
    LoadContext ctx;
    ctx.file = name;
    if (!j.is_object()) ctx.fail("expected an object, got " + describeJson(j));
    checkKeys(j, ctx, {"layers", "tags", "scenes", "executionOrder", "fixedTimestep", "physics", "quality", "input",
                       "services"},
              "project settings");
    ProjectSettings p;
    if (j.contains("layers")) {
        LoadContext::Scope s(ctx, "layers");
        const json& l = j.at("layers");
        if (!l.is_array() || l.size() > 32) ctx.fail("expected a list of at most 32 layer names");
        // The list replaces the default names as a whole, and the position is the layer number:
        // ["Default", "", "Water"] names layers 0 and 2 and leaves the others unnamed. Empty names
        // may repeat.
        for (std::size_t i = 0; i < 32; ++i) p.layers[i].clear();
        for (std::size_t i = 0; i < l.size(); ++i) {
            LoadContext::Scope item(ctx, i);
            if (!l[i].is_string()) ctx.fail("expected a layer name, got " + describeJson(l[i]));
            p.layers[i] = l[i].get<std::string>();
            for (std::size_t k = 0; k < i; ++k) {
                if (!p.layers[i].empty() && p.layers[k] == p.layers[i]) {
                    ctx.fail("layer name \"" + p.layers[i] + "\" is used twice");
                }
            }
        }
    }
    if (j.contains("tags")) {
        LoadContext::Scope s(ctx, "tags");
        FieldType<std::vector<std::string>>::load(p.tags, j.at("tags"), ctx);
        if (std::find(p.tags.begin(), p.tags.end(), "Untagged") == p.tags.end()) {
            p.tags.insert(p.tags.begin(), "Untagged");
        }
    }
    if (j.contains("scenes")) {
        LoadContext::Scope s(ctx, "scenes");
        const json& list = j.at("scenes");
        if (!list.is_array()) ctx.fail("expected a list of scenes, got " + describeJson(list));
        for (std::size_t i = 0; i < list.size(); ++i) {
            LoadContext::Scope item(ctx, i);
            const json& e = list[i];
            if (!e.is_object() || !e.contains("name") || !e.contains("file")) {
                ctx.fail("expected {\"name\": …, \"file\": …}");
            }
            checkKeys(e, ctx, {"name", "file"}, "a scene entry");
            SceneEntry entry{stringAt(e, "name", ctx), stringAt(e, "file", ctx)};
            std::filesystem::path rel(entry.file);
            // Judges the path as written, part by part: levels/../a.json is refused although it
            // would stay inside, while a name like a..b.json passes.
            if (rel.is_absolute() || std::any_of(rel.begin(), rel.end(), [](const auto& part) { return part == ".."; })) {
                LoadContext::Scope f(ctx, "file");
                ctx.fail("scene files must lie inside the content folder");
            }
            p.scenes.push_back(std::move(entry));
        }
    }
    if (j.contains("executionOrder")) {
        LoadContext::Scope s(ctx, "executionOrder");
        const json& eo = j.at("executionOrder");
        if (!eo.is_object()) ctx.fail("expected an object of class name → order");
        for (auto it = eo.begin(); it != eo.end(); ++it) {
            LoadContext::Scope item(ctx, it.key());
            if (!ClassRegistry::find(it.key())) ctx.fail("unknown component class \"" + it.key() + "\"");
            int order = 0;
            FieldType<int>::load(order, it.value(), ctx);
            p.executionOrder[it.key()] = order;
        }
    }
    if (j.contains("fixedTimestep")) {
        LoadContext::Scope s(ctx, "fixedTimestep");
        // Shorter steps multiply the physics work of every frame; longer ones are no simulation.
        p.fixedTimestep = readFloat(j.at("fixedTimestep"), ctx, Range{0.001, 1});
    }
    if (j.contains("physics")) p.physics = j.at("physics");
    if (j.contains("quality")) p.quality = j.at("quality");
    if (j.contains("input")) p.input = j.at("input");
    if (j.contains("services")) p.services = j.at("services");

    // Runs after the checks above have passed. Classes not listed go back to 0, so an order from
    // an earlier load does not linger.
    for (ClassInfo* c : ClassRegistry::all()) {
        auto it = p.executionOrder.find(c->name);
        c->executionOrder = it == p.executionOrder.end() ? 0 : it->second;
    }
    ProjectSettings::current() = std::move(p);
}

namespace {

// A template that names itself, directly or through others, in a field (a monster whose
// spawn region spawns that monster) would make instances without end once the first one
// starts: refuse it at load, naming the templates in the cycle.
void rejectCycles(const std::vector<std::unique_ptr<LoadContext>>& templates) {
    std::unordered_map<std::string, std::size_t> byName;
    for (std::size_t i = 0; i < templates.size(); ++i) byName[templates[i]->roots.front()->name] = i;
    struct Edge {
        std::size_t to;
        const ReferenceSpec* at;
    };
    std::vector<std::vector<Edge>> edges(templates.size());
    for (std::size_t i = 0; i < templates.size(); ++i) {
        // A name that matches no loaded template makes no edge. The edges point into
        // templateReferences, which must not change until this function ends.
        for (const ReferenceSpec& r : templates[i]->templateReferences) {
            auto it = byName.find(r.name);
            if (it != byName.end()) edges[i].push_back({it->second, &r});
        }
    }
    // Depth first, without recursion: a chain of thousands of templates is still content.
    enum class Mark { New, Open, Done };
    // New is not visited, Open is on the stack now, and Done means that everything reachable from
    // it was followed without finding a cycle. Each template is therefore expanded once at most,
    // however many others refer to it.
    std::vector<Mark> mark(templates.size(), Mark::New);
    struct Frame {
        std::size_t node;
        // The edge to follow next; while a deeper frame is on the stack, next - 1 is the edge that
        // led there.
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    for (std::size_t start = 0; start < templates.size(); ++start) {
        if (mark[start] != Mark::New) continue;
        stack.push_back({start});
        mark[start] = Mark::Open;
        while (!stack.empty()) {
            // Fetched anew on each round, because the push_back below may move the frames and
            // leave this reference dangling.
            Frame& f = stack.back();
            if (f.next == edges[f.node].size()) {
                mark[f.node] = Mark::Done;
                stack.pop_back();
                continue;
            }
            const Edge& e = edges[f.node][f.next++];
            if (mark[e.to] == Mark::New) {
                mark[e.to] = Mark::Open;
                stack.push_back({e.to});
                continue;
            }
            if (mark[e.to] == Mark::Done) continue;
            // e.to is open: the stack from it to here is the cycle.
            std::size_t first = 0;
            while (stack[first].node != e.to) ++first;
            const LoadContext& owner = *templates[e.to];
            // The reference to report is the one by which e.to enters the cycle, as it lies in
            // e.to's own file. With A → B → C → B the stack is A, B, C and e.to is B: first is 1,
            // closing is B's reference to C, and the message shows B → C → B without A.
            const ReferenceSpec* closing = first + 1 < stack.size()
                                               ? edges[e.to][stack[first].next - 1].at
                                               : e.at;
            if (first + 1 == stack.size()) {
                owner.failAt(closing->pointer,
                             "template \"" + closing->name + "\" refers to itself: every instance would make another");
            }
            std::string cycle;
            for (std::size_t k = first; k < stack.size(); ++k) {
                cycle += "\"" + templates[stack[k].node]->roots.front()->name + "\" → ";
            }
            cycle += "\"" + owner.roots.front()->name + "\"";
            owner.failAt(closing->pointer, "templates refer to each other in a cycle: " + cycle +
                                               " (every instance would make another)");
        }
    }
}

}  // namespace

void Content::loadTemplates(World& world) {
    const auto folder = dir_ / "templates";
    if (!std::filesystem::is_directory(folder)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
    // Directory order is unspecified. Sorting fixes the build order, and with it which of two
    // files is blamed for a duplicate name.
    std::sort(files.begin(), files.end());
    // References between templates are resolved once all of them exist.
    std::vector<std::unique_ptr<LoadContext>> contexts;
    for (const auto& file : files) {
        auto ctx = std::make_unique<LoadContext>();
        ctx->file = shown(file);
        ctx->world = &world;
        // This document is gone at the end of the round, before the deferred work runs, so that
        // work must own whatever it needs from it.
        json j = readJson(file, ctx->file);
        GameObject* t = buildObject(world, j, *ctx, nullptr, true);
        // Compared after building, when a missing name has become the default GameObject, so two
        // nameless template files clash as well.
        for (const auto& other : contexts) {
            if (other->roots.front()->name == t->name) {
                ctx->fail("a template named \"" + t->name + "\" exists already (in " + other->file + ")");
            }
        }
        contexts.push_back(std::move(ctx));
    }
    for (auto& ctx : contexts) {
        for (auto& fn : ctx->deferred) fn();
        ctx->deferred.clear();
    }
    rejectCycles(contexts);
}

// Builds the roots in file order and then runs the deferred work, when objects further down the
// list exist too. If it throws, the caller finds the roots built so far in ctx.roots.
std::vector<GameObject*> Content::buildObjects(World& world, const json& scene, LoadContext& ctx) {
    if (!scene.is_object()) ctx.fail("expected a scene object {\"objects\": […]}, got " + describeJson(scene));
    checkKeys(scene, ctx, {"objects"}, "a scene");
    if (!scene.contains("objects")) return {};
    LoadContext::Scope s(ctx, "objects");
    const json& list = scene.at("objects");
    if (!list.is_array()) ctx.fail("expected a list of objects, got " + describeJson(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope item(ctx, i);
        buildObject(world, list[i], ctx, nullptr, false);
    }
    for (auto& fn : ctx.deferred) fn();
    ctx.deferred.clear();
    return ctx.roots;
}

// Shared by loading and validation. With create false the scene is built in full, deferred work
// included, and then destroyed.
void Content::buildInto(World& world, const std::filesystem::path& file, bool create) {
    LoadContext ctx;
    ctx.file = shown(file);
    ctx.world = &world;
    json j = readJson(file, ctx.file);
    // Comes after the read, so a file that cannot be parsed throws with nothing to undo. From here
    // on, the ways out call activateLoaded, with the new roots or with an empty list.
    world.suspendActivation();
    std::vector<GameObject*> built;
    try {
        built = buildObjects(world, j, ctx);
    } catch (...) {
        // Leave the world as it was: nothing of a broken scene stays.
        for (GameObject* o : ctx.roots) world.DestroyImmediate(o);
        world.activateLoaded({});
        throw;
    }
    if (create) {
        world.activateLoaded(built);
    } else {
        for (GameObject* o : built) world.DestroyImmediate(o);
        world.activateLoaded({});
    }
}

// Needs the project settings and templates loaded. The first scene that fails ends the check with
// its exception.
void Content::validateScenes(World& world) {
    const auto& scenes = ProjectSettings::current().scenes;
    for (const SceneEntry& s : scenes) buildInto(world, dir_ / s.file, false);
}

void Content::buildScene(World& world, int index) {
    const auto& scenes = ProjectSettings::current().scenes;
    if (index < 0 || static_cast<std::size_t>(index) >= scenes.size()) {
        throw ContentError(shown(dir_ / "project.json"), "/scenes",
                           "no scene with build index " + std::to_string(index));
    }
    buildInto(world, dir_ / scenes[static_cast<std::size_t>(index)].file, true);
}

// An absolute path, or a relative one that exists from the working directory, is taken as it is;
// otherwise the content folder is searched. A file in the working directory thus wins over one
// with the same relative path in the content folder.
void Content::buildSceneFile(World& world, const std::filesystem::path& file) {
    buildInto(world, file.is_absolute() || std::filesystem::exists(file) ? file : dir_ / file, true);
}

}  // namespace ew
