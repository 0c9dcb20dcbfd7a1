#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ListenerList.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
class Text;
class UiImage;
}  // namespace engine

namespace rookmarch::managers {
class DataManager;
}

namespace rookmarch::ui {

// The HUD bar at the top of the screen during a run: level caption, gold balance, the keys held
// and the track's progress bar.
class TopbarIngame : public engine::Behaviour {
public:
    // Scene data.
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> goldText;
    std::vector<engine::Ref<engine::UiImage>> keys;  // one per key slot, in slot order
    engine::Ref<engine::UiImage> process;            // the bar's fill, 0..1
    engine::Ref<engine::GameObject> processObj;      // the whole bar, frame and fill

    // Gold balance and keys from the progress record.
    void UpdateKeys();
    // The bar never moves back: it shows the largest progress seen.
    void UpdateProcess(float _process);
    void TurnOffProcess();

    // Run start: caption and bar for a normal or the bonus level, then gold and keys. While shown
    // the gold follows every change of the balance (a collected reward, a chest box).
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowGold(int gold);

    engine::Ref<managers::DataManager> goldSource_;
    engine::ListenerList<int>::Handle goldHandle_ = 0;
};

}  // namespace rookmarch::ui
