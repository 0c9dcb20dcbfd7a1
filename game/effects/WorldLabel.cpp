/*
 * Projects a world point through the main camera, switches the panel by the sign of the projected
 * depth and places it in canvas units.
 */
#include "game/effects/WorldLabel.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace rookmarch::controller {

bool PlaceOverWorldPoint(engine::RectTransform& panel, const engine::Vec3& world) {
    const engine::Camera* cam = engine::Camera::main();
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // Tested first because the height divides the aspect ratio below; the panel's active state
    // stays as it was.
    if (!cam || w <= 0 || h <= 0) return false;
    const engine::CameraView view = cam->View(static_cast<float>(w) / static_cast<float>(h));
    const glm::vec3 p = view.WorldToScreen(world, w, h);
    const bool visible = p.z > 0.0f;
    if (panel.gameObject()->activeSelf() != visible) panel.gameObject()->SetActive(visible);
    if (!visible) return false;
    const engine::Canvas* canvas = panel.canvas();
    // At scale 2 on a 1080-pixel-high screen, pixel (400, 280) becomes (200, 400).
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // Screen pixels have y down; the canvas has y up.
    panel.anchoredPosition = {p.x / scale, (static_cast<float>(h) - p.y) / scale};
    return true;
}

}  // namespace rookmarch::controller
