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
    return glm::translate(Mat4(1.0f), offsetPosition) * glm::mat4_cast(math::Euler(offsetRotation)) *
           glm::scale(Mat4(1.0f), offsetScale);
}

void MeshRenderer::Collect(RenderQueue& queue) {
    const Material* m = DrawMaterial();
    if (!mesh || m == nullptr) {
        return;
    }
    queue.Add(mesh.get(), m, transform()->localToWorldMatrix() * OffsetMatrix());
}

} // namespace engine
