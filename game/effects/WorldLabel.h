#pragma once

#include "engine/core/Math.h"

namespace engine {
class RectTransform;
}

namespace rookmarch::controller {

// Puts a screen-space panel (anchored at its canvas's bottom-left corner) where the main camera
// sees a world point: a bar over a boss, a "+1" over a recruit. The panel is switched off while
// the point is behind the camera; false then, or without a camera or a screen.
bool PlaceOverWorldPoint(engine::RectTransform& panel, const engine::Vec3& world);

}  // namespace rookmarch::controller
