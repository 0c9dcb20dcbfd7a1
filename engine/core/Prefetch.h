#pragma once

namespace engine {

// Asks the memory for the cache line at `p` ahead of its use; a hint only, never a read (nothing
// where the compiler has no such builtin). The render walks and the physics step reach a crowd's
// thousand particle systems, bodies, components and transforms scattered over the heap, one cache
// miss after another.
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

} // namespace engine
