#include "RenderTestUtil.h"

#include "engine/render/GLContext.h"

#include <filesystem>

namespace {

int ThreadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

}  // namespace

// The software driver runs threads of its own for as long as the offscreen display lives; a
// process that ends with them still running trips the leak checker at exit.
TEST(GLContext, ReleasingGraphicsEndsTheDriversThreads) {
    if (!std::filesystem::exists("/proc/self/task")) GTEST_SKIP() << "no /proc to count threads in";
    engine::ReleaseGraphics();
    const int before = ThreadCount();
    {
        ROOKMARCH_REQUIRE_GL(gl, 64, 64);
    }
    // The display outlives its last context, for the next one, until graphics are released.
    engine::ReleaseGraphics();
    EXPECT_EQ(ThreadCount(), before);
    // Started again for the next renderer.
    ROOKMARCH_REQUIRE_GL(again, 64, 64);
}
