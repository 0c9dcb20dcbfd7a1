#include "engine/render/RenderAssets.h"

#include "engine/render/Primitives.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/JsonParse.h"
#include "engine/core/ReadFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace engine {

namespace {

std::string ReadText(const std::filesystem::path& file, const std::string& path) {
    std::string text, error;
    if (!ReadWholeFile(file, text, error)) {
        throw DataError(path, "", error);
    }
    return text;
}

// A number a float can hold; anything larger is a typo, not a value.
float FloatValue(const nlohmann::json& v, const std::string& file, const std::string& place) {
    if (!v.is_number()) {
        throw DataError(file, place, "expected a number");
    }
    const double d = v.get<double>();
    // The check is made on the double, before narrowing: 1e39 is finite as a double but past the
    // float maximum of about 3.4e38.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        throw DataError(file, place, "number out of range");
    }
    return static_cast<float>(d);
}

glm::vec4 ColorValue(const nlohmann::json& v, const std::string& file, const std::string& place) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        throw DataError(file, place, "a colour is [r, g, b] or [r, g, b, a]");
    }
    // Starting from ones makes a three-number colour opaque: [0.2, 0.4, 0.6] becomes (0.2, 0.4,
    // 0.6, 1). Channels are not clamped, so values above 1 pass through.
    glm::vec4 c(1.0f);
    for (size_t i = 0; i < v.size(); ++i) {
        c[static_cast<int>(i)] = FloatValue(v[i], file, fmt::format("{}[{}]", place, i));
    }
    return c;
}

} // namespace

RenderAssets& RenderAssets::Instance() {
    static RenderAssets assets;
    return assets;
}

void RenderAssets::SetRoot(std::filesystem::path root) {
    // Cache keys are relative paths, so under a new root the same key would name a different file.
    // Setting the same root again keeps the cache.
    if (root != m_root) {
        Clear();
    }
    m_root = std::move(root);
}

// The path is checked before it is joined, because joining an absolute path with operator/ would
// discard m_root.
std::filesystem::path RenderAssets::Resolve(const std::string& path) const {
    if (std::string problem = AssetDatabase::PathProblem(path); !problem.empty()) {
        throw DataError(path, "", problem);
    }
    return m_root / path;
}

void RenderAssets::Warn(const std::string& message) const {
    if (m_warn) {
        m_warn(message);
    } else {
        Log::Warn("{}", message);
    }
}

const std::vector<std::string>& RenderAssets::BuiltinShaders() {
    static const std::vector<std::string> names = {"lit", "unlit", "particle", "blob", "ui"};
    return names;
}

ShaderPtr RenderAssets::GetShader(const std::string& name) {
    auto it = m_shaders.find(name);
    if (it != m_shaders.end()) {
        return it->second;
    }
    const std::string vsPath = "shaders/" + name + ".vert";
    const std::string fsPath = "shaders/" + name + ".frag";
    // Runs before any file is read, so a name like "fx/lit" is refused and never gets into the
    // map. The paths are built first so the error has one to name.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        throw DataError(vsPath, "", "a shader is named by its file name in shaders/, without folders");
    }
    std::string vs = ReadText(Resolve(vsPath), vsPath);
    std::string fs = ReadText(Resolve(fsPath), fsPath);
    auto shader = std::make_shared<Shader>(name, std::move(vs), std::move(fs));
    m_shaders.emplace(name, shader);
    return shader;
}

TexturePtr RenderAssets::GetTexture(const std::string& path) {
    auto it = m_textures.find(path);
    if (it != m_textures.end()) {
        return it->second;
    }
    std::string warning;
    TexturePtr tex;
    // The path is checked here as well because Resolve would throw on a bad one, and this getter
    // answers with a texture instead.
    if (std::string problem = AssetDatabase::PathProblem(path); !problem.empty()) {
        warning = "texture " + problem + "; using the magenta stand-in";
        tex = Texture::Missing(path);
    } else {
        tex = LoadTextureFile(Resolve(path), warning);
    }
    if (!warning.empty()) {
        Warn(warning);
    }
    m_textures.emplace(path, tex);
    return tex;
}

MeshPtr RenderAssets::GetMesh(const std::string& path) {
    auto it = m_meshes.find(path);
    if (it != m_meshes.end()) {
        return it->second;
    }
    MeshPtr mesh;
    // rfind from position 0 is a prefix test, and 8 is the length of "builtin:". "builtin:capsule"
    // becomes {"primitive": "capsule"}, with no sizes given, and is cached under the full string.
    if (path.rfind("builtin:", 0) == 0) {
        mesh = Primitives::FromDescription(nlohmann::json{{"primitive", path.substr(8)}}, path);
    } else {
        mesh = Primitives::FromDescription(ParseJsonText(ReadText(Resolve(path), path), path), path);
    }
    m_meshes.emplace(path, mesh);
    return mesh;
}

