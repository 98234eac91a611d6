#include "AllocationCounter.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define EW_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EW_COUNT_MALLOC 0
#endif
#endif
#ifndef EW_COUNT_MALLOC
#define EW_COUNT_MALLOC 1
#endif

namespace {

std::atomic<std::uint64_t> ours{0};
std::atomic<std::uint64_t> libraries{0};

#if EW_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}

/// Callers by shared object, found with dladdr (the names are the loader's own strings).
struct Library {
    const void* base = nullptr;
    const char* name = nullptr;
    std::atomic<std::uint64_t> count{0};
};
std::array<Library, 64> byLibrary;
std::atomic_flag tableLock = ATOMIC_FLAG_INIT;  // the driver allocates from its own threads too
std::atomic<const void*> executableBase{nullptr};
thread_local bool inside = false;

void countCaller(const void* caller) {
    // dladdr takes the loader's lock and does not allocate; the flag guards against a library
    // that would.
    if (inside) return;
    inside = true;
    Dl_info info{};
    if (dladdr(caller, &info) && info.dli_fbase) {
        if (!executableBase.load()) {
            Dl_info self{};
            if (dladdr(reinterpret_cast<const void*>(&countCaller), &self))
                executableBase.store(self.dli_fbase);
        }
        if (info.dli_fbase == executableBase.load()) {
            ours.fetch_add(1, std::memory_order_relaxed);
        } else {
            libraries.fetch_add(1, std::memory_order_relaxed);
            while (tableLock.test_and_set(std::memory_order_acquire)) {
            }
            for (Library& l : byLibrary) {
                if (!l.base) {
                    l.name = info.dli_fname;
                    l.base = info.dli_fbase;
                }
                if (l.base == info.dli_fbase) {
                    l.count.fetch_add(1, std::memory_order_relaxed);
                    break;
                }
            }
            tableLock.clear(std::memory_order_release);
        }
    }
    inside = false;
}

void* rawMalloc(std::size_t size) {
    return __libc_malloc(size);
}
#else
void* rawMalloc(std::size_t size) {
    return std::malloc(size);
}
#endif

void* allocate(std::size_t size) {
    ours.fetch_add(1, std::memory_order_relaxed);
    if (void* p = rawMalloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

#if EW_COUNT_MALLOC
// Every malloc of the process comes here (the executable's definitions come first in the
// lookup order); the calls are told apart by the object file of their caller.
extern "C" void* malloc(std::size_t size) {
    countCaller(__builtin_return_address(0));
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t count, std::size_t size) {
    countCaller(__builtin_return_address(0));
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    countCaller(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
#endif

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace ew::bench {

std::uint64_t allocationCount() { return ours.load(std::memory_order_relaxed); }

std::uint64_t libraryAllocationCount() { return libraries.load(std::memory_order_relaxed); }

std::vector<std::pair<std::string, std::uint64_t>> libraryAllocations() {
    std::vector<std::pair<std::string, std::uint64_t>> out;
#if EW_COUNT_MALLOC
    std::vector<std::pair<const char*, std::uint64_t>> seen;
    seen.reserve(byLibrary.size());
    while (tableLock.test_and_set(std::memory_order_acquire)) {
    }
    for (const Library& l : byLibrary) {
        if (!l.base) break;
        seen.emplace_back(l.name, l.count.load(std::memory_order_relaxed));
    }
    tableLock.clear(std::memory_order_release);
    for (const auto& [name, count] : seen) {
        const char* slash = std::strrchr(name, '/');
        out.emplace_back(slash ? slash + 1 : name, count);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
#endif
    return out;
}

}  // namespace ew::bench
