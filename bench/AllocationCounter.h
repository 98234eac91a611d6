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

/// With `on`, an allocation asked for by standard-library code (a string growing, a container
/// inserting) is put down to the first caller up the stack outside the standard library, so
/// that what the driver's LLVM does with std::string is not counted as ours. Walking the stack
/// costs a few microseconds per such allocation: for counting runs, not for timing ones.
/// Off (the default), such calls count as ours. No effect under AddressSanitizer.
void attributeThroughStandardLibrary(bool on);

/// While `fd` is 0 or more, every allocation counted as ours writes the stack that asked for it
/// to `fd` (glibc's backtrace_symbols_fd: "binary(symbol+offset) [address]" lines, which
/// `addr2line -f -C -e BINARY` turns into functions and lines where the symbol alone is not
/// enough), after a line "-- allocation N". For finding what allocates in frames that should
/// not; -1 (the default) turns it off. No effect under AddressSanitizer.
void traceOurAllocations(int fd);

/// The same calls made from any other shared library (the GL driver and the LLVM inside it,
/// SDL, Bullet, …): allocations that are not ours. Told apart only in builds without
/// AddressSanitizer (which owns malloc there); there every operator new counts as ours and
/// this stays 0.
std::uint64_t libraryAllocationCount();

/// The same, library by library (file name, count), largest first.
std::vector<std::pair<std::string, std::uint64_t>> libraryAllocations();

}  // namespace ew::bench
