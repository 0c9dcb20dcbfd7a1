#pragma once

#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace rookmarch::managers {
class GameplayManager;
}

namespace rookmarch::bot {

// What a player sees of the track ahead of the crowd, and the lane worth steering to: around
// obstacles (unless the crowd is boosting through them), onto recruits, keys, jump pads and
// boost gates, away from track enemies.
class TrackLookahead {
public:
    struct Settings {
        float lookAhead = 14.0f;    // metres ahead of the front runner that count
        float trackHalfWidth = 4.3f;  // the centre stays this far from the middle
        float laneStep = 0.3f;
    };

    TrackLookahead() = default;
    explicit TrackLookahead(Settings settings) : settings_(settings) {}

    // Catalogues the track of a scene's run (once, when the run starts).
    void Scan();
    // Something unseen holds the crowd up here: steer clear of it for the rest of the run.
    void Block(float xMin, float xMax, float zMin, float zMax) { blocks_.push_back({xMin, xMax, zMin, zMax}); }
    // The x the crowd's centre should head for now; the crowd's centre itself when it has none.
    float ChooseX(const managers::GameplayManager& gm) const;

    size_t itemCount() const { return items_.size(); }

private:
    enum class Kind { Obstacle, Recruit, Key, Jump, Gate, Enemy };
    struct Item {
        Kind kind;
        engine::Ref<engine::GameObject> object;
    };
    struct Extent {
        float xMin, xMax, zMin, zMax;
    };
    static bool ExtentOf(const engine::GameObject& go, Extent& out);

    Settings settings_;
    std::vector<Item> items_;
    std::vector<Extent> blocks_;
};

}  // namespace rookmarch::bot
