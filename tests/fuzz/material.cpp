// Material files; the shaders and textures they name come from the shipped assets.

#include "FuzzSupport.h"

#include "engine/core/DataError.h"
#include "engine/render/RenderAssets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine::RenderAssets::Instance().SetWarningSink([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::RenderAssets& assets = engine::RenderAssets::Instance();
    assets.SetRoot(fuzz::kAssetRoot);
    try {
        if (!assets.MaterialFromText(fuzz::Text(data, size), fuzz::kFile))
            fuzz::Broken("a material file gave no material and no error");
    } catch (const engine::DataError& e) {
        fuzz::CheckNamesFile(e);
    }
    // Each input starts from the same empty cache (and textures named at random do not pile up).
    assets.Clear();
    return 0;
}
