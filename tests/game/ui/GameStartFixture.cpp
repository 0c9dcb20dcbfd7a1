#include "GameStartFixture.h"

#include <fstream>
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
            if (root->name() != path.substr(0, slash)) continue;
            if (slash == std::string::npos) return root;
            if (engine::Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
    return nullptr;
}
