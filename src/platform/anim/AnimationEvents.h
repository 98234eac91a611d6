#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace ew {

class Component;
class GameObject;

/// The table of methods that animation events may call by name. A component
/// class lists each such method once, in its .cpp:
///
///   void PlayerSkills::attack(std::string_view skill) { … }
///   EW_ANIMATION_EVENT(PlayerSkills, attack)
///
/// A handler takes the event's string (std::string_view, const std::string&
/// or std::string) or nothing at all. Subclasses answer their bases' events.
class AnimationEvents {
public:
    /// Calls `self.method(arg)` if `self` is of the registering class; false if it is not.
    using Handler = bool (*)(Component& self, std::string_view arg);

    /// Registers a handler for `method` (from EW_ANIMATION_EVENT). Returns true.
    static bool add(std::string_view method, Handler handler);

    /// Calls `method` with `arg` on every live component of `object` that
    /// answers it, in component order. Returns how many answered; none is not
    /// an error here (the animator warns once).
    static int dispatch(GameObject& object, std::string_view method, std::string_view arg);
};

namespace detail {
template <class T, class M>
void invokeAnimationEvent(T& self, M method, std::string_view arg) {
    if constexpr (std::is_invocable_v<M, T&, std::string_view>) {
        (self.*method)(arg);
    } else if constexpr (std::is_invocable_v<M, T&, const std::string&>) {
        (self.*method)(std::string(arg));
    } else {
        static_assert(std::is_invocable_v<M, T&>,
                      "an animation event handler takes a string or nothing");
        (self.*method)();
    }
}
}  // namespace detail

}  // namespace ew

/// Lets animation events call `Class::method` by its name.
#define EW_ANIMATION_EVENT(Class, method)                                                     \
    [[maybe_unused]] static const bool ew_animation_event_##Class##_##method =                \
        ::ew::AnimationEvents::add(#method, [](::ew::Component& c, std::string_view arg) {    \
            auto* self = dynamic_cast<Class*>(&c);                                           \
            if (!self) return false;                                                         \
            ::ew::detail::invokeAnimationEvent(*self, &Class::method, arg);                  \
            return true;                                                                     \
        });
