/*
 * Turns a class's Describe into a table of fields that can be loaded from JSON, copied between
 * instances and saved. Fields stores each described member as a FieldInfo whose lambdas hide the
 * member's type and pass the work to the matching FieldType; lists and described structs go on to
 * the FieldType of their parts. buildClassInfo adds a component's factory, casts and step bits.
 * Plain values are set at once, but references queue a closure in ctx.deferred, so the objects and
 * lists being loaded must stay at their addresses until those closures have run.
 */
#pragma once

// Everything a component's .cpp needs to register the class: the field types
// that content files can set, and EW_REGISTER_COMPONENT. Heavy (JSON); include
// it from sources only.

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ContentError.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Reflection.h"
#include "platform/math/AnimationCurve.h"
#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/math/Vec4.h"

namespace ew {

/// How a value of type T is read from content, copied by instantiate and written out.
/// Specialised below for every type a designer field may have.
template <class T, class = void>
struct FieldType;

/// Basic types, implemented in Reflection.cpp.
#define EW_BASIC_FIELD(T)                                                    \
    template <>                                                              \
    struct FieldType<T> {                                                    \
        static const char* name();                                           \
        static void load(T& v, const nlohmann::json& j, LoadContext& ctx);   \
        static nlohmann::json save(const T& v);                              \
        static void copy(const T& from, T& to, CloneContext&) { to = from; } \
    };
// These types hold no references, so their copy is a plain assignment that ignores the
// CloneContext. A type that contains a Ref needs its own copy, or the clone would go on pointing
// at the original's objects.
EW_BASIC_FIELD(bool)
EW_BASIC_FIELD(int)
EW_BASIC_FIELD(float)
EW_BASIC_FIELD(std::string)
EW_BASIC_FIELD(Vec2)
EW_BASIC_FIELD(Vec3)
EW_BASIC_FIELD(Vec4)
EW_BASIC_FIELD(Quat)
EW_BASIC_FIELD(Color)
EW_BASIC_FIELD(Color32)  // "#RRGGBB(AA)" or [r, g, b(, a)] in bytes 0..255
EW_BASIC_FIELD(AnimationCurve)
#undef EW_BASIC_FIELD

/// References to objects and components, resolved after the whole file is read:
///   {"ref": "id"}                      an object of the same file (its "id")
///   {"ref": "id", "component": "T"}    a component on it (default: the first of the field's type)
///   {"template": "Wolf"}               a template (or a component on it)
///   null                               none
/// Instantiating remaps references into the copied tree.
nlohmann::json saveReference(Handle h);

// A reference is loaded in two stages, because its target may stand later in the file: load parses
// the reference and empties the field, and the queued closure looks the target up and fills the
// field in.
template <class T>
struct FieldType<Ref<T>> {
    static std::string name() {
        if constexpr (std::is_same_v<T, GameObject>) {
            return "reference to an object";
        } else {
            return "reference to " + T::StaticClass().name;
        }
    }
    static void load(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx) {
        ReferenceSpec spec = ctx.parseReference(j);
        // Cleared before the early return, so an explicit null in the content also removes a
        // default set by the class.
        v = nullptr;
        if (spec.kind == ReferenceSpec::Kind::None) return;
        Ref<T>* field = &v;
        LoadContext* c = &ctx;
        // The closure holds the field's raw address and a pointer to the context, so both must
        // outlive the queue. The spec is moved in because the local one is gone by the time the
        // closure runs.
        ctx.deferred.push_back([field, c, spec = std::move(spec)] {
            GameObject* target = c->resolve(spec);
            if constexpr (std::is_same_v<T, GameObject>) {
                if (!spec.component.empty()) c->failAt(spec.pointer, "an object reference names no component");
                *field = target;
            } else {
                T* found = nullptr;
                for (const auto& comp : target->components()) {
                    // A given component name must equal the component's own class name, so naming
                    // a base class does not find a subclass. Without a name, the first component
                    // that converts to T is taken, subclasses included.
                    if (!spec.component.empty() && comp->classInfo().name != spec.component) continue;
                    // A component with the right name but the wrong type leaves found null and the
                    // search goes on; if nothing else fits, the failure below reports it.
                    if ((found = dynamic_cast<T*>(comp.get()))) break;
                }
                if (!found) {
                    std::string what = spec.component.empty() ? T::StaticClass().name : spec.component;
                    c->failAt(spec.pointer, "\"" + spec.name + "\" has no " + what + " component");
                }
                *field = found;
            }
        });
    }
    static nlohmann::json save(const Ref<T>& v) { return saveReference(v.handle()); }
    // Copies by handle rather than by pointer: ctx.remap gives the handle to use in the clone,
    // which is then resolved to an address.
    static void copy(const Ref<T>& from, Ref<T>& to, CloneContext& ctx) {
        void* p = HandleTable::resolve(ctx.remap(from.handle()));
        if constexpr (std::is_same_v<T, GameObject>) {
            to = static_cast<GameObject*>(p);
        } else {
            // The void* must first become the Component* it stands for, since dynamic_cast cannot
            // start from void*. A null address gives an empty reference, and so does a component
            // that is not a T.
            to = p ? dynamic_cast<T*>(static_cast<Component*>(p)) : nullptr;
        }
    }
};

template <class T>
struct FieldType<std::vector<T>> {
    // The std::string on the left is needed because name() returns a const char* for basic types
    // and a std::string for the others.
    static std::string name() { return std::string("list of ") + FieldType<T>::name(); }
    static void load(std::vector<T>& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const std::vector<T>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (const T& e : v) out.push_back(FieldType<T>::save(e));
        return out;
    }
    // Copies element by element rather than assigning the whole vector, so that references inside
    // the elements are remapped too.
    static void copy(const std::vector<T>& from, std::vector<T>& to, CloneContext& ctx) {
        to.resize(from.size());
        for (std::size_t i = 0; i < from.size(); ++i) FieldType<T>::copy(from[i], to[i], ctx);
    }
};

// Enums are stored by name. EnumNames is indexed by the enumerator's value, so the values must run
// from 0 without gaps, in the order of the names.
template <class E>
struct FieldType<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string name() { return "enum"; }
    static void load(E& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const E& v) {
        auto i = static_cast<std::size_t>(v);
        const auto& names = EnumNames<E>::names;
        if (i < std::size(names)) return std::string(names[i]);
        // A value without a name is written as its number, which load refuses: with three names, 5
        // is saved as 5 and then fails as out of range.
        return static_cast<long long>(i);
    }
    static void copy(const E& from, E& to, CloneContext&) { to = from; }
};

