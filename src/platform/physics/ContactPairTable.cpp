/*
 * Hash table with linear probing, where key 0 marks a free slot and so cannot be stored. Keeping
 * at least half the slots free ends every probe. Growth and erasure move entries, so pointers from
 * earlier lookups may go stale.
 */
#include "platform/physics/ContactPairTable.h"

#include <utility>

namespace ew::detail {

ContactPairTable::ContactPairTable() : slots_(1024) {}

std::size_t ContactPairTable::slotOf(std::uint64_t key) const {
    // A 64-bit mix so consecutive ids spread over the table.
    std::uint64_t h = key * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    // The mask acts as a modulo because the size starts at 1024 and only doubles.
    return static_cast<std::size_t>(h) & (slots_.size() - 1);
}

ContactPairTable::Entry* ContactPairTable::Find(std::uint64_t key) {
    for (std::size_t i = slotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
        Entry& e = slots_[i];
        if (e.key == key) return &e;
        if (e.key == 0) return nullptr;
    }
}

ContactPairTable::Entry& ContactPairTable::FindOrAdd(std::uint64_t key) {
    // With 1024 slots, the 513th entry triggers growth: 513 * 2 > 1024.
    if ((count_ + 1) * 2 > slots_.size()) grow();
    for (std::size_t i = slotOf(key);; i = (i + 1) & (slots_.size() - 1)) {
        Entry& e = slots_[i];
        if (e.key == key) return e;
        if (e.key == 0) {
            e = Entry{};
            e.key = key;
            ++count_;
            return e;
        }
    }
}

void ContactPairTable::Erase(std::uint64_t key) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slotOf(key);
    while (slots_[i].key != key) {
        if (slots_[i].key == 0) return;
        i = (i + 1) & mask;
    }
    // Shift later entries of the probe run back so lookups never stop early.
    std::size_t hole = i;
    for (std::size_t j = (i + 1) & mask; slots_[j].key != 0; j = (j + 1) & mask) {
        const std::size_t home = slotOf(slots_[j].key);
        // True when home lies cyclically after the hole, up to j, so the entry stays reachable.
        // With hole 5 and j 7, home 6 stays but home 5 moves.
        const bool between = hole <= j ? (home > hole && home <= j) : (home > hole || home <= j);
        if (between) continue;
        slots_[hole] = slots_[j];
        hole = j;
    }
    slots_[hole] = Entry{};
    --count_;
}

void ContactPairTable::grow() {
    std::vector<Entry> old(slots_.size() * 2);
    std::swap(old, slots_);
    // FindOrAdd counts each entry again as it is reinserted.
    count_ = 0;
    for (const Entry& e : old) {
        if (e.key == 0) continue;
        Entry& n = FindOrAdd(e.key);
        n = e;
    }
}

}  // namespace ew::detail
