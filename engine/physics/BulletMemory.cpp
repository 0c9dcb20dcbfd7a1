#include "engine/physics/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ROOKMARCH_BULLET_ON_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ROOKMARCH_BULLET_ON_HEAP 1
#endif

namespace engine::phys {

namespace {

std::atomic<uint64_t> g_heapAllocations{0};
std::atomic<uint64_t> g_blocksInUse{0};

#if !defined(ROOKMARCH_BULLET_ON_HEAP)

// Every block has a 16-byte header before it: its size class, or kLarge and the heap pointer.
constexpr size_t kHeader = 16;
constexpr size_t kStep = 16;
constexpr size_t kClasses = 64;  // blocks of 16 .. 1024 bytes (a rigid body is about 700)
constexpr uint32_t kLarge = 0xffffffffu;
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};
// Chunks stay linked from here for good, so leak checkers see them as held.
struct Chunk {
    Chunk* next;
    size_t pad;
};

std::mutex g_mutex;
FreeBlock* g_free[kClasses] = {};
Chunk* g_chunks = nullptr;

void* Refill(size_t cls) {
    const size_t stride = kHeader + (cls + 1) * kStep;
    void* raw = std::aligned_alloc(16, kChunkBytes);
    if (!raw) return nullptr;
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
    auto* chunk = static_cast<Chunk*>(raw);
    chunk->next = g_chunks;
    g_chunks = chunk;
    unsigned char* at = static_cast<unsigned char*>(raw) + sizeof(Chunk);
    unsigned char* end = static_cast<unsigned char*>(raw) + kChunkBytes;
    // Threaded so the first block is handed out first.
    FreeBlock* head = nullptr;
    FreeBlock** tail = &head;
    for (; at + stride <= end; at += stride) {
        const uint32_t tag = static_cast<uint32_t>(cls);
        std::memcpy(at, &tag, sizeof tag);
        auto* block = reinterpret_cast<FreeBlock*>(at + kHeader);
        *tail = block;
        tail = &block->next;
    }
    *tail = g_free[cls];
    g_free[cls] = head;
    return head;
}

void* Allocate(size_t size, int alignment) {
    if (size == 0) size = 1;
    g_blocksInUse.fetch_add(1, std::memory_order_relaxed);
    if (alignment <= 16 && size <= kClasses * kStep) {
        const size_t cls = (size - 1) / kStep;
        std::lock_guard<std::mutex> lock(g_mutex);
        FreeBlock* block = g_free[cls];
        if (!block) block = static_cast<FreeBlock*>(Refill(cls));
        if (!block) return nullptr;
        g_free[cls] = block->next;
        return block;
    }
    // Large or over-aligned: the heap, with the header in front of an aligned block.
    const size_t align = alignment > 16 ? static_cast<size_t>(alignment) : 16;
    const size_t front = align > kHeader ? align : kHeader;
    const size_t bytes = (front + size + align - 1) / align * align;
    void* raw = std::aligned_alloc(align, bytes);
    if (!raw) return nullptr;
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
    unsigned char* user = static_cast<unsigned char*>(raw) + front;
    std::memcpy(user - kHeader, &kLarge, sizeof kLarge);
    std::memcpy(user - sizeof(void*), &raw, sizeof raw);
    return user;
}

void Free(void* p) {
    if (!p) return;
    g_blocksInUse.fetch_sub(1, std::memory_order_relaxed);
    unsigned char* user = static_cast<unsigned char*>(p);
    uint32_t tag;
    std::memcpy(&tag, user - kHeader, sizeof tag);
    if (tag == kLarge) {
        void* raw;
        std::memcpy(&raw, user - sizeof(void*), sizeof raw);
        std::free(raw);
        return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    std::lock_guard<std::mutex> lock(g_mutex);
    block->next = g_free[tag];
    g_free[tag] = block;
}

#endif

std::atomic<bool> g_installed{false};

// At start-up, before any Bullet object exists: a block must be freed by the allocator it came from.
struct InstallAtStart {
    InstallAtStart() { InstallBulletMemory(); }
} g_installAtStart;

}  // namespace

void InstallBulletMemory() {
#if !defined(ROOKMARCH_BULLET_ON_HEAP)
    if (g_installed.exchange(true)) return;
    btAlignedAllocSetCustomAligned(Allocate, Free);
#endif
}

BulletMemoryStats BulletMemory() {
    BulletMemoryStats s;
    s.heapAllocations = g_heapAllocations.load(std::memory_order_relaxed);
    s.blocksInUse = g_blocksInUse.load(std::memory_order_relaxed);
    s.pooled = g_installed.load();
    return s;
}

}  // namespace engine::phys
