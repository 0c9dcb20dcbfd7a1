#pragma once

#include "engine/core/Math.h"

namespace engine {

// Axis-aligned rectangle; origin bottom-left, y up (canvas and screen space alike).
struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // Inclusive of the lower edges, exclusive of the upper ones, so neighbours never both claim a point.
    bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

} // namespace engine
