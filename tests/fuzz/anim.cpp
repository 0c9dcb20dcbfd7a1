// Animation clips and animator controllers; the skeletons and clips they name come from the
// shipped assets.

#include "FuzzSupport.h"

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/DataError.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::AssetDatabase& db = fuzz::FreshAssets();
    nlohmann::json doc;
    try {
        doc = engine::AssetDatabase::ParseJson(fuzz::Text(data, size), fuzz::kFile);
    } catch (const engine::DataError& e) {
        // Parsing sees only the given bytes, so its error must name kFile. The readers below may
        // fail on a skeleton or clip they load and name that instead.
        fuzz::CheckNamesFile(e);
        return 0;
    }
    try {
        (void)engine::AnimationClip::FromJson(doc, fuzz::kFile, db);
    } catch (const engine::DataError& e) {
        fuzz::CheckNamesSomeFile(e);
    }
    // Runs even if the clip reader threw, so each reader also meets documents meant for the other.
    try {
        (void)engine::AnimatorController::FromJson(doc, fuzz::kFile, db);
    } catch (const engine::DataError& e) {
        fuzz::CheckNamesSomeFile(e);
    }
    return 0;
}
