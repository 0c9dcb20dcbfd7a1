# Sourced by scripts/test and scripts/fuzz: what the sanitizers do when they find something. A
# value already in the environment wins, so one run can ask for more (e.g. ASAN_OPTIONS=verbosity=1).
# The compiler settings of the sanitizer builds are in cmake/Sanitizers.cmake.

# sanitizer_env ROOT: exports the options of every sanitizer runtime.
sanitizer_env() {
  local root="$1"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
  export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
  export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
  # The software GL's shader disk cache writes from a thread of its own, still busy as a process
  # that drew offscreen pictures exits: the leak checker's tracer then crashed while it stopped
  # that thread ("Tracer caught signal 11"), more often the fuller the cache grew.
  export MESA_SHADER_CACHE_DISABLE="${MESA_SHADER_CACHE_DISABLE:-true}"
  # The software GL (llvmpipe) also keeps two pools of its own threads, one per core each, alive as
  # long as its display. The display is terminated at exit (engine::ReleaseGraphics), but not while
  # a renderer is still alive, and then the leak checker's tracer must stop all of them. With no
  # rasteriser threads it draws on the caller's thread alone.
  export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"
}
