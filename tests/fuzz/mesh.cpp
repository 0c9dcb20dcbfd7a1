// Procedural mesh descriptions, read as a mesh asset file is.

#include "FuzzSupport.h"

#include "engine/core/DataError.h"
#include "engine/core/JsonParse.h"
#include "engine/render/Primitives.h"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::MeshPtr mesh;
    try {
        mesh = engine::Primitives::FromDescription(engine::ParseJsonText(fuzz::Text(data, size), fuzz::kFile),
                                                   fuzz::kFile);
    } catch (const engine::DataError& e) {
        fuzz::CheckNamesFile(e);
        return 0;
    }
    // Reached only when nothing was thrown, so a null mesh here would be a silent failure.
    if (!mesh) fuzz::Broken("a mesh description gave no mesh and no error");
    const size_t vertices = mesh->Vertices().size();
    // Three indices make a triangle, so 7 would leave one over.
    if (mesh->Indices().size() % 3 != 0) fuzz::Broken("a mesh has a partial triangle");
    // Valid indices run from 0 to vertices - 1. With no vertices even index 0 is out of range.
    for (uint32_t i : mesh->Indices())
        if (i >= vertices) fuzz::Broken("a mesh index points past its vertices");
    return 0;
}
