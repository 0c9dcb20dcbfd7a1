#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

// Keeps a world-space sprite, bar or label turned to the screen: it takes the main camera's
// orientation after everything else has moved this frame.
class CameraFacingBillboard : public engine::Behaviour {
public:
    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::Camera> m_Camera;
};
