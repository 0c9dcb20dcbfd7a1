#pragma once

namespace engine {

// Tuning of the physics world; the defaults suit the game's scale (metres, fighters about 2 m tall).
struct PhysicsSettings {
    int solverIterations = 10;         // rigid body contact solver passes per step
    int maxSlideIterations = 4;        // collide-and-slide passes per leg of a capsule move
    int maxDepenetrationIterations = 2;// overlap recovery passes at the start of a capsule move
    float maxDepenetrationPerMove = 0.5f; // a capsule is pushed out of overlaps by at most this much per move
    float sleepLinearThreshold = 0.2f; // rigid bodies slower than this for a while fall asleep
    float sleepAngularThreshold = 0.25f;
};

}  // namespace engine
