/*
 * Each form of operator new funnels into one of two helpers, plain or aligned, which bump one
 * shared atomic counter and take the block from the C heap. AllocCount() adds Bullet's own tally
 * to that counter. A benchmark reads the sum before its loop and hands that reading to
 * ReportAllocsPerIteration() afterwards. The deletes leave the counter alone, so a difference of
 * two readings counts allocations made, not blocks still held.
 */
#include "bench/AllocCounter.h"

#include "engine/physics/BulletMemory.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Constant-initialized, so it is ready before any static constructor allocates.
std::atomic<std::uint64_t> g_allocations{0};

void* Allocate(std::size_t size) {
    // Relaxed is enough: only the total matters, and no other data is published through it. A
    // request that then fails is counted too.
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // operator new must hand out a distinct pointer even for zero bytes.
    return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t alignment = static_cast<std::size_t>(align);
    // posix_memalign rejects alignments below a pointer's size, so with 8-byte pointers a request
    // for 4 is raised to 8.
    if (alignment < sizeof(void*)) alignment = sizeof(void*);
    void* p = nullptr;
    if (::posix_memalign(&p, alignment, size ? size : 1) != 0) return nullptr;
    return p;
}

void* AllocateOrThrow(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace bench {

std::uint64_t AllocCount() {
    return g_allocations.load(std::memory_order_relaxed) + engine::phys::BulletMemory().heapAllocations;
}

void ReportAllocsPerIteration(benchmark::State& state, std::uint64_t countBefore, std::string_view name) {
    const double allocations = static_cast<double>(AllocCount() - countBefore);
    // kAvgIterations divides by the iterations run: 600 allocations over 200 iterations show as 3.
    state.counters[std::string(name)] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

}  // namespace bench

// Replacements of every global allocation function; the deletes pair with them through free().
void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
// The nothrow forms skip the throwing wrappers, since an exception leaving a noexcept function
// would terminate the process; the caller gets null instead.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAlignedOrThrow(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAlignedOrThrow(size, align); }
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateAligned(size, align);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
// Blocks from posix_memalign are released by plain free(), so the alignment can be ignored.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
