#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

class Scene;
class TypeInfo;

// An entity in a scene: name, tag, layer, active flag, a transform and components.
// Objects are owned by their scene; create them with GameObject::Create or Instantiate.
class GameObject final : public Object {
public:
    // Creates an object in the active scene (or under parent, in the parent's scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // Creates an object in a given scene without lifecycle calls until the scene goes live.
    static GameObject* CreateIn(Scene& scene, std::string name);

    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int l) { layer_ = l; }

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    // This object and every parent are active (cached, so asking is cheap at any depth).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    // Components
    template <typename T> T* AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T*>(AddComponent(WithFrameCalls(std::make_unique<T>())));
    }
    Component* AddComponent(std::unique_ptr<Component> component);
    Component* AddComponent(const TypeInfo& type);

    template <typename T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) return t;
        return nullptr;
    }
    template <typename T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) out.push_back(t);
    }
    template <typename T> T* GetComponentInParent() const {
        for (const Transform* t = transform_; t; t = t->parent())
            if (T* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    // Depth first, this object first; inactive subtrees are skipped unless asked for.
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitTree(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <typename T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        VisitTree(includeInactive, [&](const GameObject& go) {
            go.GetComponents<T>(out);
            return true;
        });
    }
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component is added or removed: lets a cache of this object's components
    // (animation event receivers, say) know it is stale without walking the list.
    uint32_t componentsVersion() const { return componentsVersion_; }
    // Whether components()[place] may have a contact callback (Component::HasContactCall): a contact
    // sent to the object passes over the others without reaching into them.
    bool MayHaveContactCall(size_t place) const {
        return place >= kContactPlaces || ((contactPlaces_ >> place) & 1u) != 0;
    }

private:
    friend class Scene;
    friend class Engine;
    friend class Lifecycle;
    friend class Transform;
    friend void DontDestroyOnLoad(GameObject* object);
    GameObject(Scene& scene, std::string name);
    void OnParentChanged(bool wasActiveInHierarchy);
    void MoveToScene(Scene& target);
    // Brings the cached activeInHierarchy of this object and its subtree up to date after a change
    // of an active flag or a parent.
    void RefreshActiveInHierarchy();
    // Copies the scene and activeInHierarchy into every component, which the frame's loops read
    // without reaching the object; called wherever either changes.
    void MirrorOwnerState();
    // After a component left the list: the version moves on, the contact places are counted again.
    void ComponentsRemoved();
    // Calls visit(object) in depth-first order until it returns false. Iterative: hierarchies may be
    // deeper than the call stack.
    template <typename Visit> void VisitTree(bool includeInactive, Visit&& visit) const {
        if (!includeInactive && !activeInHierarchy_) return;
        std::vector<const GameObject*> stack{this};
        while (!stack.empty()) {
            const GameObject* go = stack.back();
            stack.pop_back();
            if (!visit(*go)) return;
            const auto& kids = go->transform_->children();
            for (auto k = kids.rbegin(); k != kids.rend(); ++k) {
                const GameObject* child = (*k)->gameObject();
                if (includeInactive || child->activeInHierarchy_) stack.push_back(child);
            }
        }
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // activeSelf_ of this object and every parent
    bool destroyQueued_ = false;
    Scene* scene_ = nullptr;
    int sceneIndex_ = -1;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentsVersion_ = 0;
    static constexpr size_t kContactPlaces = 32;  // places beyond are always asked
    uint32_t contactPlaces_ = 0;                  // bit i: components_[i] has a ContactCall
};

template <typename T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }

// Destruction happens at the end of the frame; refs read null from then on.
void Destroy(GameObject* object);
void Destroy(Component* component);
// Destroys at once, without waiting for the end of the frame. For tools and teardown. Called from inside
// a callback (its own OnTriggerEnter, say) it deactivates the object at once and frees it as soon as the
// callbacks in progress have returned.
void DestroyImmediate(GameObject* object);

// Copies a whole object tree (a template or a live object), remapping references inside the copy.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation,
                        Transform* parent = nullptr);
template <typename T>
T* Instantiate(const T* originalComponent, Transform* parent = nullptr) {
    GameObject* copy = Instantiate(originalComponent->gameObject(), parent);
    return copy->GetComponent<T>();
}

// Keeps a root object (and its children) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
