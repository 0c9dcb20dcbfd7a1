#include "engine/core/Engine.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Assert.h"
#include "engine/core/CallbackScope.h"
#include "engine/core/DataError.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Dispatcher.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefetch.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <typeinfo>

namespace engine {

namespace {
std::string TypeNameOf(const Component* c) {
    if (const TypeInfo* t = TypeRegistry::Find(typeid(*c))) return t->name();
    return typeid(*c).name();
}

// Runs one lifecycle callback; an exception is reported and the frame goes on.
template <typename Fn>
void Guard(Engine& e, Component* c, const char* callback, Fn&& fn) {
    // Declared outside the try so that it outlasts the handlers, which still read the component to
    // report it.
    CallbackScope scope;
    try {
        fn();
    } catch (const DataError& ex) {
        // This handler must come before the one for std::exception, which would catch a DataError
        // too. The error is recorded even when ReportException has already logged this component
        // and callback.
        e.ReportException(c, callback, ex);
        e.RecordDataError(ex);
    } catch (const std::exception& ex) {
        e.ReportException(c, callback, ex);
    } catch (...) {
        e.ReportException(c, callback, std::runtime_error("unknown exception"));
    }
}

// Depth first, parents before children, children in order. Iterative: hierarchies may be deeper
// than the call stack. The walk runs no callbacks, so one kept stack serves every walk.
void CollectTree(GameObject* root, std::vector<GameObject*>& out) {
    static std::vector<GameObject*> stack;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        out.push_back(go);
        const auto& kids = go->transform()->children();
        // Pushed in reverse so that the first child is popped first: root R with children A and B,
        // where A has child C, gives R, A, C, B.
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back((*k)->gameObject());
    }
}
// Pooled effects and sounds go active and inactive many times a frame: the lists of their trees
// are kept and reused. The callbacks a pass runs may start another pass, so each level of nesting
// leases a list of its own.
class TreeList {
public:
    TreeList() {
        // lists_ grows to the deepest nesting reached. The lists sit behind unique_ptr so that
        // growing it does not move a list an outer level is walking.
        if (depth_ == lists_.size()) lists_.push_back(std::make_unique<std::vector<GameObject*>>());
        list_ = lists_[depth_++].get();
        list_->clear();
    }
    ~TreeList() { --depth_; }
    TreeList(const TreeList&) = delete;
    TreeList& operator=(const TreeList&) = delete;
    std::vector<GameObject*>& get() { return *list_; }

private:
    static inline std::vector<std::unique_ptr<std::vector<GameObject*>>> lists_;
    static inline size_t depth_ = 0;
    std::vector<GameObject*>* list_;
};

}  // namespace

Engine::Engine() : tweens_(std::make_unique<TweenManager>()) {}
Engine::~Engine() = default;

void Engine::Init(const EngineSettings& settings) {
    if (initialized_) Shutdown();
    settings_ = settings;
    Time::State& t = Time::Mutable();
    t = Time::State{};
    t.fixedDeltaTime = settings.fixedDeltaTime;
    t.fixedClock = settings.fixedClock;
    Random::InitState(settings.seed);
    AssetDatabase::Get().SetRoot(settings.assetRoot);
    components_.reserve(4096);
    for (std::vector<uint32_t>& list : callLists_) list.reserve(4096);
    fixedAccumulator_ = 0;
    quitRequested_ = false;
    applicationPaused_ = false;
    reported_.clear();
    firstDataError_.reset();
    initialized_ = true;
    scenes_.Init();
}

void Engine::Shutdown() {
    if (!initialized_) return;
    scenes_.Shutdown();
    coroutines_.Clear();
    tweens_->KillAll();
    MainThreadDispatcher::Get().Clear();
    AssetDatabase::Get().Clear();
    systems_.clear();
    components_.clear();
    for (std::vector<uint32_t>& list : callLists_) list.clear();
    startQueue_.clear();
    destroyQueue_.clear();
    destroyComponentQueue_.clear();
    destroyWhenCallbacksEnd_.clear();
    initialized_ = false;
}

// Keeps a raw pointer and does not own the system, so remove it before it dies. Adding one twice
// has no effect. Frame iterates over the list, so it must not change during a system's call.
void Engine::AddSystem(EngineSystem* system) {
    ROOKMARCH_ASSERT(system != nullptr, "AddSystem needs a system");
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) systems_.push_back(system);
}

