// Where tests keep their scratch files: ctest gives each build a TMPDIR of its own, so two builds
// testing at once never share a fixed-name folder (a fixture's folder is named after its test).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// 1 when the host process's TMPDIR is `path`, 0 when it is another, -1 when it has none.
int HostTmpdirIs(const std::string& path) {
#ifdef __EMSCRIPTEN__
    // Under node the host's environment is the node process's, not what getenv reads.
    return EM_ASM_INT(
        {
            var t = (typeof process !== 'undefined' && process.env) ? process.env.TMPDIR : undefined;
            if (!t) return -1;
            return t === UTF8ToString($0) ? 1 : 0;
        },
        path.c_str());
#else
    const char* t = std::getenv("TMPDIR");
    if (t == nullptr || *t == '\0') return -1;
    return path == t ? 1 : 0;
#endif
}

}  // namespace

TEST(ScratchFolder, TemporaryFilesGoWhereTheHostsTmpdirSays) {
    const std::string tmp = std::filesystem::temp_directory_path().string();
    const int is = HostTmpdirIs(tmp);
    if (is < 0) GTEST_SKIP() << "run without a TMPDIR (ctest sets one)";
    EXPECT_EQ(is, 1) << "scratch files would go to " << tmp << ", not the host's TMPDIR";
}
