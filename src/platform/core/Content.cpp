#include "platform/core/Content.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/ContentError.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadContext.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Register.h"
#include "platform/core/Resources.h"
#include "platform/core/World.h"

namespace ew {

std::string describeJson(const nlohmann::json& j);

namespace {

using json = nlohmann::json;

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

int layerAt(const json& j, LoadContext& ctx) {
    LoadContext::Scope s(ctx, "layer");
    const json& v = j.at("layer");
    if (v.is_number_integer()) {
        int l = v.get<int>();
        if (l < 0 || l > 31) ctx.fail("layer " + std::to_string(l) + " is not in 0..31");
        return l;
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
        Vec3 sc;
        FieldType<Vec3>::load(sc, j.at("scale"), ctx);
        t.setLocalScale(sc);
    }
}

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
        if (cj.contains("enabled")) raw->setEnabled(boolAt(cj, "enabled", ctx));
        // Fields before the component joins the object: nothing may see it half set.
        loadFields(info->upcast(raw), info->fields, cj, ctx, type, "type");
        o.AddComponent(std::move(c));
    }
}

GameObject* buildObject(World& world, const json& j, LoadContext& ctx, GameObject* parent,
                        bool asTemplate);

void buildChildren(World& world, GameObject& o, const json& j, LoadContext& ctx, bool asTemplate) {
    if (!j.contains("children")) return;
    LoadContext::Scope s(ctx, "children");
    const json& list = j.at("children");
    if (!list.is_array()) ctx.fail("expected a list of objects, got " + describeJson(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
        LoadContext::Scope item(ctx, i);
        buildObject(world, list[i], ctx, &o, asTemplate);
    }
}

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
    if (!parent) ctx.roots.push_back(o);  // for cleanup on failure
    applyPlacement(*o, j, ctx);
    if (j.contains("active")) {
        bool active = boolAt(j, "active", ctx);
        if (o->activeSelf() != active) o->SetActive(active);
    }
    if (j.contains("id")) {
        const std::string& id = stringAt(j, "id", ctx);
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

std::string Content::shown(const std::filesystem::path& file) const {
    std::error_code ec;
    auto rel = std::filesystem::relative(file, dir_.parent_path(), ec);
    return ec || rel.empty() ? file.string() : rel.string();
}

json Content::readJson(const std::filesystem::path& file, const std::string& shownName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw ContentError(shownName, "", "cannot be read (missing or not accessible)");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return json::parse(text.str());
    } catch (const json::parse_error& e) {
        // nlohmann reports the byte; a line and column are what a person needs.
        std::string s = text.str();
        std::size_t byte = std::min<std::size_t>(e.byte, s.size());  // index of the offending byte
        std::size_t line = 1 + static_cast<std::size_t>(std::count(s.begin(), s.begin() + static_cast<long>(byte), '\n'));
        std::size_t lastNl = s.rfind('\n', byte == 0 ? 0 : byte - 1);
        std::size_t col = lastNl == std::string::npos ? byte + 1 : byte - lastNl;
        std::string what = e.what();
        auto at = what.find("syntax error");
        throw ContentError(shownName, "",
                           "malformed JSON at line " + std::to_string(line) + ", column " +
                               std::to_string(col) + ": " + (at == std::string::npos ? what : what.substr(at)));
    }
}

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
        FieldType<float>::load(p.fixedTimestep, j.at("fixedTimestep"), ctx);
        if (!(p.fixedTimestep > 0)) ctx.fail("the fixed step must be positive");
    }
    if (j.contains("physics")) p.physics = j.at("physics");
    if (j.contains("quality")) p.quality = j.at("quality");
    if (j.contains("input")) p.input = j.at("input");
    if (j.contains("services")) p.services = j.at("services");

    for (ClassInfo* c : ClassRegistry::all()) {
        auto it = p.executionOrder.find(c->name);
        c->executionOrder = it == p.executionOrder.end() ? 0 : it->second;
    }
    ProjectSettings::current() = std::move(p);
}

void Content::loadTemplates(World& world) {
    const auto folder = dir_ / "templates";
    if (!std::filesystem::is_directory(folder)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    // References between templates are resolved once all of them exist.
    std::vector<std::unique_ptr<LoadContext>> contexts;
    for (const auto& file : files) {
        auto ctx = std::make_unique<LoadContext>();
        ctx->file = shown(file);
        ctx->world = &world;
        json j = readJson(file, ctx->file);
        GameObject* t = buildObject(world, j, *ctx, nullptr, true);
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
}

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

void Content::buildInto(World& world, const std::filesystem::path& file, bool create) {
    LoadContext ctx;
    ctx.file = shown(file);
    ctx.world = &world;
    json j = readJson(file, ctx.file);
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

void Content::buildSceneFile(World& world, const std::filesystem::path& file) {
    buildInto(world, file.is_absolute() || std::filesystem::exists(file) ? file : dir_ / file, true);
}

}  // namespace ew
