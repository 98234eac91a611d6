#pragma once

#include <cstdint>
#include <type_traits>

namespace ew {

class GameObject;
class Component;

/// An untyped weak handle: a slot index and the generation the slot had when
/// the handle was made. Once its target is destroyed the slot's generation moves
/// on, and every handle to it reads as none, even after the slot is reused.
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live target

    friend bool operator==(Handle, Handle) = default;
};

/// The process-wide table behind every handle. Engine internal: game code uses Ref<T>.
class HandleTable {
public:
    /// Give `target` a slot. The handle stays valid until `release`.
    static Handle acquire(void* target);
    /// Retire the slot: every handle to it reads as none from now on.
    static void release(Handle h);
    /// The target, or nullptr if `h` is none or its target is gone. Inline: every
    /// `Ref` read goes through it, thousands of times a frame in a crowd.
    static void* resolve(Handle h) {
        if (h.index >= slotCount_) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.target : nullptr;
    }
    /// Number of live slots (for leak checks in tests and benchmarks).
    static std::uint32_t liveCount();

    struct Slot {
        void* target = nullptr;
        std::uint32_t generation = 1;
    };

private:
    // The table's storage, as `acquire` last left it (no slot before the first handle).
    static inline const Slot* slots_ = nullptr;
    static inline std::uint32_t slotCount_ = 0;
};

/// A weak reference to a scene object or a component. It reads as none
/// (`get()` returns nullptr, it converts to false) from the moment its target is
/// destroyed at the end of a frame. Copying is cheap; it never owns anything.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { *this = target; }

    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    Ref& operator=(T* target);

    /// The target, or nullptr when there is none.
    T* get() const;
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    /// True when both name the same target, or both are none.
    template <class U>
    bool operator==(const Ref<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

template <class T>
Ref<T>& Ref<T>::operator=(T* target) {
    handle_ = target ? target->handle() : Handle{};
    return *this;
}

template <class T>
T* Ref<T>::get() const {
    void* p = HandleTable::resolve(handle_);
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<Component, T>) {
        return static_cast<T*>(static_cast<Component*>(p));
    } else {
        return static_cast<T*>(p);
    }
}

}  // namespace ew
