/*
 * Chooses the next run's scene from the user data and requests it; without a DataManager the
 * ordinary gameplay scene is used.
 */
#include "game/ui/NextScene.h"

#include "engine/core/Engine.h"
#include "game/data/DataManager.h"

namespace rookmarch::ui {

void LoadNextGameplayScene() {
    managers::DataManager* data = managers::DataManager::Instance.Get();
    const int index = data ? NextGameplayBuildIndex(data->userData()) : kGameplayBuildIndex;
    engine::Engine::Get().scenes().LoadScene(index);
}

}  // namespace rookmarch::ui
