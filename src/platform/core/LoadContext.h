#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"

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
    /// Every {"template": name} reference read, in file order (templates that
    /// instantiate each other are found from these).
    std::vector<ReferenceSpec> templateReferences;
    /// The limits of the designer field being read; null: its type's.
    const Range* range = nullptr;
    /// How deep the object being built lies (0: a root).
    int depth = 0;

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

    /// Reads a field with its limits (null: its type's) for the lifetime of the scope.
    class RangeScope {
    public:
        RangeScope(LoadContext& ctx, const Range* range) : ctx_(ctx), saved_(ctx.range) {
            ctx_.range = range;
        }
        ~RangeScope() { ctx_.range = saved_; }
        RangeScope(const RangeScope&) = delete;
        RangeScope& operator=(const RangeScope&) = delete;

    private:
        LoadContext& ctx_;
        const Range* saved_;
    };
};

/// A number of content as a float: finite and within `range`, else within the
/// limits of the field being read (ctx.range), else within ±kFloatLimit. Anything
/// else fails with the place and the limits ("expected a number from 1 to 179, got 0").
float readFloat(const nlohmann::json& j, LoadContext& ctx, std::optional<Range> range = {});
/// A whole number of content, checked like readFloat; the default limits are a 32-bit
/// int's. A fraction fails ("expected a whole number, got 2.5"), and so does a whole
/// number outside the limits, however it is written (1e300).
int readInt(const nlohmann::json& j, LoadContext& ctx, std::optional<Range> range = {});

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
