# The sanitizer builds, every compiler and linker setting they need in one place. A script picks
# one with -DROOKMARCH_SANITIZE=ON, -DROOKMARCH_TSAN=ON or -DROOKMARCH_FUZZ=ON and nothing else;
# what each sanitizer reports at run time is set in scripts/lib/sanitizer-env.sh.
#
# Every sanitizer build:
# - compiles at -O1: quick to build, readable stacks, still fast enough for the whole test suite;
# - keeps debug line tables, so reports name files and lines;
# - keeps frame pointers, so the sanitizers' own stack walks are complete;
# - turns ROOKMARCH_ASSERT on (engine/core/Assert.h): a broken promise between two pieces of our
#   code stops the run with a stack, which is what these builds are for.

set(_rookmarch_sanitizers 0)
foreach(opt ROOKMARCH_SANITIZE ROOKMARCH_TSAN ROOKMARCH_FUZZ)
  if(${opt})
    math(EXPR _rookmarch_sanitizers "${_rookmarch_sanitizers} + 1")
  endif()
endforeach()
if(_rookmarch_sanitizers GREATER 1)
  message(FATAL_ERROR "ROOKMARCH_SANITIZE, ROOKMARCH_TSAN and ROOKMARCH_FUZZ are separate builds: turn on one")
endif()

if(_rookmarch_sanitizers EQUAL 1)
  # Given after the build type's flags, so -O1 wins over RelWithDebInfo's -O2.
  add_compile_options(-O1 -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  else()
    add_compile_options(-g)
    # g++ 12 reports false "maybe uninitialized" warnings inside libstdc++ (<regex>, std::function)
    # once the sanitizers instrument it; the optimised build still checks that warning in our code.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_compile_definitions(ROOKMARCH_ASSERTS=1)
endif()

if(ROOKMARCH_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ROOKMARCH_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

if(ROOKMARCH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ROOKMARCH_FUZZ needs clang and its libFuzzer: configure with CC=clang CXX=clang++")
  endif()
  # Everything is instrumented for coverage and checked by the address and undefined-behaviour
  # sanitizers, so the same build runs the tests too; only the fuzz targets link libFuzzer's main
  # (-fsanitize=fuzzer on each of them).
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
