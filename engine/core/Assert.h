#pragma once

// Checks for programmer errors: a promise between two pieces of our own code that was broken.
// Bad data is never asserted: it is a DataError naming the file and field, and the game goes on.
//
// ROOKMARCH_ASSERT(condition, message) is live in debug and sanitizer builds: a failure logs
// "file:line: assertion failed: condition: message" and aborts, so the sanitizer run stops on it with
// a stack. In optimised builds the condition is not evaluated. Define ROOKMARCH_ASSERTS to 0 or 1 to
// choose by hand.

#if !defined(ROOKMARCH_ASSERTS)
#if defined(NDEBUG)
#define ROOKMARCH_ASSERTS 0
#else
#define ROOKMARCH_ASSERTS 1
#endif
#endif

namespace engine {

[[noreturn]] void AssertionFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace engine

#if ROOKMARCH_ASSERTS
#define ROOKMARCH_ASSERT(condition, message)                                                         \
    ((condition) ? static_cast<void>(0)                                                              \
                 : ::engine::AssertionFailed(#condition, message, __FILE__, __LINE__))
#else
// sizeof keeps the condition compiled (names stay checked) but never evaluated.
#define ROOKMARCH_ASSERT(condition, message) static_cast<void>(sizeof(static_cast<bool>(condition)))
#endif
