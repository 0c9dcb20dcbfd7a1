/*
 * Queues a mesh for drawing at its object's transform combined with a cached local offset, and
 * tells a body renderer further up the hierarchy to rebind when this piece is enabled.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/BonePartRenderer.h"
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
    OffsetCache& c = offset_;
    if (c.position != offsetPosition || c.rotation != offsetRotation || c.scale != offsetScale) {
        c.position = offsetPosition;
        c.rotation = offsetRotation;
        c.scale = offsetScale;
        c.matrix = math::TRS(offsetPosition, math::Euler(offsetRotation), offsetScale);
        // An exact comparison: an offset that only rounds close to identity still draws correctly,
        // at the cost of one product.
        c.identity = c.matrix == Mat4(1.0f);
    }
    return c.matrix;
}

void MeshRenderer::OnEnable() {
    Renderer::OnEnable();
    // The search starts at the parent, so a body renderer on this same object is not the starting
    // point.
    const Transform* parent = transform()->parent();
    if (BonePartRenderer* body = parent ? parent->gameObject()->GetComponentInParent<BonePartRenderer>() : nullptr) {
        body->Rebind();
    }
}

void MeshRenderer::Collect(RenderQueue& queue) {
    const Material* m = DrawMaterial();
    if (!mesh || m == nullptr) {
        return;
    }
    // Must run before offset_.identity is read below, since this call refreshes it. The offset
    // applies first, then the object: an offset of 1 up on an object scaled by 2 lands 2 up.
    const Mat4 offset = OffsetMatrix();
    const Mat4& world = transform()->localToWorldMatrix();
    queue.Add(mesh.get(), m, offset_.identity ? world : math::AffineMul(world, offset));
}

} // namespace engine
