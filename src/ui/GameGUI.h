#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "ui/GUIVal.h"

namespace ew {

/// The string-keyed registry between gameplay and UI widgets. Gameplay objects
/// register getters and actions under fixed keys while they are created; a
/// widget looks its key up once and then reads or calls the entry it holds.
/// Keys are exact, case-sensitive strings. The registry lives for the whole run
/// and is emptied just before each scene load. Main thread only.
///
/// Every registration takes an optional owner, a component or a scene object:
/// once the owner is destroyed its callback is never called again.
class GameGUI {
public:
    using Getter = std::function<GValue()>;
    using Action = std::function<void(const std::vector<GValue>&)>;

    /// Every entry by key.
    static std::map<std::string, std::shared_ptr<GUIVal>, std::less<>> values;

    /// Makes a new entry holding `getter`, or replaces the getter of the
    /// existing entry (the entry itself stays, so widgets holding it see the change).
    template <class Owner = const Component>
    static void Register(std::string_view key, Getter getter, Owner* owner = nullptr) {
        Register(key, GUIGetter(owned(owner), std::move(getter)));
    }
    static void Register(std::string_view key, GUIGetter getter);

    /// Like Register, with a getter that writes its text into the widget's string
    /// (see GUITextWriter): for texts that change every frame.
    template <class Owner = const Component>
    static void RegisterText(std::string_view key, std::function<void(std::string&)> writer,
                             Owner* owner = nullptr) {
        RegisterText(key, GUITextWriter(owned(owner), std::move(writer)));
    }
    static void RegisterText(std::string_view key, GUITextWriter writer);

    /// Makes a new entry holding `action`, or replaces every action callback of
    /// the existing entry with it.
    template <class Owner = const Component>
    static void RegisterP(std::string_view key, Action action, Owner* owner = nullptr) {
        RegisterP(key, GUIAction(owned(owner), std::move(action)));
    }
    static void RegisterP(std::string_view key, GUIAction action);

    /// Makes a new entry holding `action`, or appends it to the existing
    /// entry's action so that both run, the earlier one first.
    template <class Owner = const Component>
    static void RegisterPAdd(std::string_view key, Action action, Owner* owner = nullptr) {
        RegisterPAdd(key, GUIAction(owned(owner), std::move(action)));
    }
    static void RegisterPAdd(std::string_view key, GUIAction action);

    /// Calls the action of `key` with `params`; nothing when the key has no entry.
    static void Call(std::string_view key, const std::vector<GValue>& params = {});
    /// The getter's result for `key`; nothing when the key has no entry or getter.
    static GValue Get(std::string_view key);
    /// The entry of `key`, or nullptr.
    static std::shared_ptr<GUIVal> GetVal(std::string_view key);

    /// Empties the registry. Entries that widgets still hold keep working, but
    /// new registrations make new entries.
    static void Clear();

private:
    // Callback takes its owner by pointer and only reads its handle; a null
    // owner of either kind means "always callable".
    template <class Owner>
    static Owner* owned(Owner* owner) {
        static_assert(std::is_base_of_v<Component, std::remove_const_t<Owner>> ||
                          std::is_same_v<GameObject, std::remove_const_t<Owner>>,
                      "a callback's owner is a component or a scene object");
        return owner;
    }
};

}  // namespace ew
