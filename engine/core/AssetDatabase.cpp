/*
 * Caches parsed JSON, template trees and typed assets under their relative paths, so repeated
 * loads return the same object. Typed loads look up a registered loader by C++ type, while
 * templates are built from cached JSON into a separate prototype scene. A failed load throws
 * before anything is stored for it, so a later call tries again.
 */
#include "engine/core/AssetDatabase.h"

#include "engine/core/GameObject.h"
#include "engine/core/JsonParse.h"
#include "engine/core/ReadFile.h"
#include "engine/core/ObjectLoader.h"
#include "engine/core/Scene.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>

namespace engine {
namespace {
// A function-local static is built on first use, so loaders can register from static initialisers
// in other source files, whatever order those run in.
std::unordered_map<std::type_index, AssetDatabase::Loader>& Loaders() {
    static std::unordered_map<std::type_index, AssetDatabase::Loader> loaders;
    return loaders;
}
// Paths of templates being built right now, used to catch a template that reaches itself through
// nested loads.
std::set<std::string>& LoadingTemplates() {
    static std::set<std::string> s;
    return s;
}

// Asset paths are relative and stay inside the asset root.
void CheckRelative(const std::string& path) {
    const std::string problem = AssetDatabase::PathProblem(path);
    if (!problem.empty()) throw DataError(path, "", problem);
}
}  // namespace

std::string AssetDatabase::PathProblem(const std::string& path) {
    const std::filesystem::path p(path);
    if (path.empty()) return "empty asset path";
    const std::string quoted = "asset path \"" + path + "\"";
    if (p.is_absolute()) return quoted + " is not relative to the asset folder";
    // Whole path components are compared, so "a..b" passes while "a/../b" is refused even though
    // it would stay inside the folder.
    for (const auto& part : p)
        if (part == "..") return quoted + " leaves the asset folder";
    return "";
}

AssetDatabase& AssetDatabase::Get() {
    static AssetDatabase db;
    return db;
}

void AssetDatabase::SetRoot(std::string root) {
    // Cache keys are relative paths, which would name different files under a new root. Setting
    // the same root again keeps the caches.
    if (root != root_) Clear();
    root_ = std::move(root);
}

std::string AssetDatabase::FullPath(const std::string& path) const {
    CheckRelative(path);
    return (std::filesystem::path(root_) / path).string();
}

bool AssetDatabase::Exists(const std::string& path) const {
    std::error_code ec;
    // The error_code overload turns file system errors into false, but a malformed path still
    // throws from FullPath.
    return std::filesystem::is_regular_file(FullPath(path), ec);
}

std::string AssetDatabase::ReadText(const std::string& path) const {
    const std::string full = FullPath(path);
    std::string text, error;
    if (!ReadWholeFile(full, text, error)) throw DataError(path, "", error);
    return text;
}

nlohmann::json AssetDatabase::ParseJson(const std::string& text, const std::string& file) {
    return ParseJsonText(text, file);
}

// The returned reference stays valid until Clear, even as other documents are added.
const nlohmann::json& AssetDatabase::LoadJson(const std::string& path) {
    if (auto it = json_.find(path); it != json_.end()) return *it->second;
    auto doc = std::make_unique<nlohmann::json>(ParseJson(ReadText(path), path));
    auto& ref = *doc;
    json_.emplace(path, std::move(doc));
    return ref;
}

Scene& AssetDatabase::prototypes() {
    if (!prototypes_) prototypes_ = std::make_unique<Scene>("prototypes", -1, Scene::Kind::Prototypes);
    return *prototypes_;
}

GameObject* AssetDatabase::LoadTemplate(const std::string& path) {
    if (auto it = templates_.find(path); it != templates_.end()) return it->second;
    if (LoadingTemplates().count(path)) throw DataError(path, "", "template includes itself");
    LoadingTemplates().insert(path);
    try {
        const nlohmann::json& j = LoadJson(path);
        GameObject* root = ObjectLoader::LoadTree(j, prototypes(), nullptr, path);
        LoadingTemplates().erase(path);
        templates_.emplace(path, root);
        return root;
    } catch (...) {
        // Without this, a retry after a failed load would be reported as a template including
        // itself.
        LoadingTemplates().erase(path);
        throw;
    }
}

// The type is part of the key, which is what makes the static cast in Load valid; one path loaded
// as two types gives two entries.
std::shared_ptr<void> AssetDatabase::LoadErased(std::type_index type, const std::string& path) {
    const auto key = std::make_pair(type, path);
    if (auto it = assets_.find(key); it != assets_.end()) return it->second;
    auto l = Loaders().find(type);
    if (l == Loaders().end()) throw DataError(path, "", std::string("no loader for asset type ") + type.name());
    CheckRelative(path);
    std::shared_ptr<void> asset = l->second(path, *this);
    if (!asset) throw DataError(path, "", "asset could not be loaded");
    assets_.emplace(key, asset);
    // The raw address is a sound key because assets_ keeps the object alive until Clear empties
    // both maps.
    paths_[asset.get()] = path;
    return asset;
}

std::string AssetDatabase::PathOf(const void* asset) const {
    auto it = paths_.find(asset);
    return it == paths_.end() ? std::string() : it->second;
}

void AssetDatabase::RegisterLoader(std::type_index type, Loader loader) { Loaders()[type] = std::move(loader); }

void AssetDatabase::Clear() {
    // This map holds bare pointers to objects in the prototype scene, so it is emptied before that
    // scene goes.
    templates_.clear();
    prototypes_.reset();
    assets_.clear();
    paths_.clear();
    json_.clear();
}

}  // namespace engine
