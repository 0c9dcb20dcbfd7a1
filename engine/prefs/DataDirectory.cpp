/*
 * Picks the directory for saved files and makes sure it exists. Reading the environment, choosing
 * a path and touching the disk are separate steps: the choice depends on its arguments alone, and
 * only the resolving step creates anything.
 */
#include "engine/prefs/DataDirectory.h"

#include <fmt/format.h>

#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace engine {

DataDirectoryEnvironment DataDirectoryEnvironment::FromProcess() {
    DataDirectoryEnvironment env;
    if (const char* xdg = std::getenv("XDG_DATA_HOME")) env.xdgDataHome = xdg;
    // An empty HOME counts as unset, so the account's entry in the user database answers instead.
    if (const char* home = std::getenv("HOME"); home && *home) {
        env.home = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        env.home = pw->pw_dir;
    }
    return env;
}

std::optional<std::filesystem::path> ChooseDataDirectory(std::string_view dataDirOption,
                                                         const DataDirectoryEnvironment& env) {
    if (!dataDirOption.empty()) return std::filesystem::path(dataDirOption);
    std::filesystem::path xdg(env.xdgDataHome);
    // A relative value is passed over, not an error: "data" with home "/home/a" gives
    // "/home/a/.local/share/rookmarch".
    if (!env.xdgDataHome.empty() && xdg.is_absolute()) return xdg / "rookmarch";
    if (!env.home.empty()) return std::filesystem::path(env.home) / ".local" / "share" / "rookmarch";
    return std::nullopt;
}

std::optional<std::filesystem::path> ResolveDataDirectory(std::string_view dataDirOption, std::string& error) {
    auto dir = ChooseDataDirectory(dataDirOption, DataDirectoryEnvironment::FromProcess());
    if (!dir) {
        error = "no data directory: HOME is not set; pass --data-dir DIR";
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    // A directory that already exists leaves ec clear, so this runs unchanged at each start.
    if (ec || !std::filesystem::is_directory(*dir)) {
        error = fmt::format("cannot create data directory '{}': {}", dir->string(),
                            ec ? ec.message() : std::string("a file of that name is in the way"));
        return std::nullopt;
    }
    return dir;
}

}  // namespace engine
