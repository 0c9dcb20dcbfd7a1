#pragma once

#include "game/data/LevelConfig.h"

#include <map>
#include <string>
#include <vector>

namespace rookmarch::managers {

// Readers of the two level tables: a JSON array of row objects with integer members. Absent and
// null members leave -1. Anything else (not an array, a row that is not an object, a value that is
// not an integer) throws engine::DataError naming `file` and the row and member ("[3].Module_2").
// Unknown members are ignored with a warning, so a misspelt name does not vanish silently.
std::vector<LevelConfig> ReadLevelTable(const std::string& text, const std::string& file);
std::vector<LevelBossConfig> ReadLevelBossTable(const std::string& text, const std::string& file);

// Module list per row: Module_1..Module_8 in order, negative values skipped.
std::vector<std::vector<int>> ModuleLists(const std::vector<LevelConfig>& rows);
// Boss rows grouped by `level`, each group in file order.
std::map<int, std::vector<LevelBossConfig>> GroupByLevel(const std::vector<LevelBossConfig>& rows);

}  // namespace rookmarch::managers
