#include "engine/render/RenderAssets.h"

#include "engine/render/Primitives.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw RenderAssetError(fmt::format("{}: cannot open file", file.string()));
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::string text = ReadText(file);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into line and column for the designer.
        size_t line = 1;
        size_t column = 1;
        for (size_t i = 0; i < e.byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw RenderAssetError(fmt::format("{}:{}:{}: bad JSON: {}", file.string(), line, column, e.what()));
    }
}

glm::vec4 ColorValue(const nlohmann::json& v, const std::string& where) {
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        throw RenderAssetError(where + ": a colour is [r, g, b] or [r, g, b, a]");
    }
    for (const auto& e : v) {
        if (!e.is_number()) {
            throw RenderAssetError(where + ": colour channels must be numbers");
        }
    }
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
}

} // namespace

RenderAssets& RenderAssets::Instance() {
    static RenderAssets assets;
    return assets;
}

void RenderAssets::SetRoot(std::filesystem::path root) {
    if (root != m_root) {
        Clear();
    }
    m_root = std::move(root);
}

std::filesystem::path RenderAssets::Resolve(const std::string& path) const {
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
    std::string vs = ReadText(Resolve("shaders/" + name + ".vert"));
    std::string fs = ReadText(Resolve("shaders/" + name + ".frag"));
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
    TexturePtr tex = LoadTextureFile(Resolve(path), warning);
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
    if (path.rfind("builtin:", 0) == 0) {
        const std::string kind = path.substr(8);
        try {
            mesh = Primitives::FromDescription(nlohmann::json{{"primitive", kind}}, path);
        } catch (const std::exception& e) {
            throw RenderAssetError(fmt::format("mesh \"{}\": {}", path, e.what()));
        }
    } else {
        const std::filesystem::path file = Resolve(path);
        nlohmann::json d = ReadJson(file);
        try {
            mesh = Primitives::FromDescription(d, path);
        } catch (const std::exception& e) {
            throw RenderAssetError(fmt::format("{}: {}", file.string(), e.what()));
        }
    }
    m_meshes.emplace(path, mesh);
    return mesh;
}

MaterialPtr RenderAssets::GetMaterial(const std::string& path) {
    auto it = m_materials.find(path);
    if (it != m_materials.end()) {
        return it->second;
    }
    const std::filesystem::path file = Resolve(path);
    nlohmann::json d = ReadJson(file);
    const std::string where = file.string();
    if (!d.is_object()) {
        throw RenderAssetError(where + ": a material is a JSON object");
    }
    std::string shaderName = "lit";
    if (d.contains("shader")) {
        if (!d["shader"].is_string()) {
            throw RenderAssetError(where + ": \"shader\" must be a shader name");
        }
        shaderName = d["shader"].get<std::string>();
    }
    std::string name = d.value("name", std::filesystem::path(path).stem().string());
    auto material = std::make_shared<Material>(name, nullptr);
    if (d.contains("blend")) {
        const std::string blend = d["blend"].is_string() ? d["blend"].get<std::string>() : "";
        if (blend == "opaque") {
            material->SetBlend(BlendMode::Opaque);
        } else if (blend == "alpha") {
            material->SetBlend(BlendMode::Alpha);
        } else if (blend == "additive") {
            material->SetBlend(BlendMode::Additive);
        } else {
            throw RenderAssetError(where + ": \"blend\" must be \"opaque\", \"alpha\" or \"additive\"");
        }
    }
    if (d.contains("render_order")) {
        if (!d["render_order"].is_number_integer()) {
            throw RenderAssetError(where + ": \"render_order\" must be an integer");
        }
        material->SetRenderOrder(d["render_order"].get<int>());
    }
    if (d.contains("properties")) {
        const nlohmann::json& props = d["properties"];
        if (!props.is_object()) {
            throw RenderAssetError(where + ": \"properties\" must be an object");
        }
        for (auto p = props.begin(); p != props.end(); ++p) {
            const std::string field = where + ": properties." + p.key();
            if (p->is_number()) {
                material->SetFloat(p.key(), p->get<float>());
            } else if (p->is_array()) {
                glm::vec4 c = ColorValue(*p, field);
                material->SetColor(p.key(), Color(c.r, c.g, c.b, c.a));
            } else if (p->is_string()) {
                material->SetTexture(p.key(), GetTexture(p->get<std::string>()));
            } else {
                throw RenderAssetError(field + ": expected a number, a colour or a texture path");
            }
        }
    }
    ShaderPtr shader;
    try {
        shader = GetShader(shaderName);
    } catch (const RenderAssetError& e) {
        throw RenderAssetError(fmt::format("{}: shader \"{}\": {}", where, shaderName, e.what()));
    }
    material->SetShader(shader);
    m_materials.emplace(path, material);
    return material;
}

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

void RenderAssets::Clear() {
    m_shaders.clear();
    m_textures.clear();
    m_meshes.clear();
    m_materials.clear();
}

} // namespace engine
