#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string_view>

// Heap allocation counting for benchmarks. AllocCounter.cpp replaces the global operator new and
// delete of rookmarch_bench, so every allocation in the process (game, engine, std containers) is
// counted, from any thread.
namespace bench {

// Allocations made through operator new since the process started, and the blocks Bullet took
// from the C heap (it allocates through its own functions, engine/physics/BulletMemory.h).
std::uint64_t AllocCount();

// Sets `name` on the benchmark to the allocations per iteration since `countBefore`.
//   const auto before = bench::AllocCount();
//   for (auto _ : state) { ... }
//   bench::ReportAllocsPerIteration(state, before);
// The count is read before anything else, the counter's name is made after: a name too long for a
// string's own buffer would otherwise be counted as an allocation of the measured loop.
void ReportAllocsPerIteration(benchmark::State& state, std::uint64_t countBefore,
                              std::string_view name = "allocs/iter");

}  // namespace bench