/// Plain data structs with their own Describe (for example a skill entry).
template <class S>
struct StructInfo {
    static const std::vector<FieldInfo>& fields();
};

// Chosen for classes marked with EW_STRUCT. Components are kept out, as fields refer to them
// through Ref and do not hold them by value.
template <class S>
struct FieldType<S, std::enable_if_t<std::is_class_v<S> &&
                                     !std::is_base_of_v<Component, S> &&
                                     requires { S::kDescribed; }>> {
    static std::string name() { return "object"; }
    static void load(S& v, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json save(const S& v) {
        nlohmann::json out = nlohmann::json::object();
        for (const FieldInfo& f : StructInfo<S>::fields()) out[f.name] = f.save(&v);
        return out;
    }
    static void copy(const S& from, S& to, CloneContext& ctx) {
        // Goes field by field for the same reason as lists: a Ref inside the struct has to pass
        // through the CloneContext.
        for (const FieldInfo& f : StructInfo<S>::fields()) f.copy(&from, &to, ctx);
    }
};


template <class T>
void FieldType<std::vector<T>>::load(std::vector<T>& v, const nlohmann::json& j,
                                     LoadContext& ctx) {
    if (!j.is_array()) ctx.fail("expected a list, got " + describeJson(j));
    // Emptying the list first makes every element start from its type's defaults; a list in
    // content replaces the old one and is not merged with it.
    v.clear();
    // Size first: deferred references keep the addresses of the elements.
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        LoadContext::Scope scope(ctx, i);
        FieldType<T>::load(v[i], j[i], ctx);
    }
}

template <class E>
void FieldType<E, std::enable_if_t<std::is_enum_v<E>>>::load(E& v, const nlohmann::json& j,
                                                              LoadContext& ctx) {
    const auto& names = EnumNames<E>::names;
    if (j.is_number_integer()) {
        // An unsigned number too large for long long turns negative here, so the test for i < 0
        // catches it as well. With three names, 0 to 2 pass and 3 fails.
        auto i = j.get<long long>();
        if (i < 0 || static_cast<std::size_t>(i) >= std::size(names)) {
            ctx.fail("value " + std::to_string(i) + " is out of range");
        }
        v = static_cast<E>(i);
        return;
    }
    if (!j.is_string()) ctx.fail("expected a name, got " + describeJson(j));
    const auto& text = j.get_ref<const std::string&>();
    std::vector<std::string> all;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // The match is exact, including case. Names that do not match are gathered on the way, so
        // the list for the hint is complete once the loop ends without a result.
        if (names[i] == text) {
            v = static_cast<E>(i);
            return;
        }
        all.emplace_back(names[i]);
    }
    std::string hint = closestName(text, all);
    ctx.fail("unknown value \"" + text + "\"" + (hint.empty() ? "" : " (did you mean \"" + hint + "\"?)"));
}

/// Reads the members of a JSON object into fields; an unknown key fails with a hint.
void loadFields(void* owner, const std::vector<FieldInfo>& fields, const nlohmann::json& j,
                LoadContext& ctx, const std::string& className, const char* skipKey);

template <class S>
void FieldType<S, std::enable_if_t<std::is_class_v<S> && !std::is_base_of_v<Component, S> &&
                                   requires { S::kDescribed; }>>::
    load(S& v, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.fail("expected an object, got " + describeJson(j));
    // Structs go through the same loadFields as other described fields; the null skipKey means
    // that no key is exempted here.
    loadFields(&v, StructInfo<S>::fields(), j, ctx, "this entry", nullptr);
}

