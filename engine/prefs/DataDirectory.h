#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What the data directory is chosen from; FromProcess() reads the real environment.
struct DataDirectoryEnvironment {
    std::string xdgDataHome;  // $XDG_DATA_HOME, empty when unset
    std::string home;         // $HOME, else the account's home directory; empty when neither is known

    static DataDirectoryEnvironment FromProcess();
};

// The directory for prefs.json and other saved files:
//   the --data-dir value when given,
//   else $XDG_DATA_HOME/rookmarch (only an absolute $XDG_DATA_HOME counts, as XDG asks),
//   else ~/.local/share/rookmarch.
// Returns nullopt when no home is known and no option was given.
std::optional<std::filesystem::path> ChooseDataDirectory(std::string_view dataDirOption,
                                                         const DataDirectoryEnvironment& env);

// Chooses the directory and creates it when missing. On failure returns nullopt and fills `error`.
std::optional<std::filesystem::path> ResolveDataDirectory(std::string_view dataDirOption, std::string& error);

}  // namespace engine
