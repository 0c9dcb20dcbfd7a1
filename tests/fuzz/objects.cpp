// Scene files and templates through the object loader, dormant: what the fuzzed bytes build is
// unloaded again before the next input.

#include "FuzzSupport.h"

#include "engine/core/DataError.h"
#include "engine/core/ObjectLoader.h"
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Engine& e = engine::Engine::Get();
    // Init and Shutdown enclose each input, on the early return for bad JSON too.
    e.Init(fuzz::Settings());
    nlohmann::json doc;
    try {
        doc = engine::AssetDatabase::ParseJson(fuzz::Text(data, size), fuzz::kFile);
    } catch (const engine::DataError& err) {
        fuzz::CheckNamesFile(err);
        e.Shutdown();
        return 0;
    }
    {
        // The block ends this scene, and whatever a failed load had already built in it, before
        // the second load begins.
        engine::Scene scene("fuzz-template", -1, engine::Scene::Kind::Prototypes);
        try {
            engine::ObjectLoader::LoadTree(doc, scene, nullptr, fuzz::kFile);
        } catch (const engine::DataError& err) {
            fuzz::CheckNamesSomeFile(err);
        }
    }
    {
        engine::Scene scene("fuzz-scene", -1, engine::Scene::Kind::Regular);
        try {
            engine::ObjectLoader::LoadScene(doc, scene, fuzz::kFile);
        } catch (const engine::DataError& err) {
            fuzz::CheckNamesSomeFile(err);
        }
        // Called after a failed load as well, while the scene object still exists and before
        // Shutdown. Only the regular scene is announced this way.
        e.SceneUnloading(scene);
    }
    e.Shutdown();
    return 0;
}
