#pragma once

#include <optional>
#include <string>

namespace rookmarch::managers {

// The managers the loading scene brings in and keeps across scene loads, listed in
// templates/managers/long_lived.json. A run started in a later scene (designers' --scene, tests,
// benchmarks) brings them here instead. Returns the data error of a manager that could not wake
// (a bad table, say); throws engine::DataError for a bad list or template file.
std::optional<std::string> BringLongLivedManagers();

}  // namespace rookmarch::managers
