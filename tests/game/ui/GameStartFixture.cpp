/*
 * Finds live objects by path, reads the saved prefs and drives the start through the loading
 * screen. Frames move only by Step while the scene is parsed on a worker thread in wall time, so
 * the wait between the two keeps parse time out of the frame count.
 */
#include "GameStartFixture.h"

#include "game/ui/UILoading.h"

#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

std::string GameStartTest::PrefsFileText() const {
    std::ifstream in(dataDir_ / "prefs.json");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

engine::GameObject* GameStartTest::Find(const std::string& path) {
    const size_t slash = path.find('/');
    for (engine::Scene* scene : engine::Engine::Get().scenes().LiveScenes())
        for (engine::GameObject* root : scene->GetRootGameObjects()) {
            // With no slash the substr takes the whole path; "Canvas/MainMenu" gives root "Canvas"
            // and passes "MainMenu" on. A miss goes on to the next root.
            if (root->name() != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return root;
            if (engine::Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
    return nullptr;
}

bool GameStartTest::WaitForBackgroundLoad(const engine::AsyncOperation& op) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (op.progress() < 0.9f) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void GameStartTest::StartThroughLoading(int* framesShown) {
    StartGame();
    ASSERT_EQ(ActiveScene(), "loading");
    engine::GameObject* screen = Find("Canvas/LoadingScreen");
    ASSERT_NE(screen, nullptr);
    rookmarch::ui::UILoading* loading = screen->GetComponent<rookmarch::ui::UILoading>();
    Step();  // the routine waits one frame before it starts the load
    ASSERT_TRUE(loading->async);
    ASSERT_TRUE(WaitForBackgroundLoad(*loading->async));
    // Two frames have passed: the Step in StartGame and the one above. The cap ends the loop when
    // a failed load leaves the loading scene active.
    int frames = 2;
    while (ActiveScene() == "loading" && frames < 1000) {
        Step();
        ++frames;
    }
    if (framesShown) *framesShown = frames;
    Step();  // the new scene's first frame: its screen manager sets the menu up
}
