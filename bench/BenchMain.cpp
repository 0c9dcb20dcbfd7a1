#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

// The one main() of rookmarch_bench; every bench/*.cpp only registers benchmarks.
int main(int argc, char** argv) {
    // Log lines would be timed along with the work; warnings and errors still show.
    engine::Log::SetLevel(engine::LogLevel::Warn);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