void Engine::RemoveSystem(EngineSystem* system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    // Behaviours that wake during the calls hear of the next change.
    const size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (!c || !c->awoken_ || !c->isActiveAndEnabled()) continue;
        Guard(*this, c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
    }
}

int Engine::componentCount() const {
    int n = 0;
    for (Component* c : components_)
        if (c) ++n;
    return n;
}

// Logs once per component and callback, so an Update that throws in each frame gives one line
// until Init clears the list. The callback is compared by pointer, not by text, so pass a string
// literal.
void Engine::ReportException(const Component* c, const char* callback, const std::exception& e) {
    const std::pair<const Component*, const char*> key{c, callback};
    if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return;
    reported_.push_back(key);
    if (c && c->gameObject())
        Log::Error("exception in {} of {} on '{}': {} (further ones from it are not logged)", callback,
                   TypeNameOf(c), c->gameObject()->name(), e.what());
    else
        Log::Error("exception in {}: {}", callback, e.what());
}

void Engine::RecordDataError(const DataError& e) {
    if (!firstDataError_) firstDataError_ = e.what();
}

std::optional<std::string> Engine::TakeDataError() {
    std::optional<std::string> out = std::move(firstDataError_);
    // A moved-from optional still holds a value, so without the reset RecordDataError would ignore
    // later errors.
    firstDataError_.reset();
    return out;
}

// ---- lifecycle -------------------------------------------------------------------------------

void Engine::OnComponentAdded(Component* c) {
    GameObject* go = c->gameObject();
    if (!go->scene() || go->scene()->kind() == Scene::Kind::Prototypes) return;
    const auto place = static_cast<uint32_t>(components_.size());
    c->listIndex_ = static_cast<int>(place);
    components_.push_back(c);
    for (int k = 0; k < kFrameCallCount; ++k)
        if (c->frameCalls_ & (1u << k)) callLists_[k].push_back(place);
    if (go->scene()->isLive() && go->activeInHierarchy()) Wake(c);
}

void Engine::Wake(Component* c) {
    GameObject* go = c->gameObject();
    if (!c->awoken_) {
        // Set before the call so that a nested Wake does not run Awake twice. Awake also runs for
        // a disabled component, while OnEnable below needs enabled_.
        c->awoken_ = true;
        Guard(*this, c, "Awake", [&] { c->Awake(); });
    }
    // Awake may have deactivated or destroyed it.
    if (c->enabled_ && !c->enableCalled_ && !c->destroyQueued_ && go->activeInHierarchy()) {
        c->enableCalled_ = true;
        Guard(*this, c, "OnEnable", [&] { c->OnEnable(); });
        QueueStart(c);
    }
}

void Engine::Disable(Component* c) {
    // Pairs OnDisable with an earlier OnEnable: a component that was never enabled, or is already
    // disabled, gets no call.
    if (!c->enableCalled_) return;
    c->enableCalled_ = false;
    Guard(*this, c, "OnDisable", [&] { c->OnDisable(); });
}

void Engine::QueueStart(Component* c) {
    if (c->started_ || c->startQueued_) return;
    c->startQueued_ = true;
    startQueue_.push_back(c);
}

void Engine::ActivateTree(GameObject* root) {
    if (!root->scene() || !root->scene()->isLive()) return;
    CallbackScope scope;  // the objects collected below stay alive until the pass is over
    TreeList list;
    std::vector<GameObject*>& objects = list.get();
    CollectTree(root, objects);
    for (GameObject* go : objects) {
        // Each callback may change the hierarchy; re-check before each.
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->isTransform_ || c->destroyQueued_ || !go->activeInHierarchy()) continue;
            Wake(c);
        }
    }
}

void Engine::DeactivateTree(GameObject* root) {
    CallbackScope scope;
    TreeList list;
    std::vector<GameObject*>& objects = list.get();
    CollectTree(root, objects);
    for (GameObject* go : objects) {
        if (go->activeInHierarchy()) continue;  // re-activated by a callback meanwhile
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->isTransform_) continue;
            Disable(c);
            // Done even if the component was already disabled: NotifyEnabled calls just Disable,
            // so switching off a behaviour leaves its routines running, while deactivating its
            // object stops them.
            if (auto* b = dynamic_cast<Behaviour*>(c)) coroutines_.StopAll(b);
        }
    }
}

