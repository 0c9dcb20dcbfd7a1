#pragma once

#include "engine/core/Math.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class BlendMode {
    Opaque,   // depth write, no blending
    Alpha,    // straight alpha, drawn after opaque objects, back to front
    Additive, // glows and sparks
};

// A shader plus named property values. Renderers share one material until a script writes
// to its own copy (see Renderer::material()), so objects that look alike batch together.
class Material {
public:
    Material(std::string name, ShaderPtr shader);
    // A copy is a new material: new id, same name, shader and values.
    Material(const Material& other);
    Material& operator=(const Material&) = delete;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    const ShaderPtr& GetShader() const { return m_shader; }
    void SetShader(ShaderPtr shader);
    uint32_t Id() const { return m_id; }

    BlendMode Blend() const { return m_blend; }
    void SetBlend(BlendMode blend);

    // Draw order: below 2500 is opaque and sorted for batching; 2500 and up draw after, with
    // blending, and from 3000 on back to front. Defaults: 2000 opaque, 3000 blended.
    int RenderOrder() const { return m_renderOrder >= 0 ? m_renderOrder : (m_blend == BlendMode::Opaque ? 2000 : 3000); }
    void SetRenderOrder(int order);

    void SetColor(int id, const Color& value);
    void SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
    // Unset colours read white, like an untinted material.
    Color GetColor(int id) const;
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }

    void SetTexture(int id, TexturePtr texture);
    void SetTexture(std::string_view name, TexturePtr texture) { SetTexture(Shader::PropertyToID(name), std::move(texture)); }
    TexturePtr GetTexture(int id) const;
    TexturePtr GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }

    void SetFloat(int id, float value);
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    float GetFloat(int id) const;

    bool HasProperty(int id) const;

    // Shortcuts for "_BaseColor" and "_BaseMap".
    Color color() const { return GetColor(ShaderProperties::BaseColor()); }
    // "_BaseColor" as the instances carry it, kept beside the batch key: a crowd's thousand
    // recoloured copies are read each frame without a search of their properties.
    const glm::vec4& BaseColor() const { return m_baseColor; }
    void SetColor(const Color& value) { SetColor(ShaderProperties::BaseColor(), value); }
    TexturePtr mainTexture() const { return GetTexture(ShaderProperties::BaseMap()); }
    void SetMainTexture(TexturePtr texture) { SetTexture(ShaderProperties::BaseMap(), std::move(texture)); }

    // Equal for materials that can share one instanced draw: same shader, blend and every
    // property except "_BaseColor", which travels per instance.
    uint64_t BatchKey() const { return m_batchKeyDirty ? ComputeBatchKey() : m_batchKey; }

    enum class PropertyType : uint8_t { Float, Color, Texture };
    struct Property {
        int id = -1;
        PropertyType type = PropertyType::Float;
        glm::vec4 value{0.0f}; // Float uses value.x
        TexturePtr texture;
    };
    const std::vector<Property>& Properties() const { return m_properties; }

private:
    Property* Find(int id);
    const Property* Find(int id) const;
    Property& Slot(int id, PropertyType type);
    uint64_t ComputeBatchKey() const;
    void BaseColorChanged(int id);

    // What the batcher reads of every material each frame comes first and together.
    mutable uint64_t m_batchKey = 0;
    mutable bool m_batchKeyDirty = true;
    BlendMode m_blend = BlendMode::Opaque;
    int m_renderOrder = -1;
    glm::vec4 m_baseColor{1.0f}; // GetColor(BaseColor) (unset: white)
    ShaderPtr m_shader;
    uint32_t m_id = 0;
    std::string m_name;
    std::vector<Property> m_properties;
};

using MaterialPtr = std::shared_ptr<Material>;

} // namespace engine
