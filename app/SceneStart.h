#pragma once

#include "app/CommandLine.h"

#include <optional>
#include <string>

namespace rookmarch::app {

// The scene the game starts in: the build list's first, or the one --scene names (a name in the
// build list or a build index). Throws engine::DataError for a scene the list does not hold.
std::string ResolveStartScene(const Options& options);

// --level N: the progress record is read from the data directory but the run writes nothing back;
// the store is swapped for a memory copy of the keys the game reads. Call before any manager wakes.
void KeepProgressInMemory();

// --replay: like KeepProgressInMemory, but the memory copy holds the recorded record (none: a
// first start) instead of the one on disk.
void ReplayProgress(const std::optional<std::string>& record);

// --level N after the managers woke: plays row N. Throws engine::DataError for a row the table lacks.
void ApplyLevelOverride(int level);

// --preview-level N (1-based) after the managers woke: the same, refused naming the 1-based range.
void ApplyPreviewLevel(int level);

}  // namespace rookmarch::app
