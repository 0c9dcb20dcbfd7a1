// Lets scene and template fields name render assets by path ("materials/x.json").
#include "engine/core/AssetDatabase.h"
#include "engine/render/RenderAssets.h"

namespace engine {

namespace {

// Every loader goes through here, so the shared cache follows the database's root before a lookup.
// A changed root empties the cache through SetRoot; an empty database root leaves the cache's own
// root alone.
RenderAssets& Synced(AssetDatabase& db) {
    RenderAssets& assets = RenderAssets::Instance();
    if (!db.root().empty() && assets.Root() != std::filesystem::path(db.root())) {
        assets.SetRoot(db.root());
    }
    return assets;
}

std::shared_ptr<void> LoadMaterialAsset(const std::string& path, AssetDatabase& db) {
    return Synced(db).GetMaterial(path);
}

// A pointer to const does not convert to shared_ptr<void>, hence the cast; the result shares
// ownership with the cache entry.
std::shared_ptr<void> LoadMeshAsset(const std::string& path, AssetDatabase& db) {
    return std::const_pointer_cast<Mesh>(Synced(db).GetMesh(path));
}

std::shared_ptr<void> LoadTextureAsset(const std::string& path, AssetDatabase& db) {
    return std::const_pointer_cast<Texture>(Synced(db).GetTexture(path));
}

} // namespace

ENGINE_REGISTER_ASSET_LOADER(Material, LoadMaterialAsset);
ENGINE_REGISTER_ASSET_LOADER(Mesh, LoadMeshAsset);
ENGINE_REGISTER_ASSET_LOADER(Texture, LoadTextureAsset);

} // namespace engine
