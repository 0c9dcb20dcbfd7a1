// The two level tables, and the module lists and boss groups the game builds from them.

#include "FuzzSupport.h"

#include "engine/core/DataError.h"
#include "game/data/LevelTables.h"

using namespace rookmarch::managers;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    try {
        const std::vector<LevelConfig> rows = ReadLevelTable(text, fuzz::kFile);
        (void)ModuleLists(rows);
    } catch (const engine::DataError& e) {
        fuzz::CheckNamesFile(e);
    }
    try {
        const std::vector<LevelBossConfig> rows = ReadLevelBossTable(text, fuzz::kFile);
        (void)GroupByLevel(rows);
    } catch (const engine::DataError& e) {
        fuzz::CheckNamesFile(e);
    }
    return 0;
}