MaterialPtr RenderAssets::GetMaterial(const std::string& path) {
    auto it = m_materials.find(path);
    if (it != m_materials.end()) {
        return it->second;
    }
    MaterialPtr material = MaterialFromText(ReadText(Resolve(path), path), path);
    m_materials.emplace(path, material);
    return material;
}

MaterialPtr RenderAssets::MaterialFromText(const std::string& text, const std::string& path) {
    const nlohmann::json d = ParseJsonText(text, path);
    if (!d.is_object()) {
        throw DataError(path, "", "a material is a JSON object");
    }
    std::string shaderName = "lit";
    if (d.contains("shader")) {
        if (!d["shader"].is_string()) {
            throw DataError(path, "shader", "expected a shader name");
        }
        shaderName = d["shader"].get<std::string>();
    }
    // The default name is the file name without folder or extension: "materials/body_red.json"
    // gives "body_red".
    std::string name = std::filesystem::path(path).stem().string();
    if (d.contains("name")) {
        if (!d["name"].is_string()) {
            throw DataError(path, "name", "expected a string");
        }
        name = d["name"].get<std::string>();
    }
    // The shader stays null until the end of the function; if loading it throws, the half-built
    // material is dropped and no caller sees it.
    auto material = std::make_shared<Material>(name, nullptr);
    if (d.contains("blend")) {
        // A value that is not a string becomes "", which matches no mode and so ends in the same
        // error as an unknown word.
        const std::string blend = d["blend"].is_string() ? d["blend"].get<std::string>() : "";
        if (blend == "opaque") {
            material->SetBlend(BlendMode::Opaque);
        } else if (blend == "alpha") {
            material->SetBlend(BlendMode::Alpha);
        } else if (blend == "additive") {
            material->SetBlend(BlendMode::Additive);
        } else {
            throw DataError(path, "blend", "expected \"opaque\", \"alpha\" or \"additive\"");
        }
    }
    if (d.contains("render_order")) {
        const nlohmann::json& order = d["render_order"];
        // Queues run 0..5000; the bound also keeps the value inside an int.
        if (!order.is_number_integer() || order.get<int64_t>() < 0 || order.get<int64_t>() > 5000) {
            throw DataError(path, "render_order", "expected an integer 0..5000");
        }
        material->SetRenderOrder(order.get<int>());
    }
    if (d.contains("properties")) {
        const nlohmann::json& props = d["properties"];
        if (!props.is_object()) {
            throw DataError(path, "properties", "expected an object");
        }
        // The JSON type alone picks the setter: 0.5 sets a float, [1, 0, 0] a colour and
        // "textures/x.json" a texture.
        for (auto p = props.begin(); p != props.end(); ++p) {
            const std::string field = "properties." + p.key();
            if (p->is_number()) {
                material->SetFloat(p.key(), FloatValue(*p, path, field));
            } else if (p->is_array()) {
                glm::vec4 c = ColorValue(*p, path, field);
                material->SetColor(p.key(), Color(c.r, c.g, c.b, c.a));
            } else if (p->is_string()) {
                const std::string& texture = p->get_ref<const std::string&>();
                if (std::string problem = AssetDatabase::PathProblem(texture); !problem.empty()) {
                    throw DataError(path, field, problem);
                }
                material->SetTexture(p.key(), GetTexture(texture));
            } else {
                throw DataError(path, field, "expected a number, a colour or a texture path");
            }
        }
    }
    ShaderPtr shader;
    try {
        shader = GetShader(shaderName);
    } catch (const DataError& e) {
        // Rethrown so the error names the material and its "shader" field, with the shader's own
        // message kept inside.
        throw DataError(path, "shader", fmt::format("shader \"{}\": {}", shaderName, e.what()));
    }
    material->SetShader(shader);
    return material;
}

// Scans the map comparing addresses, so cost grows with the number of cached materials. One made
// directly by MaterialFromText is not in the map and gives "".
std::string RenderAssets::PathOf(const Material* material) const {
    for (const auto& [path, m] : m_materials) {
        if (m.get() == material) {
            return path;
        }
    }
    return {};
}

std::string RenderAssets::PathOf(const Mesh* mesh) const {
    for (const auto& [path, m] : m_meshes) {
        if (m.get() == mesh) {
            return path;
        }
    }
    return {};
}

std::string RenderAssets::PathOf(const Texture* texture) const {
    for (const auto& [path, t] : m_textures) {
        if (t.get() == texture) {
            return path;
        }
    }
    return {};
}

// Drops the cache's references only: objects still held elsewhere live on, but PathOf no longer
// finds them and a new request builds a separate object. The root and the warning sink stay.
void RenderAssets::Clear() {
    m_shaders.clear();
    m_textures.clear();
    m_meshes.clear();
    m_materials.clear();
}

} // namespace engine
