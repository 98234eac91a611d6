#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Handle.h"

namespace ew {

class GameObject;
class World;

/// A reference as written in a content file, before the file's objects exist.
struct ReferenceSpec {
    enum class Kind { None, Object, Template };
    Kind kind = Kind::None;
    std::string name;       // the object's "id" or the template's name
    std::string component;  // optional component class name
    std::string pointer;    // where it stood, for messages
};

/// State while one content file is read: where we are (for messages), the
/// objects by "id", and work that must wait until every object exists.
struct LoadContext {
    std::string file;
    std::vector<std::string> path;
    World* world = nullptr;
    std::unordered_map<std::string, GameObject*> ids;
    std::vector<GameObject*> roots;  // the top-level objects built, in order
    std::vector<std::function<void()>> deferred;

    /// The JSON pointer of the current place ("/objects/3/components/0/speed").
    std::string pointer() const;
    [[noreturn]] void fail(const std::string& message) const;
    [[noreturn]] void failAt(const std::string& pointer, const std::string& message) const;

    /// Read {"ref": id [, "component": T]}, {"template": name [, "component": T]} or null.
    ReferenceSpec parseReference(const nlohmann::json& j);
    /// The object a reference names; an unknown id or template fails with its place.
    GameObject* resolve(const ReferenceSpec& spec) const;

    /// Enters one level of the JSON path for the lifetime of the scope.
    class Scope {
    public:
        Scope(LoadContext& ctx, std::string segment) : ctx_(ctx) {
            ctx_.path.push_back(std::move(segment));
        }
        Scope(LoadContext& ctx, std::size_t index) : Scope(ctx, std::to_string(index)) {}
        ~Scope() { ctx_.path.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadContext& ctx_;
    };
};

/// Fails at the first key of object `j` that is not in `allowed`, naming the key,
/// `what` the object is ("a scene entry") and the closest allowed key.
void checkKeys(const nlohmann::json& j, LoadContext& ctx, std::initializer_list<const char*> allowed,
               const char* what);

/// State while a tree of objects is copied: every source object and component
/// mapped to its copy, so references inside the tree point into the copy.
struct CloneContext {
    std::unordered_map<const void*, Handle> map;

    Handle remap(Handle h) const;
};

}  // namespace ew
