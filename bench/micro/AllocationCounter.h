#pragma once

#include <cstdint>

namespace ew::bench {

/// Heap allocations made by this process so far (global operator new is
/// replaced in the benchmark binary to count them).
std::uint64_t allocationCount();

}  // namespace ew::bench
