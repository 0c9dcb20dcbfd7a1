/*
 * Queues one ground-facing sprite per shadow, either from its own Collect or when a body calls
 * AddDisc directly. Both paths meet in AddDisc, whose record of the last queue and frame keeps
 * them from darkening the ground twice.
 */
#include "engine/render/BlobShadow.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/BonePartRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderAssets.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(BlobShadow, "engine.BlobShadow", Renderer) {
    t.Field("radius", &BlobShadow::radius);
    t.Field("opacity", &BlobShadow::opacity);
    t.Field("groundHeight", &BlobShadow::groundHeight);
    t.Field("followGround", &BlobShadow::followGround);
}

namespace {

const Material& BlobMaterial() {
    static MaterialPtr m = [] {
        auto mat = std::make_shared<Material>("BlobShadow", RenderAssets::Instance().GetShader("blob"));
        mat->SetBlend(BlendMode::Alpha);
        mat->SetRenderOrder(2500); // after opaque ground, before other blended things
        mat->SetColor(Color(0, 0, 0, 1));
        return mat;
    }();
    return *m;
}

const Mesh& BlobMesh() {
    static MeshPtr m = Primitives::Plane(1.0f, 1.0f, 1);
    return *m;
}

} // namespace

void BlobShadow::Collect(RenderQueue& queue) {
    AddDisc(queue, transform()->position());
}

void BlobShadow::OnEnable() {
    Renderer::OnEnable();
    // The body on the object draws it again.
    if (BonePartRenderer* body = GetComponent<BonePartRenderer>()) {
        // Rebind only marks the body; its next Bind, run from Collect, takes this shadow in if no
        // other body draws it.
        body->Rebind();
    }
}

void BlobShadow::AddDisc(RenderQueue& queue, const Vec3& at) {
    // Both must match, so a second queue in the same frame still gets its disc.
    if (drawnIn_ == &queue && drawnFrame_ == queue.Frame()) {
        return;
    }
    drawnIn_ = &queue;
    drawnFrame_ = queue.Frame();
    const Material* m = DrawMaterial();
    if (m == nullptr) {
        m = &BlobMaterial();
    }
    // With at.y 3 and groundHeight 0.5, y becomes 3.52 when followGround is set, otherwise 0.52.
    Vec3 p = at;
    // Lifted a little so it never fights the ground for depth.
    p.y = (followGround ? p.y + groundHeight : groundHeight) + 0.02f;
    SpriteItem* disc = queue.AddSprites(&BlobMesh(), m, SpriteFacing::Ground, 1);
    disc->position = p;
    // The plane is one unit wide, so this is a diameter: radius 0.45 gives 0.9.
    disc->size = radius * 2.0f;
    disc->tint = glm::vec4(1, 1, 1, opacity);
}

} // namespace engine
