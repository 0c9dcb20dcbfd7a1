/*
 * Keeps a list of enabled cameras and turns a camera's transform and lens fields into a CameraView
 * or a world point. OnEnable and OnDisable maintain the shared list that main and All read. The
 * frame's width over height reaches aspect through SetScreenAspect, while View takes it as an
 * argument; a positive aspectOverride beats both.
 */
#include "engine/render/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera, "engine.Camera", Behaviour) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("aspect", &Camera::aspectOverride);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("clearColor", &Camera::clearColor);
    t.Field("depth", &Camera::depth);
    t.Field("isMain", &Camera::isMain);
}

namespace {
// A function-local static exists from the first call on, whatever order other statics are
// initialised in.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> list;
    return list;
}
float g_screenAspect = 540.0f / 960.0f;
} // namespace

const std::vector<Camera*>& Camera::All() {
    return Cameras();
}

void Camera::SetScreenAspect(float a) {
    if (a > 0.0f) {
        g_screenAspect = a;
    }
}

float Camera::aspect() const {
    return aspectOverride > 0.0f ? aspectOverride : g_screenAspect;
}

CameraView Camera::View(float screenAspect) const {
    const float a = aspectOverride > 0.0f ? aspectOverride : screenAspect;
    CameraView v = CameraView::Perspective(transform()->position(), transform()->rotation(), fieldOfView, a,
                                           nearClipPlane, farClipPlane);
    v.background = backgroundColor.ToVec4();
    v.clearColor = clearColor;
    return v;
}

// With an 800 by 600 screen, a 90 degree view and z = 10, halfHeight is 10, so pixel (800, 300)
// has nx = 1, ny = 0 and local (13.3, 0, 10). Here y runs up from the bottom, while
// CameraView::WorldToScreen counts it from the top.
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const float w = static_cast<float>(std::max(Screen::width(), 1)), h = static_cast<float>(std::max(Screen::height(), 1));
    const float a = aspectOverride > 0.0f ? aspectOverride : w / h;
    const float halfHeight = std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f) * screen.z;
    const float nx = screen.x / w * 2.0f - 1.0f, ny = screen.y / h * 2.0f - 1.0f;
    // Left-handed: +X is the screen's right, +Y up, +Z the view direction.
    const Vec3 local{nx * halfHeight * a, ny * halfHeight, screen.z};
    return transform()->position() + transform()->rotation() * local;
}

Camera* Camera::main() {
    for (Camera* c : Cameras()) {
        if (c->CompareTag("MainCamera")) {
            return c;
        }
    }
    for (Camera* c : Cameras()) {
        if (c->isMain) {
            return c;
        }
    }
    return Cameras().empty() ? nullptr : Cameras().front();
}

void Camera::OnEnable() {
    if (std::find(Cameras().begin(), Cameras().end(), this) == Cameras().end()) {
        Cameras().push_back(this);
    }
}

void Camera::OnDisable() {
    auto& list = Cameras();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Keeps a destroyed camera out of the list; removing one that already left changes nothing.
Camera::~Camera() {
    OnDisable();
}

} // namespace engine
