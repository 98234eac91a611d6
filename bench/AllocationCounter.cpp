#include "AllocationCounter.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define EW_COUNT_BY_CALLER 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EW_COUNT_BY_CALLER 0
#endif
#endif
#ifndef EW_COUNT_BY_CALLER
#define EW_COUNT_BY_CALLER 1
#endif

namespace {

std::atomic<std::uint64_t> ours{0};
std::atomic<std::uint64_t> libraries{0};

#if EW_COUNT_BY_CALLER
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

// Every allocation is put down to the object file its call comes from, found with dladdr:
// this executable and the C++ standard library (whose out-of-line string and container code
// runs for ours) are us; any other shared library (the GL driver and the LLVM inside it, SDL,
// Bullet, ...) is not. The standard library's code runs for the libraries too (the driver's
// LLVM builds strings when it compiles a shader), and its exported templates may even be the
// copies inside this executable; with `attributeThroughStandardLibrary` on, such a call is
// put down to the first caller up the stack that is not standard-library code.
struct Library {
    const void* base = nullptr;
    const char* name = nullptr;
    std::atomic<std::uint64_t> count{0};
};
constexpr std::uint16_t kOurs = 0xffff;
constexpr std::uint16_t kStandard = 0xfffe;  // standard-library code: whoever called it
std::atomic<bool> throughStandard{false};
std::array<Library, 64> byLibrary;
std::atomic_flag tableLock = ATOMIC_FLAG_INIT;  // the driver allocates from its own threads too
// Callers seen before: (return address << 16 | what it is), so that most calls skip dladdr.
std::array<std::atomic<std::uint64_t>, 1024> seen{};
thread_local bool inside = false;
std::atomic<int> traceFd{-1};

// Writes the calling stack of an allocation of ours to the trace, without allocating.
void trace(int fd, std::uint64_t n) {
    char line[48];
    int len = 0;
    char digits[24];
    int d = 0;
    do {
        digits[d++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    for (const char* c = "-- allocation "; *c; ++c) line[len++] = *c;
    while (d > 0) line[len++] = digits[--d];
    line[len++] = '\n';
    if (write(fd, line, static_cast<std::size_t>(len)) < 0) return;
    void* frames[32];
    const int depth = backtrace(frames, 32);
    backtrace_symbols_fd(frames, depth, fd);
}

const void* baseOf(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) ? info.dli_fbase : nullptr;
}

bool standardSymbol(const char* name) {
    if (!name) return false;
    for (const char* prefix : {"_ZNSt", "_ZNKSt", "_ZSt", "_ZNSa", "_ZNKSa", "_ZNSs", "_ZNKSs"}) {
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
    }
    return false;
}

std::uint16_t classify(const void* caller) {
    static const void* const executable = baseOf(reinterpret_cast<const void*>(&classify));
    static const void* const standardLibrary =
        baseOf(reinterpret_cast<const void*>(&std::get_terminate));
    Dl_info info{};
    if (!dladdr(caller, &info) || !info.dli_fbase) return kOurs;
    if (info.dli_fbase == standardLibrary) return kStandard;
    if (info.dli_fbase == executable) return standardSymbol(info.dli_sname) ? kStandard : kOurs;
    while (tableLock.test_and_set(std::memory_order_acquire)) {
    }
    std::uint16_t index = kOurs;
    for (std::size_t i = 0; i < byLibrary.size(); ++i) {
        Library& l = byLibrary[i];
        if (!l.base) {
            l.name = info.dli_fname;
            l.base = info.dli_fbase;
        }
        if (l.base == info.dli_fbase) {
            index = static_cast<std::uint16_t>(i);
            break;
        }
    }
    tableLock.clear(std::memory_order_release);
    return index;
}

/// The first caller above `caller` on this thread's stack that is not standard-library code;
/// ours when there is none or `caller` is not found.
std::uint16_t throughStandardLibrary(const void* caller) {
    void* frames[48];
    const int n = backtrace(frames, 48);
    int i = 0;
    while (i < n && frames[i] != caller) ++i;
    for (++i; i < n; ++i) {
        const std::uint16_t what = classify(frames[i]);
        if (what != kStandard) return what;
    }
    return kOurs;
}

void count(const void* caller) {
    // dladdr does not allocate; the flag guards against a loader that would.
    if (inside) {
        ours.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    inside = true;
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    std::atomic<std::uint64_t>& slot = seen[(address >> 2) % seen.size()];
    const std::uint64_t cached = slot.load(std::memory_order_relaxed);
    std::uint16_t what;
    if (cached >> 16 == address && cached != 0) {
        what = static_cast<std::uint16_t>(cached & 0xffff);
    } else {
        what = classify(caller);
        slot.store(static_cast<std::uint64_t>(address) << 16 | what, std::memory_order_relaxed);
    }
    if (what == kStandard) {
        what = throughStandard.load(std::memory_order_relaxed) ? throughStandardLibrary(caller)
                                                               : kOurs;
    }
    if (what == kOurs) {
        const std::uint64_t n = ours.fetch_add(1, std::memory_order_relaxed);
        const int fd = traceFd.load(std::memory_order_relaxed);
        if (fd >= 0) trace(fd, n);
    } else {
        libraries.fetch_add(1, std::memory_order_relaxed);
        byLibrary[what].count.fetch_add(1, std::memory_order_relaxed);
    }
    inside = false;
}

void* rawMalloc(std::size_t size) {
    return __libc_malloc(size);
}
#define EW_CALLER __builtin_return_address(0)
#else
void count(const void*) {
    ours.fetch_add(1, std::memory_order_relaxed);
}
void* rawMalloc(std::size_t size) {
    return std::malloc(size);
}
#define EW_CALLER nullptr
#endif

// Inlined into each operator new, so that the return address is the caller's.
#define EW_ALLOCATE(size)                                      \
    do {                                                       \
        count(EW_CALLER);                                      \
        if (void* p = rawMalloc((size) ? (size) : 1)) return p; \
        throw std::bad_alloc();                                \
    } while (false)

}  // namespace

#if EW_COUNT_BY_CALLER
// Every malloc of the process comes here (the executable's definitions come first in the
// lookup order).
extern "C" void* malloc(std::size_t size) {
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    count(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
#endif

void* operator new(std::size_t size) { EW_ALLOCATE(size); }
void* operator new[](std::size_t size) { EW_ALLOCATE(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace ew::bench {

std::uint64_t allocationCount() { return ours.load(std::memory_order_relaxed); }

void attributeThroughStandardLibrary(bool on) {
#if EW_COUNT_BY_CALLER
    if (on) {
        // The first backtrace loads the unwinder, which allocates: do it before counting.
        void* frames[4];
        backtrace(frames, 4);
    }
    throughStandard.store(on, std::memory_order_relaxed);
#else
    (void)on;
#endif
}

void traceOurAllocations(int fd) {
#if EW_COUNT_BY_CALLER
    if (fd >= 0) {
        void* frames[4];
        backtrace(frames, 4);  // loads the unwinder, which allocates, before tracing starts
    }
    traceFd.store(fd, std::memory_order_relaxed);
#else
    (void)fd;
#endif
}

std::uint64_t libraryAllocationCount() { return libraries.load(std::memory_order_relaxed); }

std::vector<std::pair<std::string, std::uint64_t>> libraryAllocations() {
    std::vector<std::pair<std::string, std::uint64_t>> out;
#if EW_COUNT_BY_CALLER
    std::vector<std::pair<const char*, std::uint64_t>> found;
    found.reserve(byLibrary.size());
    while (tableLock.test_and_set(std::memory_order_acquire)) {
    }
    for (const Library& l : byLibrary) {
        if (!l.base) break;
        found.emplace_back(l.name, l.count.load(std::memory_order_relaxed));
    }
    tableLock.clear(std::memory_order_release);
    for (const auto& [name, n] : found) {
        const char* slash = std::strrchr(name, '/');
        out.emplace_back(slash ? slash + 1 : name, n);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
#endif
    return out;
}

}  // namespace ew::bench
