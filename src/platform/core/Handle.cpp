#include "platform/core/Handle.h"

#include <vector>

namespace ew {
namespace {

using Slot = HandleTable::Slot;

struct Table {
    // Slot 0 is never handed out, so a default handle is always none.
    std::vector<Slot> slots{Slot{nullptr, 1}};
    std::vector<std::uint32_t> free;
    std::uint32_t live = 0;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

Handle HandleTable::acquire(void* target) {
    Table& t = table();
    std::uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back({});
        slots_ = t.slots.data();
        slotCount_ = static_cast<std::uint32_t>(t.slots.size());
    }
    Slot& s = t.slots[index];
    s.target = target;
    ++t.live;
    return {index, s.generation};
}

void HandleTable::release(Handle h) {
    Table& t = table();
    if (h.index == 0 || h.index >= t.slots.size()) return;
    Slot& s = t.slots[h.index];
    if (s.generation != h.generation) return;
    s.target = nullptr;
    // Skip 0 on wrap-around: a generation of 0 must never look alive.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(h.index);
    --t.live;
}

std::uint32_t HandleTable::liveCount() { return table().live; }

}  // namespace ew
