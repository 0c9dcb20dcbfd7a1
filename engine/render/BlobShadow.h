#pragma once

#include "engine/render/Renderer.h"

namespace engine {

// A soft dark disc on the ground under its object: the cheap shadow of a crowd of characters.
// Draws with the built-in blob material unless one is set.
class BlobShadow : public Renderer {
public:
    float radius = 0.45f;      // world units
    float opacity = 0.45f;     // darkness at the centre
    float groundHeight = 0.0f; // world y of the ground the disc lies on
    bool followGround = false; // true: the disc sits at the object's own y plus groundHeight

    void Collect(RenderQueue& queue) override;
};

} // namespace engine
