/*
 * Builds objects, keeps their effective active state and scene in step with the hierarchy, and
 * hands lifecycle work to the Engine. A scene owns its objects through unique_ptr and an object
 * owns its components the same way, so the raw pointers returned here are only borrowed. State
 * changes settle the cached flags first, and only then, in a live scene, ask the Engine to run
 * callbacks through ActivateTree or DeactivateTree. Destruction is passed to the Engine as well.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Lifecycle.h"

#include <stdexcept>

namespace engine {

// The transform is wired by hand rather than through AddComponent, so OnComponentAdded is not
// called for it here. It takes place 0 in components_, which the destructor relies on to free it
// last.
GameObject::GameObject(Scene& scene, std::string name) : name_(std::move(name)), scene_(&scene) {
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    t->transform_ = t.get();
    t->isTransform_ = true;
    t->frameCalls_ = FrameCallsOf<Transform>();
    t->contactCalls_ = ContactCallsOf<Transform>();
    transform_ = t.get();
    components_.push_back(std::move(t));
    MirrorOwnerState();
}

// Components carry their own copies of the owner's scene and active flag, so a change to
// activeInHierarchy_ has to be followed by this call or they go stale.
void GameObject::MirrorOwnerState() {
    for (const auto& c : components_) {
        c->ownerScene_ = scene_;
        c->ownerActive_ = activeInHierarchy_;
    }
}

// Removal shifts later components down, so the mask is rebuilt from nothing. With bits set for
// places 1 and 3 (binary 1010), removing place 1 moves the other to place 2 and gives 100. Places
// from kContactPlaces on have no bit.
void GameObject::ComponentsRemoved() {
    ++componentsVersion_;
    contactPlaces_ = 0;
    for (size_t i = 0; i < components_.size() && i < kContactPlaces; ++i)
        if (components_[i]->contactCalls_ != 0) contactPlaces_ |= 1u << i;
}

GameObject::~GameObject() {
    // Components go in reverse order of addition; the transform last.
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::CreateIn(Scene& scene, std::string name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(scene, std::move(name)));
    GameObject* raw = go.get();
    scene.Adopt(std::move(go));
    return raw;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene* scene = parent ? parent->gameObject()->scene() : Engine::Get().scenes().activeScene();
    if (!scene) throw std::logic_error("GameObject::Create: no active scene");
    GameObject* go = CreateIn(*scene, std::move(name));
    if (parent) go->transform_->SetParent(parent, false);
    return go;
}

void GameObject::RefreshActiveInHierarchy() {
    // Reads the parent's cached flag, not the whole chain, so a parent must be settled before its
    // children. The walk ensures this by pushing children only after writing their parent's flag.
    const auto expected = [](const GameObject* go) {
        const Transform* p = go->transform_->parent();
        return go->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    };
    if (activeInHierarchy_ == expected(this)) return;
    // Only objects below a change can differ; a subtree that already agrees is left alone. The
    // walk runs no callbacks, so one kept stack serves every walk.
    static std::vector<GameObject*> stack;
    stack.clear();
    stack.push_back(this);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        const bool active = expected(go);
        if (go->activeInHierarchy_ == active) continue;
        go->activeInHierarchy_ = active;
        go->MirrorOwnerState();
        for (Transform* c : go->transform_->children()) stack.push_back(c->gameObject());
    }
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    const bool parentActive = !transform_->parent() || transform_->parent()->gameObject()->activeInHierarchy();
    activeSelf_ = value;
    RefreshActiveInHierarchy();
    // Under an inactive parent only activeSelf_ changes, as the effective state stays false, so
    // there is nothing to call back.
    if (!parentActive || !scene_->isLive()) return;
    if (value) Engine::Get().ActivateTree(this);
    else Engine::Get().DeactivateTree(this);
}

void GameObject::OnParentChanged(bool wasActive) {
    Transform* p = transform_->parent();
    // The scene move comes first so that the isLive test below asks about the new parent's scene.
    if (p && p->gameObject()->scene_ != scene_) MoveToScene(*p->gameObject()->scene_);
    if (!scene_->isLive()) return;
    const bool nowActive = activeInHierarchy();
    if (nowActive && !wasActive) Engine::Get().ActivateTree(this);
    else if (!nowActive && wasActive) Engine::Get().DeactivateTree(this);
}

void GameObject::MoveToScene(Scene& target) {
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (go->scene_ == &target) continue;
        std::unique_ptr<GameObject> owned = go->scene_->Release(go);
        go->scene_ = &target;
        target.Adopt(std::move(owned));
        const auto& kids = go->transform_->children();
        // Pushed in reverse so they pop in order: children A, B, C are adopted as A, A's subtree,
        // then B.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back((*k)->gameObject());
    }
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) throw std::invalid_argument("AddComponent: null component");
    component->owner_ = this;
    component->transform_ = transform_;
    component->ownerScene_ = scene_;
    component->ownerActive_ = activeInHierarchy_;
    Component* raw = component.get();
    const size_t place = components_.size();
    if (place < kContactPlaces && raw->contactCalls_ != 0) contactPlaces_ |= 1u << place;
    components_.push_back(std::move(component));
    ++componentsVersion_;
    // Comes last, once owner, scene, active flag and list place are all set, since the engine may
    // act on the component at once.
    Engine::Get().OnComponentAdded(raw);
    return raw;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.IsComponent()) throw std::invalid_argument("AddComponent: '" + type.name() + "' is not a component type");
    // A null result from Create is rejected by the other overload.
    return AddComponent(type.Create());
}

void Destroy(GameObject* object) {
    if (object) Engine::Get().QueueDestroy(object);
}

void Destroy(Component* component) {
    if (component) Engine::Get().QueueDestroy(component);
}

void DestroyImmediate(GameObject* object) {
    if (object) Engine::Get().DestroyNow(object);
}

static GameObject* InstantiateImpl(const GameObject* original, Transform* parent, const Vec3* pos, const Quat* rot) {
    if (!original) throw std::invalid_argument("Instantiate: the original is null");
    Scene* scene = parent ? parent->gameObject()->scene() : Engine::Get().scenes().activeScene();
    if (!scene) throw std::logic_error("Instantiate: no active scene");
    bool active = false;
    GameObject* copy = Lifecycle::CloneTree(*original, *scene, parent, &active);
    Transform* rt = copy->transform();
    if (pos) rt->SetPosition(*pos);
    if (rot) rt->SetRotation(*rot);
    // Activation waits until the pose is set, so callbacks it triggers see the final position and
    // rotation. With null pos or rot the clone's own value stays.
    if (active) copy->SetActive(true);
    return copy;
}

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    return InstantiateImpl(original, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, const Vec3& position, const Quat& rotation, Transform* parent) {
    return InstantiateImpl(original, parent, &position, &rotation);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    // The whole tree moves, even when called on a child, because parent and children must share a
    // scene.
    Transform* root = object->transform()->root();
    root->gameObject()->MoveToScene(Engine::Get().scenes().persistent());
}

}  // namespace engine
