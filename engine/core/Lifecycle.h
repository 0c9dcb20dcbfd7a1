#pragma once

namespace engine {

class GameObject;
class Scene;
class Transform;

// Internal object-model operations shared by Instantiate and the loader.
class Lifecycle {
public:
    // Copies a tree into a scene with its root inactive; fields are copied and references inside the
    // tree remapped. `originalActive` receives the source root's own active flag.
    static GameObject* CloneTree(const GameObject& original, Scene& scene, Transform* parent, bool* originalActive);
    // Sets the active flag without lifecycle calls (dormant trees only).
    static void SetActiveFlag(GameObject& object, bool active);
};

}  // namespace engine
