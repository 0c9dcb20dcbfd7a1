#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <string>
#include <vector>

namespace engine {

// One rigid piece of a character: a mesh that moves with a bone.
struct BonePart {
    std::string bone;           // name of a Transform under the renderer's object; "" = the object itself
    MeshPtr mesh;
    Vec3 position{0.0f};        // offset in the bone's space
    Vec3 rotation{0.0f};        // Euler degrees
    Vec3 scale{1.0f};
};

// A character body made of rigid parts on bones, all drawn with one material: retexturing or
// recolouring the body is one material change, like a skinned mesh's.
class BonePartRenderer : public Renderer {
public:
    std::vector<BonePart> parts;

    void Collect(RenderQueue& queue) override;
    // Looks the bones up again (after the skeleton under the object changed).
    void Rebind();

private:
    struct Bound {
        Ref<Transform> bone;
        Mat4 offset{1.0f};
    };
    std::vector<Bound> bound_;
    bool bindDirty_ = true;
};

} // namespace engine
