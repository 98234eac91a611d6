#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace ew {

class Component;
struct LoadContext;
struct CloneContext;

/// The values the numbers of a designer field may take, both ends included. It
/// holds for every number of the field: an int or float, each component of a
/// vector, colour or Euler angles, each element of a list, each time and value
/// of a curve. Content outside it fails to load, naming the field and the limits:
///   f("mobcount", &RegionController::mobcount, Range{1, 500});
/// A field without one takes its type's: any 32-bit int, any float within
/// ±kFloatLimit. Every number read from content is finite.
struct Range {
    double min;
    double max;
};

/// The limits of a float field that gives none: well beyond the game's world and
/// values, and small enough that sums and products of a few of them stay finite.
inline constexpr double kFloatLimit = 1e6;

/// One designer field of a component class (or of a plain data struct): how to
/// read it from content, copy it when an object is instantiated, and write it
/// for the report. The owner pointer is the concrete class.
struct FieldInfo {
    std::string name;
    std::optional<Range> range;  // none: the type's limits
    std::function<void(void* owner, const nlohmann::json& value, LoadContext& ctx)> load;
    std::function<void(const void* from, void* to, CloneContext& ctx)> copy;
    std::function<nlohmann::json(const void* owner)> save;
};

/// What the engine knows of a component class: its name, how to make one and
/// its designer fields, described once by the class (see EW_COMPONENT).
struct ClassInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::unique_ptr<Component> (*create)() = nullptr;  // null for abstract classes
    void* (*upcast)(Component*) = nullptr;             // Component* → concrete class
    const void* (*upcastConst)(const Component*) = nullptr;
    std::uint32_t steps = 0;  // Step bits the class defines
    int executionOrder = 0;   // from project settings

    const FieldInfo* field(std::string_view fieldName) const;
    /// A new, unattached instance (nullptr for abstract classes).
    std::unique_ptr<Component> make() const;
};

/// Every registered component class, by name.
class ClassRegistry {
public:
    static void add(ClassInfo& info);
    /// The class named exactly `name`, or nullptr.
    static ClassInfo* find(std::string_view name);
    static std::vector<ClassInfo*> all();
};

/// Names of an enum's values, for content files. Specialise for enums used as fields:
///   template <> struct EnumNames<Axis> { static constexpr std::string_view names[] = {...}; };
template <class E>
struct EnumNames;

/// The closest of `candidates` to `word`, for "did you mean" hints; empty if none is close.
std::string closestName(std::string_view word, std::span<const std::string> candidates);

/// "a string", "a list"… for messages about content.
std::string describeJson(const nlohmann::json& j);

}  // namespace ew

/// Declares a component class to the engine. Put it first in the class body:
///
///   class Spinner : public Component {
///       EW_COMPONENT(Spinner, Component)
///   public:
///       float speed = 90;
///       template <class F> static void Describe(F& f) { Base::Describe(f); f("speed", &Spinner::speed); }
///   };
///
/// and EW_REGISTER_COMPONENT(Spinner) in the class's .cpp (from platform/core/Register.h).
/// A class that defines no Describe inherits its base's fields; one that does
/// calls Base::Describe first to keep them.
#define EW_COMPONENT(Class, BaseClass)          \
public:                                         \
    using Base = BaseClass;                     \
    static ::ew::ClassInfo& StaticClass();      \
                                                \
private:

/// Marks a plain data struct whose fields content files can set. Put it in the
/// struct body together with a Describe like a component's (without Base).
#define EW_STRUCT() static constexpr bool kDescribed = true;