/// Collects the fields a class describes. Members of a base class are accepted.
template <class Owner>
class Fields {
public:
    explicit Fields(std::vector<FieldInfo>& out) : out_(out) {}

    template <class M, class C>
    Fields& operator()(const char* fieldName, M C::*member) {
        return add(fieldName, member, std::nullopt);
    }
    /// A field whose numbers must lie within `range` (see Range).
    template <class M, class C>
    Fields& operator()(const char* fieldName, M C::*member, Range range) {
        return add(fieldName, member, range);
    }

private:
    template <class M, class C>
    Fields& add(const char* fieldName, M C::*member, std::optional<Range> range) {
        static_assert(std::is_base_of_v<C, Owner>, "a field must be a member of the class");
        // Converts a pointer to a base's member into one of Owner. The lambdas below can then cast
        // their void* straight to Owner*, whichever base declares the field; the void* must
        // therefore come from an Owner*, not from a base pointer.
        M Owner::*m = member;
        FieldInfo f;
        f.name = fieldName;
        f.range = range;
        f.load = [m, range](void* o, const nlohmann::json& j, LoadContext& ctx) {
            // The limits hold while this field loads. The pointer refers to the lambda's own copy
            // of the range, which lives as long as the FieldInfo.
            LoadContext::RangeScope limits(ctx, range ? &*range : nullptr);
            FieldType<M>::load(static_cast<Owner*>(o)->*m, j, ctx);
        };
        f.copy = [m](const void* from, void* to, CloneContext& ctx) {
            FieldType<M>::copy(static_cast<const Owner*>(from)->*m, static_cast<Owner*>(to)->*m, ctx);
        };
        f.save = [m](const void* o) { return FieldType<M>::save(static_cast<const Owner*>(o)->*m); };
        for (auto& existing : out_) {
            if (existing.name == f.name) {
                // Replaced in place, so the field keeps the base's position: if the base describes
                // hp and speed and the subclass gives hp a new range, the order stays hp, speed.
                // This relies on Base::Describe having run first.
                existing = std::move(f);  // a subclass redescribing a field wins
                return *this;
            }
        }
        out_.push_back(std::move(f));
        return *this;
    }

    std::vector<FieldInfo>& out_;
};

template <class S>
const std::vector<FieldInfo>& StructInfo<S>::fields() {
    // Built once, on first use. Describe only creates lambdas and runs none of them, so a struct
    // with a list of its own type does not enter this initialiser again while it is running.
    static const std::vector<FieldInfo> table = [] {
        std::vector<FieldInfo> out;
        Fields<S> f(out);
        S::Describe(f);
        return out;
    }();
    return table;
}

/// The Step bits that T (or a base below Component) defines.
template <class T>
constexpr std::uint32_t stepsOf() {
    // The type of &T::Update names the class that declares the function. If only Component
    // declares it, the type is V and the bit stays clear; if T or a class between them does, the
    // type differs and the bit is set. No instance is needed, but each step must be accessible
    // here and not overloaded.
    std::uint32_t s = 0;
    using V = void (Component::*)();
    if constexpr (!std::is_same_v<decltype(&T::Update), V>) s |= kStepUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), V>) s |= kStepFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), V>) s |= kStepLateUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnGUI), V>) s |= kStepOnGUI;
    if constexpr (!std::is_same_v<decltype(&T::Start), V>) s |= kStepStart;
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationQuit), V>) s |= kStepQuit;
    return s;
}

// There is one ClassInfo for each T, built on the first call; later calls return it and ignore
// className. Being static, it keeps its address, so the registry and others can hold on to it.
template <class T>
ClassInfo& buildClassInfo(const char* className) {
    static ClassInfo info = [className] {
        ClassInfo i;
        i.name = className;
        if constexpr (!std::is_abstract_v<T>) {
            i.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        }
        // The static_cast has to come before the conversion to void*. If Component is not at the
        // start of T, the two addresses differ, and the field lambdas would read and write at the
        // wrong place.
        i.upcast = [](Component* c) -> void* { return static_cast<T*>(c); };
        i.upcastConst = [](const Component* c) -> const void* { return static_cast<const T*>(c); };
        i.steps = stepsOf<T>();
        Fields<T> f(i.fields);
        T::Describe(f);
        return i;
    }();
    return info;
}

}  // namespace ew

/// Registers a component class declared with EW_COMPONENT; once, in its .cpp.
#define EW_REGISTER_COMPONENT(Class)                                          \
    ::ew::ClassInfo& Class::StaticClass() {                                   \
        static ::ew::ClassInfo& info = [] () -> ::ew::ClassInfo& {            \
            auto& i = ::ew::buildClassInfo<Class>(#Class);                    \
            ::ew::ClassRegistry::add(i);                                      \
            return i;                                                         \
        }();                                                                  \
        return info;                                                          \
    }                                                                         \
    [[maybe_unused]] static const bool ew_registered_##Class = (Class::StaticClass(), true);
