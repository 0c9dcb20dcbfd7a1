#pragma once

#include "engine/core/Component.h"
#include "engine/core/CoroutineScheduler.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Component;
class DataError;
class EngineSystem;
class GameObject;
class TweenManager;

struct EngineSettings {
    std::string assetRoot;        // folder holding scenes/, templates/, ...
    uint64_t seed = 1;            // the random generator's seed
    float fixedDeltaTime = 0.02f; // physics step, scaled seconds
    float maximumDeltaTime = 0.3333f;  // a long frame runs at most this much physics
    bool fixedClock = false;      // true: every frame advances exactly the frame time given to Frame()
};

// The frame loop and object lifecycle. One per process.
class Engine {
public:
    // Inline: every callback scope and many a behaviour asks for it.
    static Engine& Get() {
        static Engine engine;
        return engine;
    }

    void Init(const EngineSettings& settings);
    // Unloads every scene and clears routines, tweens and dispatched work; systems are removed.
    void Shutdown();
    bool initialized() const { return initialized_; }

    // Runs one frame that advances `dt` unscaled seconds.
    void Frame(float dt);

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    template <typename T> T* FindSystem() const {
        for (EngineSystem* s : systems_)
            if (auto* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }
    const std::vector<EngineSystem*>& systems() const { return systems_; }

    SceneManager& scenes() { return scenes_; }
    CoroutineScheduler& coroutines() { return coroutines_; }
    TweenManager& tweens() { return *tweens_; }

    void Quit() { quitRequested_ = true; }
    // The platform reports the app going to the background (or losing focus) and coming back;
    // each change reaches every active behaviour's OnApplicationPause once.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return applicationPaused_; }
    bool quitRequested() const { return quitRequested_; }
    const EngineSettings& settings() const { return settings_; }

    // Object lifecycle, called by GameObject, Instantiate and the loader.
    void OnComponentAdded(Component* c);
    void ActivateTree(GameObject* root);   // Awake/OnEnable for what just became active
    void DeactivateTree(GameObject* root); // OnDisable for what just became inactive
    void QueueDestroy(GameObject* object);
    void QueueDestroy(Component* component);
    // Destroys at once, or, while callbacks run, deactivates it at once and frees it when the outermost
    // callback returns (see CallbackScope).
    void DestroyNow(GameObject* object);
    // Callback nesting, kept by CallbackScope.
    void BeginCallbacks() { ++callbackDepth_; }
    void EndCallbacks() {
        if (--callbackDepth_ > 0 || destroyWhenCallbacksEnd_.empty()) return;
        DestroyDeferred();
    }
    void QueueStart(Component* c);
    void NotifyEnabled(Component* c, bool enabled);
    void SceneUnloading(Scene& scene);
    void SceneLoaded(Scene& scene);

    // Reports an exception from a behaviour callback once per component and callback.
    void ReportException(const Component* c, const char* callback, const std::exception& e);
    // A bad data file met inside a callback (a table read in Awake, say). The app stops on one
    // raised while the startup scene comes up; later ones are only logged.
    void RecordDataError(const DataError& e);
    std::optional<std::string> TakeDataError();

    // Behaviours in creation order (tests and tools).
    int componentCount() const;

private:
    Engine();
    ~Engine();
    template <typename Fn> void ForEachComponent(FrameCall call, Fn&& fn);
    void DestroyDeferred();  // what DestroyNow put off while callbacks ran
    void Wake(Component* c);     // Awake once, then OnEnable when enabled and active
    void Disable(Component* c);  // OnDisable if OnEnable ran
    void TearDown(Component* c); // stops its routines and tweens, OnDestroy if it woke
    void Unlist(Component* c);   // out of the update list and the start queue
    void RunStarts();
    void RunFixed();
    void EndOfFrame();
    void Compact();
    void DestroyObjectTree(GameObject* object);

    EngineSettings settings_;
    bool initialized_ = false;
    bool quitRequested_ = false;
    bool applicationPaused_ = false;
    std::vector<EngineSystem*> systems_;
    SceneManager scenes_;
    CoroutineScheduler coroutines_;
    std::unique_ptr<TweenManager> tweens_;

    std::vector<Component*> components_;   // creation order; nulls compacted at end of frame
    // For each FrameCall, the places in components_ of those whose type has it, in creation order:
    // a loop walks only them (a crowd's transforms, colliders and renderers are not even looked at).
    static constexpr int kFrameCallCount = 4;
    std::vector<uint32_t> callLists_[kFrameCallCount];
    std::vector<uint32_t> compactedTo_;    // scratch of Compact: each old place's new one
    std::vector<Component*> startQueue_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    int callbackDepth_ = 0;
    std::vector<Ref<GameObject>> destroyWhenCallbacksEnd_;  // DestroyImmediate from inside a callback
    bool needsCompact_ = false;
    float fixedAccumulator_ = 0;
    std::vector<std::pair<const Component*, const char*>> reported_;
    std::optional<std::string> firstDataError_;
};

// Finds the first active component of a type in the live scenes, in creation order.
template <typename T> T* FindObjectOfType();
Component* FindObjectOfTypeErased(const std::function<Component*(Component*)>& match);

template <typename T> T* FindObjectOfType() {
    Component* c = FindObjectOfTypeErased([](Component* x) -> Component* { return dynamic_cast<T*>(x) ? x : nullptr; });
    return dynamic_cast<T*>(c);
}

}  // namespace engine
