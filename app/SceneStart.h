#pragma once

#include "app/CommandLine.h"

#include <optional>
#include <string>

namespace rookmarch::app {

// The scene the game starts in: the build list's first, or the one --scene names (a name in the
// build list or a build index). Throws engine::DataError for a scene the list does not hold.
std::string ResolveStartScene(const Options& options);

// Brings in the long-lived managers (templates/managers/long_lived.json) the way the loading scene
// would, for a run that starts in a later scene. Returns the data error of a manager that could not
// wake (a bad table); throws engine::DataError for a bad list or template file.
std::optional<std::string> BringLongLivedManagers();

// --level N: the progress record is read from the data directory but the run writes nothing back;
// the store is swapped for a memory copy of the keys the game reads. Call before any manager wakes.
void KeepProgressInMemory();

// --level N after the managers woke: plays row N. Throws engine::DataError for a row the table lacks.
void ApplyLevelOverride(int level);

}  // namespace rookmarch::app
