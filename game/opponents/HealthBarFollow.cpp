/*
 * Projects this object's world position through the main camera each late update and moves a
 * canvas panel there, hiding it when the point is not in front of the camera.
 */
#include "game/opponents/HealthBarFollow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace rookmarch::controller {

void HealthBarFollow::LateUpdate() {
    engine::RectTransform* rect = panel.Get();
    const engine::Camera* cam = engine::Camera::main();
    if (!rect || !cam) return;
    const int w = engine::Screen::width(), h = engine::Screen::height();
    // A zero height would divide by zero in the aspect ratio below.
    if (w <= 0 || h <= 0) return;
    const engine::CameraView view = cam->View(static_cast<float>(w) / static_cast<float>(h));
    const glm::vec3 p = view.WorldToScreen(transform()->position(), w, h);
    const bool visible = p.z > 0.0f;
    if (rect->gameObject()->activeSelf() != visible) rect->gameObject()->SetActive(visible);
    if (!visible) return;
    const engine::Canvas* canvas = rect->canvas();
    // Pixels become canvas units: on a screen 1080 high with scale 2, the point (960, 300) lands
    // at (480, 390).
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // Screen pixels have y down; the canvas has y up.
    rect->anchoredPosition = {p.x / scale, (static_cast<float>(h) - p.y) / scale};
}

}  // namespace rookmarch::controller

ENGINE_REGISTER_COMPONENT(rookmarch::controller::HealthBarFollow, "rookmarch.controller.HealthBarFollow",
                          engine::Behaviour) {
    t.Field("panel", &rookmarch::controller::HealthBarFollow::panel);
}
