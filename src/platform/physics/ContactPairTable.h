#pragma once

// Engine internal: the pairs of bodies in contact, keyed by their ids, so that a
// collision-begin step fires once per new pair. Open addressing; it allocates
// only when it grows.

#include <cstdint>
#include <vector>

#include "platform/math/Vec3.h"

namespace ew::detail {

struct PhysicsBody;

class ContactPairTable {
public:
    struct Entry {
        std::uint64_t key = 0;     // 0: free slot
        PhysicsBody* a = nullptr;  // the body with the lower id
        PhysicsBody* b = nullptr;
        int manifolds = 0;      // contact manifolds of the pair holding points
        bool touching = false;  // as of the end of the last step
        bool queued = false;    // in the changed list
        Vec3 relativeVelocity;  // b's velocity minus a's when the contact began
        int event = -1;         // index among this step's new pairs while events are built
    };

    ContactPairTable();

    static std::uint64_t Key(std::uint32_t idA, std::uint32_t idB) {
        if (idA > idB) std::swap(idA, idB);
        return (static_cast<std::uint64_t>(idA) << 32) | idB;
    }

    /// The entry for `key`, made empty if there was none.
    Entry& FindOrAdd(std::uint64_t key);
    Entry* Find(std::uint64_t key);
    void Erase(std::uint64_t key);
    std::size_t size() const { return count_; }

private:
    std::size_t slotOf(std::uint64_t key) const;
    void grow();

    std::vector<Entry> slots_;
    std::size_t count_ = 0;
};

}  // namespace ew::detail
