#pragma once

// Bullet's heap. The broadphase frees and takes again a tree node or two for every body that moves
// between its two trees, a pair algorithm for every pair found, a proxy for every body entering:
// every step, many times. These small blocks come from free lists by size that keep what they
// were given, so a steady step asks the C heap for nothing; larger blocks (arrays) go to the heap.
// Installed before anything of Bullet's is allocated (at start-up); not under the address
// sanitizer, which is to see Bullet's own heap use.

#include <cstdint>

namespace engine::phys {

struct BulletMemoryStats {
    uint64_t heapAllocations = 0;  // blocks and chunks taken from the C heap since start-up
    uint64_t blocksInUse = 0;      // blocks Bullet holds now
    bool pooled = false;           // the free lists serve Bullet (not in a sanitizer build)
};
BulletMemoryStats BulletMemory();

// Installs the free lists if they are not yet; the world calls it before it makes its Bullet parts.
void InstallBulletMemory();

}  // namespace engine::phys
