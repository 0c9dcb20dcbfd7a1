/*
 * Finds the asset folder by testing a short list of places, in order, for the file
 * scenes/build.json.
 */
#include "app/AssetRoot.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace rookmarch::app {

namespace fs = std::filesystem;

static bool HasBuildList(const fs::path& dir) {
    std::error_code ec;
    return fs::is_regular_file(dir / "scenes" / "build.json", ec);
}

std::string FindAssetRoot(const std::string& option, const char* argv0) {
    // A given option is final: when it holds no build list the result is empty, and the other
    // places are not tried.
    if (!option.empty()) return HasBuildList(option) ? fs::absolute(option).string() : std::string();
    std::vector<fs::path> candidates;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without a readable link, argv[0] stands in, resolved against the current directory.
    if (ec && argv0) exe = fs::absolute(argv0);
    if (!exe.empty()) {
        candidates.push_back(exe.parent_path() / "assets");
        // For /opt/r/bin/game this tries /opt/r/assets, after /opt/r/bin/assets.
        candidates.push_back(exe.parent_path().parent_path() / "assets");
    }
    candidates.push_back(fs::path(ROOKMARCH_SOURCE_DIR) / "assets");
    for (const auto& c : candidates)
        if (HasBuildList(c)) return c.string();
    return {};
}

}  // namespace rookmarch::app
