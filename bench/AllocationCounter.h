#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ew::bench {

/// Heap allocations made by our code so far: global operator new, malloc, calloc and realloc
/// called from this executable (the game, stb and the like compiled into it) or from the C++
/// standard library (which works for it). The benchmark binaries replace them to count.
std::uint64_t allocationCount();

/// The same calls made from any other shared library (the GL driver and the LLVM inside it,
/// SDL, Bullet, …): allocations that are not ours. Told apart only in builds without
/// AddressSanitizer (which owns malloc there); there every operator new counts as ours and
/// this stays 0.
std::uint64_t libraryAllocationCount();

/// The same, library by library (file name, count), largest first.
std::vector<std::pair<std::string, std::uint64_t>> libraryAllocations();

}  // namespace ew::bench
