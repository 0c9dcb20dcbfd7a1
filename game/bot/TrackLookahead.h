#pragma once

#include "engine/core/Ref.h"
#include "game/bot/MovingObstacle.h"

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
// boost gates, away from track enemies. Obstacles that slide or swing are watched from the run's
// start and judged by where they will be while the crowd passes; when every lane is about to be
// swept, the plan is to stand short of the sweep until it has gone by.
class TrackLookahead {
public:
    struct Settings {
        float lookAhead = 14.0f;      // metres ahead of the front runner that count
        float trackHalfWidth = 4.3f;  // the centre stays this far from the middle
        float laneStep = 0.3f;
        float runSpeed = 8.0f;        // metres a second the crowd's front goes at full input
        float horizon = 3.2f;         // seconds of a sweeper's motion foreseen
        float timeStep = 0.05f;       // seconds between foreseen poses
        float memberMargin = 0.45f;   // a member's reach around its centre, metres
        float healthyCrowd = 12.0f;   // runners from which a key pulls harder
    };

    // The lane to head for and, with sweepers ahead, what running now would meet there.
    struct Plan {
        float x = 0.0f;
        bool sweepers = false;   // something ahead slides or swings across the lanes
        float swept = 0.0f;      // share of the crowd's width a sweeper meets if it runs now
        float firstHit = 0.0f;   // seconds until a sweeper first meets the crowd there if it runs now
        bool standSafe = false;  // standing here lets every sweeper go by clear of the crowd
        float period = 0.0f;     // the longest back-and-forth seen among them (0: none learned)
    };

    TrackLookahead() = default;
    explicit TrackLookahead(Settings settings) : settings_(settings) {}

    // Catalogues the track of a scene's run (once, when the run starts).
    void Scan();
    // Once a frame, from the scan on: samples the obstacles' motion.
    void Watch();
    // Something unseen holds the crowd up here: steer clear of it for the rest of the run.
    void Block(float xMin, float xMax, float zMin, float zMax) { blocks_.push_back({xMin, xMax, zMin, zMax}); }
    // The lane for the crowd's centre now; the crowd's centre itself when it has none.
    Plan Choose(const managers::GameplayManager& gm);

    size_t itemCount() const { return items_.size(); }

private:
    enum class Kind { Obstacle, Recruit, Key, Jump, Gate, Enemy };
    struct Item {
        Kind kind;
        engine::Ref<engine::GameObject> object;
        int motion = -1;  // index in motions_ for an obstacle with a collider
    };
    struct Extent {
        float xMin, xMax, zMin, zMax;
    };
    // Columns across the track for foreseeing sweeps.
    static constexpr int kColumns = 36;
    static constexpr float kColumnWidth = 0.3f;
    static constexpr float kColumnsFrom = -0.5f * kColumns * kColumnWidth;

    static bool ExtentOf(const engine::GameObject& go, Extent& out);
    static bool FootprintOf(const engine::GameObject& go, Footprint& out);
    // The first foreseen sweep of each column by the obstacles that move, the crowd running
    // (speed > 0) or standing; `horizon` where none comes.
    void Foresee(float zRear, float zFront, float speed, float (&firstHit)[kColumns]) const;
    static float ColumnX(int i) { return kColumnsFrom + (static_cast<float>(i) + 0.5f) * kColumnWidth; }

    Settings settings_;
    std::vector<Item> items_;
    std::vector<MovingObstacle> motions_;
    std::vector<Extent> extents_;  // this frame's, one per item
    std::vector<char> live_;       // this frame's: the item is on the track and counts
    std::vector<Extent> blocks_;
    float watchedAt_ = 0.0f;   // game time of the last sample
    float watchedFrom_ = 0.0f;  // game time of the first
    bool watched_ = false;
};

}  // namespace rookmarch::bot
