/*
 * Switches the active scene, at once or at the end of a frame, and keeps a persistent scene beside
 * it. A deferred request only records a name or starts a background parse; ProcessPending later
 * carries out at most one of them per call. Both routes end in Switch, which builds the new scene,
 * unloads the old one and then activates the new roots. A data error while parsing or building
 * leaves the old scene in place, and the first such text is kept for TakeLoadFailure.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ObjectLoader.h"
#include "engine/core/Scene.h"
#include "engine/core/WorkerThreads.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace engine {

// A failed parse also reads 0.9, because ready_ is set however the read ends, and a failed switch
// still ends at 1.
float AsyncOperation::progress() const {
    if (done_) return 1.0f;
    return ready_ ? 0.9f : 0.0f;
}

void SceneManager::Init() {
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", -1, Scene::Kind::Persistent);
    loadFailure_.reset();
    backgroundLoadDelay_ = 0.0f;
    persistent_->SetLive(true);
}

void SceneManager::Shutdown() {
    Engine& e = Engine::Get();
    // The parse writes ready_ through a raw pointer into its operation, so each one must finish
    // before the list lets go of it.
    for (auto& op : async_)
        if (op->parsed.valid()) op->parsed.wait();
    async_.clear();
    if (active_) {
        e.SceneUnloading(*active_);
        active_.reset();
    }
    if (persistent_) {
        e.SceneUnloading(*persistent_);
        persistent_.reset();
    }
    pending_ = false;
}

void SceneManager::LoadBuildList() {
    const nlohmann::json& j = AssetDatabase::Get().LoadJson("scenes/build.json");
    if (!j.is_array()) throw DataError("scenes/build.json", "", "expected an array of scene names");
    // Collected apart from build_, so a bad entry throws with the previous list still intact.
    std::vector<std::string> names;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_string()) throw DataError("scenes/build.json", "[" + std::to_string(i) + "]", "expected a scene name");
        names.push_back(j[i].get<std::string>());
    }
    build_ = std::move(names);
}

void SceneManager::SetBuildList(std::vector<std::string> names) { build_ = std::move(names); }

// A name listed twice gives its first index; a name not listed gives -1.
int SceneManager::BuildIndexOf(const std::string& name) const {
    for (size_t i = 0; i < build_.size(); ++i)
        if (build_[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& SceneManager::NameAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size()))
        throw std::out_of_range("scene build index " + std::to_string(buildIndex) + " is not in the build list (" +
                                std::to_string(build_.size()) + " scenes)");
    return build_[buildIndex];
}

std::string SceneManager::ScenePath(const std::string& name) const { return "scenes/" + name + ".json"; }

// Holds one request: a second call before the end of the frame replaces the first. A scene outside
// the build list is accepted if its file exists, and then loads with index -1.
void SceneManager::LoadScene(const std::string& name) {
    if (BuildIndexOf(name) < 0 && !AssetDatabase::Get().Exists(ScenePath(name)))
        throw std::invalid_argument("scene '" + name + "' is not in the build list");
    pendingName_ = name;
    pending_ = true;
}

void SceneManager::LoadScene(int buildIndex) { LoadScene(NameAt(buildIndex)); }

// The name is not checked here, so a missing file shows up only when ProcessPending collects the
// result.
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->name = name;
    op->buildIndex = BuildIndexOf(name);
    const std::string path = ScenePath(name);
    const std::string full = AssetDatabase::Get().FullPath(path);
    AsyncOperation* raw = op.get();
    // Reading and parsing happen off the main thread; building objects waits for the main thread.
    // Without worker threads the parse is deferred to the end of this frame (ProcessPending).
    const float delay = backgroundLoadDelay_;
    op->parsed = std::async(kWorkerThreads ? std::launch::async : std::launch::deferred, [path, raw, delay]() {
        // Set by a destructor so that a throwing read counts as ready too; the exception itself
        // travels in the future.
        struct Flag { AsyncOperation* o; ~Flag() { o->ready_ = true; } } flag{raw};
        if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<float>(delay));
        return std::make_shared<const nlohmann::json>(AssetDatabase::ParseJson(AssetDatabase::Get().ReadText(path), path));
    });
    async_.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) { return LoadSceneAsync(NameAt(buildIndex)); }

bool SceneManager::HasPending() const { return pending_ || !async_.empty(); }

std::vector<Scene*> SceneManager::LiveScenes() const {
    std::vector<Scene*> out;
    if (active_) out.push_back(active_.get());
    if (persistent_) out.push_back(persistent_.get());
    return out;
}

Scene& SceneManager::CreateEmptyScene(const std::string& name) {
    UnloadActive();
    active_ = std::make_unique<Scene>(name, BuildIndexOf(name), Scene::Kind::Regular);
    active_->SetLive(true);
    Engine::Get().SceneLoaded(*active_);
    return *active_;
}

// The engine is told while the scene still exists, since the Scene destructor makes no lifecycle
// calls.
void SceneManager::UnloadActive() {
    if (!active_) return;
    Engine::Get().SceneUnloading(*active_);
    active_.reset();
}

void SceneManager::Switch(const std::string& name, int buildIndex, const nlohmann::json& doc) {
    const std::string path = ScenePath(name);
    auto scene = std::make_unique<Scene>(name, buildIndex, Scene::Kind::Regular);
    // The old scene goes first so the new one's Awake sees a clean world; a bad file must not
    // cost us the old scene though, so the new one is built completely before anything is unloaded.
    try {
        ObjectLoader::LoadScene(doc, *scene, path);
    } catch (...) {
        Engine::Get().SceneUnloading(*scene);
        throw;
    }
    UnloadActive();
    active_ = std::move(scene);
    active_->SetLive(true);
    // A snapshot taken before activation: roots added by the calls below are not visited by these
    // loops.
    const std::vector<GameObject*> roots = active_->GetRootGameObjects();
    const auto holdsSettings = [](const GameObject* go) {
        for (const auto& c : go->components())
            if (c->IsSceneSettings()) return true;
        return false;
    };
    // Roots that carry a scene settings component themselves are activated first, ahead of the
    // rest. activeSelf is read just before each activation, so a root switched off by an earlier
    // one is skipped.
    for (GameObject* root : roots)
        if (root->activeSelf() && holdsSettings(root)) Engine::Get().ActivateTree(root);
    for (GameObject* root : roots)
        if (root->activeSelf() && !holdsSettings(root)) Engine::Get().ActivateTree(root);
    Engine::Get().SceneLoaded(*active_);
}

void SceneManager::LoadSceneNow(const std::string& name) {
    const std::string path = ScenePath(name);
    const nlohmann::json doc = AssetDatabase::ParseJson(AssetDatabase::Get().ReadText(path), path);
    Switch(name, BuildIndexOf(name), doc);
}

void SceneManager::ProcessPending() {
    if (pending_) {
        // Cleared before the load, so a LoadScene call made during activation stays pending for
        // the next ProcessPending.
        pending_ = false;
        try {
            LoadSceneNow(pendingName_);
        } catch (const DataError& e) {
            Log::Error("scene '{}' not loaded: {}", pendingName_, e.what());
            if (!loadFailure_) loadFailure_ = e.what();
        }
        // Background loads wait for a later call, even if this load failed.
        return;
    }
    for (size_t i = 0; i < async_.size(); ++i) {
        auto op = async_[i];
        if (!kWorkerThreads && !op->ready_) op->parsed.wait();  // runs the deferred parse here
        // A held operation does not block those queued after it: with the first held and the
        // second allowed, the second switches in.
        if (!op->allowSceneActivation) continue;
        // Removed before the switch, which may queue new loads and so change the list; the local
        // op keeps the operation alive.
        async_.erase(async_.begin() + static_cast<long>(i));
        try {
            // Not read yet: wait here rather than let the thread's speed pick the frame.
            const std::shared_ptr<const nlohmann::json> doc = op->parsed.get();
            Switch(op->name, op->buildIndex, *doc);
        } catch (const std::exception& e) {
            Log::Error("scene '{}' not loaded: {}", op->name, e.what());
            if (!loadFailure_) loadFailure_ = e.what();
        }
        // Set after a failure as well, so done means finished, not loaded.
        op->done_ = true;
        return;
    }
}

std::optional<std::string> SceneManager::TakeLoadFailure() {
    std::optional<std::string> out = std::move(loadFailure_);
    // A moved-from optional still holds a value, so without this reset the same failure would be
    // reported again and block later ones.
    loadFailure_.reset();
    return out;
}

}  // namespace engine
