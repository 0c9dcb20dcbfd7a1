#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace engine {

class GameObject;
class Scene;
class Transform;
struct LoadContext;

// Builds object trees from their JSON description, dormant (no lifecycle calls).
//
//   { "name": "Door", "tag": "Obstacle", "layer": "Default", "active": true,
//     "transform": { "position": [0, 0, 5], "rotation": [0, 90, 0], "scale": [1, 1, 1] },
//     "components": [ { "type": "game.Door", "speed": 2, "hinge": { "ref": "Hinge" } } ],
//     "children": [ ... ] }
//
// An entry may instead copy a template: { "template": "templates/door.json", "name": ..., "transform": ...,
// "components": [ { "type": "game.Door", "speed": 3 } ] } overrides the copy's fields.
class ObjectLoader {
public:
    // One whole tree from a file's top-level object; references resolve inside it.
    static GameObject* LoadTree(const nlohmann::json& j, Scene& scene, Transform* parent, const std::string& file);
    // Every object of a scene file ({"objects": [...]}) into `scene`, dormant; references resolve
    // across the whole file. Throws DataError naming `file`; objects already built stay in `scene`.
    static void LoadScene(const nlohmann::json& doc, Scene& scene, const std::string& file);
    // Part of a tree; the caller resolves ctx.deferred once everything exists.
    static GameObject* Build(const nlohmann::json& j, Scene& scene, Transform* parent, LoadContext& ctx);
};

}  // namespace engine
