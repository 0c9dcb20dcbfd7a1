/*
 * Keeps shader sources and hands out two kinds of small number: a fresh id for each Shader object
 * and a shared id for each property name. Names are registered under one lock, so equal names get
 * equal ids whichever shader or thread asks first.
 */
#include "engine/render/Shader.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

std::atomic<uint32_t> g_nextShaderId{1};

struct PropertyNames {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names; // deque: references stay valid as it grows
};

PropertyNames& Names() {
    static PropertyNames names;
    return names;
}

} // namespace

// m_skins searches m_vertex, not the moved-from argument, which relies on m_vertex being declared
// before it in the class.
Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource)
    : m_name(std::move(name)), m_vertex(std::move(vertexSource)), m_fragment(std::move(fragmentSource)),
      m_id(g_nextShaderId.fetch_add(1)), m_skins(m_vertex.find("#ifdef SKINNED") != std::string::npos) {}

int Shader::PropertyToID(std::string_view name) {
    PropertyNames& n = Names();
    std::lock_guard lock(n.mutex);
    auto it = n.ids.find(std::string(name));
    if (it != n.ids.end()) {
        return it->second;
    }
    // The id is the index the name is about to take, so PropertyName can look it up directly: the
    // first name gets 0, the second 1.
    int id = static_cast<int>(n.names.size());
    n.names.emplace_back(name);
    n.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    PropertyNames& n = Names();
    std::lock_guard lock(n.mutex);
    static const std::string unknown = "<unknown>";
    if (id < 0 || static_cast<size_t>(id) >= n.names.size()) {
        return unknown;
    }
    return n.names[static_cast<size_t>(id)];
}

int ShaderProperties::BaseColor() {
    static const int id = Shader::PropertyToID("_BaseColor");
    return id;
}

int ShaderProperties::BaseMap() {
    static const int id = Shader::PropertyToID("_BaseMap");
    return id;
}

} // namespace engine
