#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ew::bench {

/// Heap allocations made by our code so far: every global operator new (our C++ code and the
/// standard library working for it) and every malloc, calloc or realloc called from this
/// executable (stb and the like, compiled into it). The benchmark binaries replace them to count.
std::uint64_t allocationCount();

/// malloc, calloc and realloc calls made by shared libraries (the GL driver, SDL, Bullet, …):
/// allocations that are not ours. Counted only in builds without AddressSanitizer (which owns
/// malloc there); otherwise always 0.
std::uint64_t libraryAllocationCount();

/// The same, library by library (file name, count), largest first.
std::vector<std::pair<std::string, std::uint64_t>> libraryAllocations();

}  // namespace ew::bench
