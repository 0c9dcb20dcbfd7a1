/*
 * Checks ROOKMARCH_ASSERT both switched on and compiled out. ROOKMARCH_ASSERTS decides at compile
 * time which tests exist, so a single build covers only one of the two forms.
 */
#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "tests/engine/core/EngineTestFixture.h"

#include <gtest/gtest.h>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ROOKMARCH_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Defining the macro a second time with the same value is allowed, so both checks may apply at
// once.
#define ROOKMARCH_TEST_SANITIZED 1
#endif

#if defined(ROOKMARCH_TEST_SANITIZED)
// The sanitizer and fuzz builds are there to stop on a broken promise, whatever the build type's
// flags say about NDEBUG.
TEST(Assert, AreOnInEverySanitizerBuild) { EXPECT_EQ(ROOKMARCH_ASSERTS, 1); }
#endif

#if ROOKMARCH_ASSERTS

TEST(Assert, AFailureNamesFileLineConditionAndMessageThenAborts) {
    // The statement runs in a child process, so the abort does not end the test run. The pattern
    // is a regular expression, hence the escaped dot and plus signs.
    EXPECT_DEATH(ROOKMARCH_ASSERT(1 + 1 == 3, "arithmetic is broken"),
                 "AssertTest\\.cpp:[0-9]+: assertion failed: 1 \\+ 1 == 3: arithmetic is broken");
}

TEST(Assert, AHoldingConditionIsEvaluatedOnceAndGoesOn) {
    int evaluations = 0;
    ROOKMARCH_ASSERT(++evaluations == 1, "evaluated once");
    EXPECT_EQ(evaluations, 1);
}

using AssertInEngine = EngineTest;

TEST_F(AssertInEngine, ReachingThroughARefToADestroyedObjectStops) {
    engine::GameObject* go = engine::GameObject::Create("Doomed");
    engine::Ref<engine::GameObject> ref(go);
    EXPECT_EQ(ref->name(), "Doomed");
    engine::DestroyImmediate(go);
    // A Ref may still be tested after its target is gone; only reaching through it stops the
    // program.
    EXPECT_FALSE(ref);
    EXPECT_DEATH((void)ref->name(), "Ref used after its target was destroyed");
}

#else

TEST(Assert, IsCompiledOutOfOptimisedBuildsWithoutEvaluatingTheCondition) {
    // The counter stays 0, so code must not depend on side effects inside an asserted condition.
    int evaluations = 0;
    ROOKMARCH_ASSERT(++evaluations == 1, "never evaluated");
    EXPECT_EQ(evaluations, 0);
}

#endif

}  // namespace
