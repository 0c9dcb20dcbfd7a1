#pragma once

#ifndef ENGINE_CONCAT
#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#endif

#include "engine/core/DataError.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace engine {

class GameObject;
class Scene;

// Loads each asset once, by path relative to the asset root, and keeps it for the process.
// Loaders for asset types register once (ENGINE_REGISTER_ASSET_LOADER) and are found by C++ type.
class AssetDatabase {
public:
    using Loader = std::function<std::shared_ptr<void>(const std::string& path, AssetDatabase& db)>;

    static AssetDatabase& Get();

    void SetRoot(std::string root);
    const std::string& root() const { return root_; }
    std::string FullPath(const std::string& path) const;
    // Why `path` cannot name an asset (empty, absolute, or climbing out with ".."), or "" when it
    // can. A file that names another asset checks the path here, so the error is the naming
    // file's, at the naming field, rather than about a file nobody wrote.
    static std::string PathProblem(const std::string& path);
    bool Exists(const std::string& path) const;

    // Raw text; throws DataError naming the file when it cannot be read.
    std::string ReadText(const std::string& path) const;
    // Parsed JSON, cached. Syntax errors name the file, line and column.
    const nlohmann::json& LoadJson(const std::string& path);
    // Parses text with errors that name the file, line and column.
    static nlohmann::json ParseJson(const std::string& text, const std::string& fileForErrors);

    // A template: a dormant object tree that Instantiate copies. Never awake, never in a live scene.
    GameObject* LoadTemplate(const std::string& path);

    template <typename T>
    std::shared_ptr<T> Load(const std::string& path) {
        return std::static_pointer_cast<T>(LoadErased(typeid(T), path));
    }
    // Path an asset was loaded from, or "" for one made in code.
    std::string PathOf(const void* asset) const;

    static void RegisterLoader(std::type_index type, Loader loader);

    // Drops every cached asset and template (tests; switching the asset root).
    void Clear();
    Scene& prototypes();

private:
    std::shared_ptr<void> LoadErased(std::type_index type, const std::string& path);

    std::string root_;
    std::unordered_map<std::string, std::unique_ptr<nlohmann::json>> json_;
    std::unordered_map<std::string, GameObject*> templates_;
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> assets_;
    std::unordered_map<const void*, std::string> paths_;
    std::unique_ptr<Scene> prototypes_;
};

}  // namespace engine

#define ENGINE_REGISTER_ASSET_LOADER(Type, fn)                                                     \
    static const bool ENGINE_CONCAT(engineLoader_, __LINE__) =                                     \
        (::engine::AssetDatabase::RegisterLoader(                                                  \
             typeid(Type),                                                                         \
             [](const std::string& p, ::engine::AssetDatabase& db) -> std::shared_ptr<void> {      \
                 return fn(p, db);                                                                 \
             }),                                                                                   \
         true)
