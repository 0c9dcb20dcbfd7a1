#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Scene;

// A background scene load. The file is read and parsed on a worker thread (at the end of the
// frame that asked, in a build without worker threads); the scene replaces the
// current one at the end of the first frame in which activation is allowed. A load not finished
// by then is waited for, so the frame of the switch never depends on how fast the thread ran.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    // 0..0.9 while loading, 0.9 while held, 1 when switched in.
    float progress() const;
    bool allowSceneActivation = true;

private:
    friend class SceneManager;
    std::string name;
    int buildIndex = -1;
    std::future<std::shared_ptr<const nlohmann::json>> parsed;
    std::atomic<bool> ready_{false};
    bool done_ = false;
};

class SceneManager {
public:
    // The build list: assets/scenes/build.json, an array of scene names (index 0 starts the game).
    void LoadBuildList();
    void SetBuildList(std::vector<std::string> names);
    const std::vector<std::string>& buildList() const { return build_; }
    int BuildIndexOf(const std::string& name) const;

    // Replaces the active scene at the end of the frame.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once (start-up, tests). Throws DataError for a bad scene file; the old scene stays.
    void LoadSceneNow(const std::string& name);

    // For tests only: every background load takes at least this long on its thread, as on a busy
    // machine. 0 (the default): as fast as it goes.
    void SetBackgroundLoadDelay(float seconds) { backgroundLoadDelay_ = seconds; }

    Scene* activeScene() const { return active_.get(); }
    Scene& persistent() { return *persistent_; }
    // Scenes whose objects are searched by FindObjectOfType: the active one, then the persistent one.
    std::vector<Scene*> LiveScenes() const;

    // End of frame: performs a pending switch. A scene that fails to load there (a bad file) keeps
    // the old scene and leaves its error for TakeLoadFailure: the program cannot go on as asked.
    void ProcessPending();
    std::optional<std::string> TakeLoadFailure();
    bool HasPending() const;

    void Init();
    void Shutdown();
    // Creates an empty live active scene (tests, tools).
    Scene& CreateEmptyScene(const std::string& name);

private:
    std::string ScenePath(const std::string& name) const;
    void Switch(const std::string& name, int buildIndex, const nlohmann::json& doc);
    void UnloadActive();
    const std::string& NameAt(int buildIndex) const;

    std::vector<std::string> build_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::string pendingName_;
    bool pending_ = false;
    std::vector<std::shared_ptr<AsyncOperation>> async_;
    std::optional<std::string> loadFailure_;
    float backgroundLoadDelay_ = 0.0f;
};

}  // namespace engine
