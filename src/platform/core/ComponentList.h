#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/core/Handle.h"

namespace ew {

/// The components a subsystem keeps track of (renderers, animators, sources…),
/// in the order they were added. Adding, removing and asking are constant time,
/// so a scene of a hundred thousand objects loads and unloads in linear time.
/// Entries are weak: one whose component has gone reads as none and is skipped.
/// Removing during a walk leaves a hole the walk skips; the list closes its
/// holes when no walk is running. Main thread only.
template <class T>
class ComponentList {
public:
    /// Adds `c` at the end. False if it was already in (it keeps its place).
    bool add(T* c) {
        if (!c) return false;
        auto [it, isNew] = index_.try_emplace(key(c->handle()), static_cast<std::uint32_t>(items_.size()));
        if (!isNew) return false;
        items_.emplace_back(c);
        return true;
    }

    /// Takes `c` out. False if it was not in.
    bool remove(const T* c) {
        if (!c) return false;
        auto it = index_.find(key(c->handle()));
        if (it == index_.end()) return false;
        items_[it->second] = Ref<T>{};
        index_.erase(it);
        ++holes_;
        if (walking_ == 0 && holes_ > 32 && holes_ * 2 > items_.size()) compact();
        return true;
    }

    bool contains(const T* c) const { return c && index_.count(key(c->handle())) != 0; }

    /// Entries added and not removed (some may have gone without being removed).
    std::size_t size() const { return index_.size(); }
    bool empty() const { return index_.empty(); }

    /// Calls `fn(T&)` for each entry present when the walk began, in order. The
    /// calls may add entries (they wait for the next walk) and remove any.
    template <class F>
    void forEach(F&& fn) {
        ++walking_;
        const std::size_t n = items_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (T* c = items_[i].get()) {
                fn(*c);
            } else if (items_[i].handle().generation != 0) {
                ++holes_;  // gone without being removed
            }
        }
        if (--walking_ == 0 && holes_ > 0) compact();
    }

    /// The entries as weak references, holes included (they read as none). Right
    /// after compact() every one is live.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    /// Drops holes and gone entries, keeping the order of the rest. Not during a walk.
    void compact() {
        if (walking_ > 0) return;
        std::size_t w = 0;
        for (std::size_t r = 0; r < items_.size(); ++r) {
            const Ref<T>& ref = items_[r];
            if (!ref.get()) {
                if (ref.handle().generation != 0) index_.erase(key(ref.handle()));
                continue;
            }
            if (w != r) {
                index_[key(ref.handle())] = static_cast<std::uint32_t>(w);
                items_[w] = ref;
            }
            ++w;
        }
        items_.resize(w);
        holes_ = 0;
    }

private:
    static std::uint64_t key(Handle h) { return (std::uint64_t{h.generation} << 32) | h.index; }

    std::vector<Ref<T>> items_;
    std::unordered_map<std::uint64_t, std::uint32_t> index_;  // handle → place in items_
    std::size_t holes_ = 0;
    int walking_ = 0;
};

}  // namespace ew
