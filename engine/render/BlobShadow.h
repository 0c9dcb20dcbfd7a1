#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// A soft dark disc on the ground under its object: the cheap shadow of a crowd of characters.
// Draws with the built-in blob material unless one is set. A body (BonePartRenderer) on the same
// object draws it with itself: a crowd's shadows are then no renderers of their own to walk.
class BlobShadow : public Renderer {
public:
    float radius = 0.45f;      // world units
    float opacity = 0.45f;     // darkness at the centre
    float groundHeight = 0.0f; // world y of the ground the disc lies on
    bool followGround = false; // true: the disc sits at the object's own y plus groundHeight

    void Collect(RenderQueue& queue) override;
    void OnEnable() override;
    // Adds the disc under `at`, the object's world position; once a frame per queue however
    // often asked (a body taking it in mid-frame after it drew on its own).
    void AddDisc(RenderQueue& queue, const Vec3& at);

private:
    const RenderQueue* drawnIn_ = nullptr;
    uint64_t drawnFrame_ = 0;
};

} // namespace engine
