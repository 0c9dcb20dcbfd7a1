#pragma once

#include "engine/core/DataError.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

// Loads and caches shaders, textures, meshes and materials by asset path (relative to the asset root).
//   shaders:   "lit"                        -> shaders/lit.vert + shaders/lit.frag
//   textures:  "textures/ground.json" | "textures/face.png"
//   meshes:    "meshes/body.json" (a primitive description) | "builtin:capsule" (default-sized primitive)
//   materials: "materials/body_red.json"
//              {"shader": "lit", "blend": "opaque"|"alpha"|"additive", "render_order": 2000,
//               "properties": {"_BaseColor": [r,g,b,a], "_BaseMap": "textures/x.json", "_Anything": 0.5}}
// A material asset is one shared material: every renderer that names it draws with the same object.
class RenderAssets {
public:
    static RenderAssets& Instance();

    void SetRoot(std::filesystem::path root);
    const std::filesystem::path& Root() const { return m_root; }

    // Throws DataError naming the missing file.
    ShaderPtr GetShader(const std::string& name);
    // Never null: an unreadable file yields the magenta stand-in and one warning naming the file.
    TexturePtr GetTexture(const std::string& path);
    // Throws DataError with the file and field.
    MeshPtr GetMesh(const std::string& path);
    // Throws DataError with the file and field.
    MaterialPtr GetMaterial(const std::string& path);
    // What GetMaterial makes of a file's text, for text already in memory; `path` names it in errors
    // and gives the material its default name. The material is not cached (its shader and textures are).
    MaterialPtr MaterialFromText(const std::string& text, const std::string& path);

    // The asset path a cached object was loaded from, or "" (for saving scenes and messages).
    std::string PathOf(const Material* material) const;
    std::string PathOf(const Mesh* mesh) const;
    std::string PathOf(const Texture* texture) const;

    // Built-in shader names compiled at renderer start.
    static const std::vector<std::string>& BuiltinShaders();

    // Where texture warnings go; stderr until the engine log is attached.
    void SetWarningSink(std::function<void(const std::string&)> sink) { m_warn = std::move(sink); }

    // Forgets everything cached (tests; a scene switch keeps the cache).
    void Clear();

private:
    // The file of an asset path; a path that is absolute or leaves the root is a DataError.
    std::filesystem::path Resolve(const std::string& path) const;
    void Warn(const std::string& message) const;

    std::filesystem::path m_root;
    std::unordered_map<std::string, ShaderPtr> m_shaders;
    std::unordered_map<std::string, TexturePtr> m_textures;
    std::unordered_map<std::string, MeshPtr> m_meshes;
    std::unordered_map<std::string, MaterialPtr> m_materials;
    std::function<void(const std::string&)> m_warn;
};

} // namespace engine
