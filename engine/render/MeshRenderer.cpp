/*
 * Registers the mesh renderer's fields and queues its mesh with the object's world matrix and
 * local offset combined.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer, "engine.MeshRenderer", Renderer) {
    t.Field("mesh", &MeshRenderer::mesh);
    t.Field("offsetPosition", &MeshRenderer::offsetPosition);
    t.Field("offsetRotation", &MeshRenderer::offsetRotation);
    t.Field("offsetScale", &MeshRenderer::offsetScale);
}

Mat4 MeshRenderer::OffsetMatrix() const {
    return math::TRS(offsetPosition, math::Euler(offsetRotation), offsetScale);
}

void MeshRenderer::Collect(RenderQueue& queue) {
    const Material* m = DrawMaterial();
    if (!mesh || m == nullptr) {
        return;
    }
    // The offset is on the right, so it applies first, in local space, and then turns and scales
    // with the object.
    queue.Add(mesh.get(), m, math::AffineMul(transform()->localToWorldMatrix(), OffsetMatrix()));
}

} // namespace engine
