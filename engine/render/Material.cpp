/*
 * Holds a material's shader, draw state and id-keyed property values, and reduces them to a 64-bit
 * batch key for grouping draws. Setters that affect grouping mark the key stale, and
 * ComputeBatchKey rebuilds it when BatchKey is next read. The base colour stays out of the key and
 * is mirrored in m_baseColor, which BaseColorChanged keeps in step with the property list.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <cstring>

namespace engine {

namespace {

std::atomic<uint32_t> g_nextMaterialId{1};

uint64_t Mix(uint64_t h, uint64_t v) {
    // FNV-1a over the 8 bytes of v.
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (i * 8)) & 0xffu;
        h *= 1099511628211ull;
    }
    return h;
}

// Takes the float's exact bits, 1.0f as 0x3f800000, so 0.0f and -0.0f hash differently though they
// compare equal.
uint64_t Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

} // namespace

Material::Material(std::string name, ShaderPtr shader)
    : m_shader(std::move(shader)), m_id(g_nextMaterialId.fetch_add(1)), m_name(std::move(name)) {}

// The batch key is not copied: the new material starts dirty and works it out on first read.
Material::Material(const Material& other)
    : m_blend(other.m_blend), m_renderOrder(other.m_renderOrder), m_baseColor(other.m_baseColor), m_shader(other.m_shader),
      m_id(g_nextMaterialId.fetch_add(1)), m_name(other.m_name), m_properties(other.m_properties) {}

void Material::SetShader(ShaderPtr shader) {
    m_shader = std::move(shader);
    m_batchKeyDirty = true;
}

void Material::SetBlend(BlendMode blend) {
    m_blend = blend;
    m_batchKeyDirty = true;
}

void Material::SetRenderOrder(int order) {
    m_renderOrder = order;
    m_batchKeyDirty = true;
}

Material::Property* Material::Find(int id) {
    for (Property& p : m_properties) {
        if (p.id == id) {
            return &p;
        }
    }
    return nullptr;
}

const Material::Property* Material::Find(int id) const {
    return const_cast<Material*>(this)->Find(id);
}

// Finds or appends, which keeps one entry per id. The reference points into m_properties, so it is
// good only until the next append.
Material::Property& Material::Slot(int id, PropertyType type) {
    Property* p = Find(id);
    if (p == nullptr) {
        m_properties.push_back({});
        p = &m_properties.back();
        p->id = id;
    }
    p->type = type;
    return *p;
}

// Float and texture writes call this too: when the base colour's slot takes another type, GetColor
// reads white and the mirror has to follow.
void Material::BaseColorChanged(int id) {
    if (id == ShaderProperties::BaseColor()) {
        m_baseColor = GetColor(id).ToVec4();
    }
}

void Material::SetColor(int id, const Color& value) {
    Property& p = Slot(id, PropertyType::Color);
    p.value = value.ToVec4();
    p.texture.reset();
    // Recolouring leaves a valid key valid, because ComputeBatchKey skips this id.
    if (id != ShaderProperties::BaseColor()) {
        m_batchKeyDirty = true;
    }
    BaseColorChanged(id);
}

Color Material::GetColor(int id) const {
    const Property* p = Find(id);
    if (p == nullptr || p->type != PropertyType::Color) {
        return Color::White();
    }
    return {p->value.r, p->value.g, p->value.b, p->value.a};
}

void Material::SetTexture(int id, TexturePtr texture) {
    Property& p = Slot(id, PropertyType::Texture);
    p.texture = std::move(texture);
    m_batchKeyDirty = true;
    BaseColorChanged(id);
}

TexturePtr Material::GetTexture(int id) const {
    const Property* p = Find(id);
    return p != nullptr && p->type == PropertyType::Texture ? p->texture : nullptr;
}

void Material::SetFloat(int id, float value) {
    Property& p = Slot(id, PropertyType::Float);
    p.value = glm::vec4(value, 0.0f, 0.0f, 0.0f);
    p.texture.reset();
    m_batchKeyDirty = true;
    BaseColorChanged(id);
}

float Material::GetFloat(int id) const {
    const Property* p = Find(id);
    return p != nullptr && p->type == PropertyType::Float ? p->value.x : 0.0f;
}

bool Material::HasProperty(int id) const {
    return Find(id) != nullptr;
}

uint64_t Material::ComputeBatchKey() const {
    uint64_t h = 1469598103934665603ull;
    h = Mix(h, m_shader ? m_shader->Id() : 0);
    h = Mix(h, static_cast<uint64_t>(m_blend));
    // Hashes the resolved order, so an opaque material left at -1 matches one set explicitly to
    // 2000.
    h = Mix(h, static_cast<uint64_t>(RenderOrder()));
    // Order-independent over properties: two materials with the same values set in another order match.
    uint64_t props = 0;
    for (const Property& p : m_properties) {
        if (p.id == ShaderProperties::BaseColor()) {
            continue;
        }
        // Each property is hashed from a fresh start, so its result does not depend on its
        // neighbours. The type goes in as well: float 1 and colour (1, 0, 0, 0) store the same
        // four values but must not match.
        uint64_t ph = Mix(1469598103934665603ull, static_cast<uint64_t>(p.id));
        ph = Mix(ph, static_cast<uint64_t>(p.type));
        if (p.type == PropertyType::Texture) {
            ph = Mix(ph, p.texture ? p.texture->Id() : 0);
        } else {
            for (int i = 0; i < 4; ++i) {
                ph = Mix(ph, Bits(p.value[i]));
            }
        }
        props += ph;
    }
    m_batchKey = Mix(h, props);
    m_batchKeyDirty = false;
    return m_batchKey;
}

} // namespace engine
