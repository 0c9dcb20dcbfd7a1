#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

// Owns its objects. A regular scene is loaded from assets/scenes; the persistent scene holds
// objects kept across loads; the prototype scene holds dormant templates.
class Scene {
public:
    enum class Kind { Regular, Persistent, Prototypes };

    Scene(std::string name, int buildIndex, Kind kind);
    ~Scene();  // frees every object without lifecycle calls (unload does those first)
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    Kind kind() const { return kind_; }
    // Live scenes run lifecycle calls; prototypes never do.
    bool isLive() const { return live_; }
    void SetLive(bool live) { live_ = live; }
    // True from the start of its unload on: the OnDisable and OnDestroy calls of its objects are
    // the scene going, not something happening in it.
    bool isUnloading() const { return unloading_; }

    // Root objects in creation order.
    std::vector<GameObject*> GetRootGameObjects() const;
    // All objects in creation order (children included); may hold nulls until compacted.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return owned_; }
    int objectCount() const { return live_count_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Lifecycle;
    void Adopt(std::unique_ptr<GameObject> object);
    std::unique_ptr<GameObject> Release(GameObject* object);
    void Compact();

    std::string name_;
    int buildIndex_;
    Kind kind_;
    bool live_ = false;
    bool unloading_ = false;
    std::vector<std::unique_ptr<GameObject>> owned_;
    int live_count_ = 0;
    bool holes_ = false;
};

}  // namespace engine