void Engine::NotifyEnabled(Component* c, bool enabled) {
    GameObject* go = c->gameObject();
    if (!go || !go->scene() || !go->scene()->isLive() || !go->activeInHierarchy() || c->destroyQueued_) return;
    if (enabled) Wake(c);
    else Disable(c);
}

void Engine::QueueDestroy(GameObject* object) {
    if (object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.emplace_back(object);
}

void Engine::QueueDestroy(Component* component) {
    // CollectTree and DestroyObjectTree reach the hierarchy through the transform, so an object
    // cannot lose it alone.
    if (component->isTransform_) {
        Log::Warn("the transform of '{}' cannot be destroyed; destroy the object instead", component->name());
        return;
    }
    if (component->destroyQueued_) return;
    component->destroyQueued_ = true;
    destroyComponentQueue_.emplace_back(component);
}

// Routines stop first because their entries hold a raw pointer to the owner. A component that
// never had Awake gets no OnDestroy. Tweens are killed afterwards, which also catches those that
// OnDestroy starts on the component.
void Engine::TearDown(Component* c) {
    if (auto* b = dynamic_cast<Behaviour*>(c)) coroutines_.StopAll(b);
    if (c->awoken_) Guard(*this, c, "OnDestroy", [&] { c->OnDestroy(); });
    tweens_->KillTarget(c);
}

void Engine::Unlist(Component* c) {
    if (c->listIndex_ >= 0 && c->listIndex_ < static_cast<int>(components_.size()) && components_[c->listIndex_] == c) {
        components_[c->listIndex_] = nullptr;  // its places in the call lists go at the compaction
        needsCompact_ = true;
    }
    if (c->startQueued_) std::replace(startQueue_.begin(), startQueue_.end(), c, static_cast<Component*>(nullptr));
}

void Engine::DestroyObjectTree(GameObject* object) {
    CallbackScope scope;  // an OnDestroy that destroys more waits for this tree to be gone
    TreeList list;
    std::vector<GameObject*>& objects = list.get();
    CollectTree(object, objects);
    // Disable while the hierarchy is still whole, then tear down children first.
    for (GameObject* go : objects) {
        for (auto& cu : go->components_) {
            if (!cu->isTransform_) Disable(cu.get());
        }
    }
    // OnDestroy runs for the whole tree before the loop below frees the first object, so a
    // callback can still reach parents, siblings and children in it.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject* go = *it;
        for (auto& cu : go->components_) {
            Component* c = cu.get();
            if (!c->isTransform_) TearDown(c);
        }
    }
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        GameObject* go = *it;
        tweens_->KillTarget(go);
        tweens_->KillTarget(go->transform());
        for (auto& cu : go->components_) {
            Component* c = cu.get();
            Unlist(c);
        }
        // Detached before it is freed, as the root's parent may lie outside this tree and live on.
        go->transform()->SetParentRaw(nullptr);
        std::unique_ptr<GameObject> owned = go->scene()->Release(go);
        owned.reset();
    }
}

void Engine::DestroyNow(GameObject* object) {
    // Drop it from the destroy queue too, if it is there.
    for (auto& q : destroyQueue_)
        if (q.Get() == object) q.Reset();
    if (callbackDepth_ == 0) {
        DestroyObjectTree(object);
        return;
    }
    // Inside a callback the caller (often the object itself) is still running: take the object out of
    // play now, free it once the callbacks are over.
    object->destroyQueued_ = true;
    for (const auto& q : destroyWhenCallbacksEnd_)
        if (q.Get() == object) return;
    destroyWhenCallbacksEnd_.emplace_back(object);
    // Comes last because it may run callbacks; if one destroys the object again, the mark and the
    // list entry above turn that away.
    object->SetActive(false);
}

void Engine::DestroyDeferred() {
    ++callbackDepth_;  // what these teardowns destroy joins the list
    for (size_t i = 0; i < destroyWhenCallbacksEnd_.size(); ++i) {
        GameObject* go = destroyWhenCallbacksEnd_[i].Get();  // null when it went with a parent
        destroyWhenCallbacksEnd_[i].Reset();
        if (go) DestroyObjectTree(go);
    }
    destroyWhenCallbacksEnd_.clear();
    --callbackDepth_;
}

