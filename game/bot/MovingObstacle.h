#pragma once

#include "game/bot/MotionChannel.h"

namespace rookmarch::bot {

// An obstacle's outline on the track, seen from above: a rectangle about (x, z) whose own axes
// are turned `yaw` radians (from +x towards +z), reaching `halfAlong` along its turned x axis and
// `halfAcross` across it.
struct Footprint {
    float x = 0.0f, z = 0.0f;
    float yaw = 0.0f;
    float halfAlong = 0.0f, halfAcross = 0.0f;
};

// True if the footprint, grown by `margin` all round, overlaps the track box [xMin, xMax] x [zMin, zMax].
bool Overlaps(const Footprint& f, float margin, float xMin, float xMax, float zMin, float zMax);

// Half the footprint's reach along the track's x and z axes.
float HalfWidthX(const Footprint& f);
float HalfDepthZ(const Footprint& f);

// An obstacle watched while it moves (a swinging bar, a sliding saw): where its footprint will be.
class MovingObstacle {
public:
    void Reset(float t, const Footprint& f);
    // The footprint at time t; the first one is where it starts from.
    void Sample(float t, const Footprint& f);
    Footprint At(float t) const;
    // It slid or turned visibly since it was first seen.
    bool moving() const;
    // Seconds of one back-and-forth, the longest of its motions that has been learned; 0 if none.
    float period() const;
    // The farthest its outline reaches from its centre.
    float radius() const;

private:
    MotionChannel x_, z_, yaw_;
    float rawYaw_ = 0.0f;  // the last yaw as read, for unwrapping
    float yawUnwrapped_ = 0.0f;
    float halfAlong_ = 0.0f, halfAcross_ = 0.0f;
    bool seen_ = false;
};

}  // namespace rookmarch::bot
