// The configuration asset (gameConfig.json): colours, textures named from the shipped assets and
// template paths. The templates themselves load on first use and are fuzzed by the object target.

#include "FuzzSupport.h"

#include "engine/core/DataError.h"
#include "game/data/GameConfig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FreshAssets();  // textures load from the shipped assets
    try {
        if (!rookmarch::util::GameConfig::FromJsonText(fuzz::Text(data, size), fuzz::kFile))
            fuzz::Broken("a configuration gave no configuration and no error");
    } catch (const engine::DataError& e) {
        fuzz::CheckNamesFile(e);
    }
    return 0;
}
