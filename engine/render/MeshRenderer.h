#pragma once

#include "engine/core/Math.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

// Draws one mesh at its object's transform, with an optional local offset (a body part
// hanging off a bone, a hat above a head).
class MeshRenderer : public Renderer {
public:
    MeshPtr mesh;                      // "meshes/x.json" or "builtin:capsule"
    Vec3 offsetPosition{0.0f};         // in the object's local space
    Vec3 offsetRotation{0.0f};         // Euler degrees
    Vec3 offsetScale{1.0f};

    void Collect(RenderQueue& queue) override;
    Mat4 OffsetMatrix() const;
    // A body above this object (gear on a fighter) takes it in as a piece of itself.
    void OnEnable() override;

private:
    // The offset as last built, and the fields it was built from: a change to them (they are
    // public) is seen on the next draw; an identity offset costs no product at all.
    struct OffsetCache {
        Vec3 position{0.0f}, rotation{0.0f}, scale{1.0f};
        Mat4 matrix{1.0f};
        bool identity = true;
    };
    mutable OffsetCache offset_;
};

} // namespace engine