void Engine::SceneUnloading(Scene& scene) {
    CallbackScope scope;  // the root list below stays valid while its objects' callbacks run
    scene.unloading_ = true;
    for (EngineSystem* s : systems_) s->OnSceneUnloading(scene);
    // Queued destroys inside this scene are moot now.
    for (auto& q : destroyQueue_)
        if (q && q->scene() == &scene) q.Reset();
    for (auto& q : destroyComponentQueue_)
        if (q && q->gameObject()->scene() == &scene) q.Reset();
    for (GameObject* root : scene.GetRootGameObjects()) DestroyObjectTree(root);
    scene.Compact();
}

void Engine::SceneLoaded(Scene& scene) {
    for (EngineSystem* s : systems_) s->OnSceneLoaded(scene);
}

// ---- the frame ---------------------------------------------------------------------------------

void Engine::RunStarts() {
    // The size is read afresh on each turn, so a component queued by another's Start is started in
    // this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        if (c->started_) continue;
        if (!c->isActiveAndEnabled()) {
            c->startQueued_ = false;  // queued again on its next OnEnable
            startQueue_[i] = nullptr;
            continue;
        }
        // Set before the call, so that a Start that disables and re-enables its component does not
        // queue it again.
        c->started_ = true;
        c->startQueued_ = false;
        startQueue_[i] = nullptr;
        Guard(*this, c, "Start", [&] { c->Start(); });
    }
    startQueue_.clear();
}

template <typename Fn>
void Engine::ForEachComponent(FrameCall call, Fn&& fn) {
    // Components added during the loop wait for the next frame (they need Start first). Callbacks
    // may add components, so both lists are indexed afresh at every turn.
    const std::vector<uint32_t>& list = callLists_[std::countr_zero(static_cast<unsigned>(call))];
    const size_t n = list.size();
    // The components are scattered over the heap and most of a crowd's are called: ask for them a
    // few turns ahead, so the lines are there when the turn comes.
    constexpr size_t kAhead = 8;
    for (size_t k = 0; k < n; ++k) {
        // A destroyed component leaves an empty slot until the list is compacted.
        if (k + kAhead < n) {
            if (const char* ahead = reinterpret_cast<const char*>(components_[list[k + kAhead]])) {
                Prefetch(ahead);
                Prefetch(ahead + 64);
            }
        }
        Component* c = components_[list[k]];
        // isActiveAndEnabled, spelled out so the loop does not call out for it.
        if (!c || !c->started_ || !c->enabled_ || c->destroyQueued_ || !c->ownerActive_ || !c->ownerScene_ ||
            !c->ownerScene_->isLive())
            continue;
        fn(c);
    }
}

void Engine::RunFixed() {
    Time::State& t = Time::Mutable();
    const float step = t.fixedDeltaTime;
    // The cap drops time after a long hitch: with a maximum of 0.1 and a step of 0.02, a frame of
    // 0.5 runs 5 steps, not 25.
    fixedAccumulator_ += std::min(t.frameDeltaTime, settings_.maximumDeltaTime);
    // A tiny tolerance keeps 0.02 + 0.02 from coming out one step short in float.
    while (fixedAccumulator_ + 1e-6 >= step && step > 0) {
        // The rest carries over: a frame of 0.05 with a step of 0.02 runs two steps and keeps
        // 0.01.
        fixedAccumulator_ -= step;
        // Objects created in the previous step get Start before their first FixedUpdate.
        RunStarts();
        t.inFixed = true;
        t.deltaTime = step;
        ForEachComponent(kFixedUpdate, [&](Component* c) { Guard(*this, c, "FixedUpdate", [&] { c->FixedUpdate(); }); });
        for (EngineSystem* s : systems_) s->PhysicsStep(step);
        t.fixedTime += step;
        t.inFixed = false;
    }
    // The tolerance can take a step slightly early: 0.0199995 less 0.02 leaves a tiny negative
    // rest.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    t.deltaTime = t.frameDeltaTime;
}

