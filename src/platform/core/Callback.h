#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Handle.h"

namespace ew {

/// A function that belongs to an object or component: once its owner is
/// destroyed it is never called again. A callback made without an owner is
/// always called.
template <class Sig>
class Callback {
public:
    Callback() = default;
    Callback(std::function<Sig> fn) : fn_(std::move(fn)) {}
    template <class Owner>
    Callback(Owner* owner, std::function<Sig> fn)
        : fn_(std::move(fn)), owner_(owner ? owner->handle() : Handle{}), owned_(owner != nullptr) {}

    /// True when there is a function and its owner (if any) still lives.
    bool callable() const { return fn_ && (!owned_ || HandleTable::resolve(owner_)); }
    explicit operator bool() const { return callable(); }

    /// Calls the function if it is callable; otherwise does nothing.
    template <class... A>
    void operator()(A&&... args) const {
        if (callable()) fn_(std::forward<A>(args)...);
    }
    /// Calls and returns the result, or R{} when not callable.
    template <class R, class... A>
    R call(A&&... args) const {
        if (callable()) return fn_(std::forward<A>(args)...);
        return R{};
    }

private:
    std::function<Sig> fn_;
    Handle owner_;
    bool owned_ = false;
};

/// A list of callbacks raised together, in the order they were added. Callbacks
/// added while the event is being raised are called from the next raise on;
/// callbacks whose owner is gone are skipped and dropped.
template <class... Args>
class Event {
public:
    /// Identifies one subscription, for `remove`.
    using Id = std::uint64_t;

    Id add(Callback<void(Args...)> cb) {
        entries_.push_back({std::move(cb), ++lastId_});
        return lastId_;
    }
    template <class Owner>
    Id add(Owner* owner, std::function<void(Args...)> fn) {
        return add(Callback<void(Args...)>(owner, std::move(fn)));
    }
    /// Unsubscribe; it is not called again, even later in a raise under way.
    void remove(Id id) {
        for (auto& e : entries_) {
            if (e.id == id) e.removed = true;
        }
        if (depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }
    /// Drop every callback. During a raise, the rest of it is skipped, and
    /// callbacks added after the clear are kept.
    void clear() {
        if (depth_ > 0) {
            cleared_ = true;
            clearedCount_ = entries_.size();
            return;
        }
        entries_.clear();
    }
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }

    void operator()(Args... args) {
        ++depth_;
        const std::size_t n = entries_.size();
        bool stale = false;
        for (std::size_t i = 0; i < n && !cleared_; ++i) {
            // Index, not iterator: a handler may add to this event.
            if (!entries_[i].removed && entries_[i].cb.callable()) {
                Callback<void(Args...)> cb = entries_[i].cb;
                cb(args...);
            } else {
                stale = true;
            }
        }
        if (--depth_ == 0) {
            if (cleared_) {
                entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(clearedCount_));
                cleared_ = false;
            }
            if (stale) {
                std::erase_if(entries_, [](const Entry& e) { return e.removed || !e.cb.callable(); });
            }
        }
    }

private:
    struct Entry {
        Callback<void(Args...)> cb;
        Id id;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    Id lastId_ = 0;
    int depth_ = 0;
    bool cleared_ = false;
    std::size_t clearedCount_ = 0;
};

}  // namespace ew
