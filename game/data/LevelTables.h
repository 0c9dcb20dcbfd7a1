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

// The member that holds the i-th module of a row ("[4].Module_2"): the list skips unset members.
std::string ModuleField(const LevelConfig& row, int rowIndex, int i);
// Checks a row's modules against the track lists of the game configuration (`modules` and
// `castles` templates): at least one module, the last an index into the castles, the others into
// the modules. Throws engine::DataError naming `file` and the member.
void CheckLevelRow(const LevelConfig& row, int rowIndex, size_t modules, size_t castles, const std::string& file);
// Every row, so that a bad one refuses the start instead of stopping the game at that level.
void CheckLevelTable(const std::vector<LevelConfig>& rows, size_t modules, size_t castles, const std::string& file);
// Boss rows grouped by `level`, each group in file order.
std::map<int, std::vector<LevelBossConfig>> GroupByLevel(const std::vector<LevelBossConfig>& rows);

}  // namespace rookmarch::managers
