#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// GLSL sources without a #version line: the backend prepends "330 core" on desktop or
// "300 es" on phones, so shaders keep to the subset both accept.
class Shader {
public:
    Shader(std::string name, std::string vertexSource, std::string fragmentSource);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const std::string& Name() const { return m_name; }
    const std::string& VertexSource() const { return m_vertex; }
    const std::string& FragmentSource() const { return m_fragment; }
    uint32_t Id() const { return m_id; }
    // The vertex stage has a SKINNED form (bodies drawn from a bone palette can use it).
    bool Skins() const { return m_skins; }

    // Stable small integer for a material property name ("_BaseColor", "_BaseMap", ...),
    // the same for the whole run; cheaper to compare than strings in per-frame code.
    static int PropertyToID(std::string_view name);
    static const std::string& PropertyName(int id);

private:
    std::string m_name;
    std::string m_vertex;
    std::string m_fragment;
    uint32_t m_id = 0;
    bool m_skins = false;
};

using ShaderPtr = std::shared_ptr<const Shader>;

// Property ids the built-in shaders read.
struct ShaderProperties {
    static int BaseColor(); // "_BaseColor", colour multiplied with the base map
    static int BaseMap();   // "_BaseMap", the albedo texture
};

} // namespace engine
