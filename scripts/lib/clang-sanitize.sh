# Sourced by scripts/test and scripts/fuzz: the clang build with the address and undefined-behaviour
# sanitizers and libFuzzer's coverage, in build-fuzz/. `scripts/test --clang --sanitize` runs the
# tests in it and `scripts/fuzz` the loader fuzz targets; one configuration, so neither rebuilds
# what the other compiled (CI builds it once for both).

# configure_clang_sanitize ROOT BUILD: configures BUILD; exits when clang is missing.
configure_clang_sanitize() {
  local root="$1" build="$2" cc=clang-14 cxx=clang++-14
  if ! command -v "$cxx" >/dev/null 2>&1; then cc=clang cxx=clang++; fi
  if ! command -v "$cxx" >/dev/null 2>&1; then
    echo "clang++ not found (libFuzzer and the sanitizer runtimes come with clang and libclang-rt-14-dev)" >&2
    exit 1
  fi
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  # The sanitizer flags, -O1 and live asserts come with ROOKMARCH_FUZZ (cmake/Sanitizers.cmake).
  # No benchmark runs here (timings under the sanitizers mean nothing); the g++ build compiles them.
  cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
    -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DROOKMARCH_SANITIZE=OFF -DROOKMARCH_FUZZ=ON -DROOKMARCH_BENCH=OFF -DROOKMARCH_WERROR=ON >/dev/null
}
