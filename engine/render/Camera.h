#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/RenderQueue.h"

#include <vector>

namespace engine {

// A perspective camera looking along its object's +Z.
class Camera : public Behaviour {
public:
    float fieldOfView = 60.0f;   // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    float aspectOverride = 0.0f; // width / height; 0 follows the screen
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    bool clearColor = true;      // false draws over the cameras before it
    float depth = 0.0f;          // lower depth renders first
    bool isMain = false;         // marks the main camera when no camera is tagged "MainCamera"

    // Width / height the camera renders at (the override, else the last screen aspect seen).
    float aspect() const;
    void SetAspect(float a) { aspectOverride = a; }
    void ResetAspect() { aspectOverride = 0.0f; }

    CameraView View(float screenAspect) const;
    // The world point seen at a screen pixel (x, y from the bottom-left corner) at distance z in
    // front of the camera: where a 3D effect appears over a UI element.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    // The enabled camera tagged "MainCamera", else the first flagged isMain, else the first enabled one.
    static Camera* main();
    // Enabled cameras on active objects, in enable order.
    static const std::vector<Camera*>& All();
    // Set by the render system each frame (width / height of the frame).
    static void SetScreenAspect(float a);

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;
};

} // namespace engine