void Engine::Frame(float dt) {
    ROOKMARCH_ASSERT(initialized_, "Engine::Frame before Engine::Init");
    if (dt < 0) dt = 0;
    Time::State& t = Time::Mutable();
    t.frameCount += 1;
    t.unscaledDeltaTime = dt;
    // At a time scale of 0.5, a dt of 0.016 gives 0.008. At 0, scaled time stands still and Update
    // still runs, while unscaledTime moves on.
    t.frameDeltaTime = dt * t.timeScale;
    t.deltaTime = t.frameDeltaTime;
    t.time += t.frameDeltaTime;
    t.unscaledTime += dt;
    t.realTime += dt;

    MainThreadDispatcher::Get().Drain();
    for (EngineSystem* s : systems_) s->Input();

    RunFixed();

    // Needed even after RunFixed, since a short frame may run no fixed step.
    RunStarts();
    ForEachComponent(kUpdate, [&](Component* c) { Guard(*this, c, "Update", [&] { c->Update(); }); });
    {
        CallbackScope scope;  // routines and tween callbacks call into behaviours too
        coroutines_.Tick();
        tweens_->Tick(t.frameDeltaTime, dt);
    }
    for (EngineSystem* s : systems_) s->Animate(t.frameDeltaTime);
    ForEachComponent(kLateUpdate, [&](Component* c) { Guard(*this, c, "LateUpdate", [&] { c->LateUpdate(); }); });
    for (EngineSystem* s : systems_) s->Render();
    for (EngineSystem* s : systems_) s->Gui();
    ForEachComponent(kOnGUI, [&](Component* c) { Guard(*this, c, "OnGUI", [&] { c->OnGUI(); }); });

    // Comes after drawing, so an object queued for destruction in Update still exists for
    // LateUpdate, Render and OnGUI.
    EndOfFrame();
    for (EngineSystem* s : systems_) s->EndFrame();
}

void Engine::EndOfFrame() {
    // Components first, then whole objects; destroying may queue more, handled in the same pass.
    for (size_t i = 0; i < destroyComponentQueue_.size(); ++i) {
        Component* c = destroyComponentQueue_[i].Get();
        if (!c) continue;
        GameObject* go = c->gameObject();
        Disable(c);
        TearDown(c);
        Unlist(c);
        auto& list = go->components_;
        list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& u) { return u.get() == c; }), list.end());
        go->ComponentsRemoved();
    }
    destroyComponentQueue_.clear();

    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // A child may already have gone with its parent: the ref reads null then.
        GameObject* go = destroyQueue_[i].Get();
        if (!go) continue;
        destroyQueue_[i].Reset();
        DestroyObjectTree(go);
    }
    destroyQueue_.clear();

    scenes_.ProcessPending();
    Compact();
}

void Engine::Compact() {
    if (needsCompact_) {
        constexpr uint32_t kGone = UINT32_MAX;
        compactedTo_.resize(components_.size());
        size_t w = 0;
        for (size_t r = 0; r < components_.size(); ++r) {
            Component* c = components_[r];
            if (!c) {
                compactedTo_[r] = kGone;
                continue;
            }
            compactedTo_[r] = static_cast<uint32_t>(w);
            c->listIndex_ = static_cast<int>(w);
            components_[w++] = c;
        }
        components_.resize(w);
        // The places only move down, in order: each list stays in creation order.
        for (std::vector<uint32_t>& list : callLists_) {
            size_t kept = 0;
            for (const uint32_t place : list)
                if (const uint32_t to = compactedTo_[place]; to != kGone) list[kept++] = to;
            list.resize(kept);
        }
        needsCompact_ = false;
    }
    if (Scene* s = scenes_.activeScene()) s->Compact();
    scenes_.persistent().Compact();
}

// Returns the first non-null result of match in scene, object and component order, or null if
// there is none. Inactive objects are skipped, but a disabled component on an active object is
// still offered.
Component* FindObjectOfTypeErased(const std::function<Component*(Component*)>& match) {
    for (Scene* scene : Engine::Get().scenes().LiveScenes()) {
        for (const auto& go : scene->objects()) {
            if (!go || !go->activeInHierarchy()) continue;
            for (const auto& c : go->components())
                if (Component* m = match(c.get())) return m;
        }
    }
    return nullptr;
}

}  // namespace engine
