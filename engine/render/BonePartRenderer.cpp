/*
 * Queues a mesh for each body part, placed by the bone it is bound to. Collect looks up bones by
 * name when needed and keeps the result with a fixed offset matrix, so an ordinary frame costs one
 * matrix product per part. It also picks the near or far level before queuing, and far_ carries
 * that choice to the next frame.
 */
#include "engine/render/BonePartRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

ENGINE_REGISTER_STRUCT(BonePart, "engine.BonePart") {
    t.Field("bone", &BonePart::bone);
    t.Field("mesh", &BonePart::mesh);
    t.Field("position", &BonePart::position);
    t.Field("rotation", &BonePart::rotation);
    t.Field("scale", &BonePart::scale);
    t.Field("farMesh", &BonePart::farMesh);
}

ENGINE_REGISTER_COMPONENT(BonePartRenderer, "engine.BonePartRenderer", Renderer) {
    t.Field("parts", &BonePartRenderer::parts);
    t.Field("lodDistance", &BonePartRenderer::lodDistance, FieldRange::AtLeast(0));
}

namespace {

// How far past the boundary a body must be before it changes level: 5 % of the distance.
constexpr float kLodHysteresis = 0.05f;

// Searches depth first, root included; of several objects with the same name the first one met
// wins.
Transform* FindByName(Transform* root, const std::string& name) {
    if (root->gameObject()->name() == name) {
        return root;
    }
    for (Transform* child : root->children()) {
        if (Transform* t = FindByName(child, name)) {
            return t;
        }
    }
    return nullptr;
}

} // namespace

void BonePartRenderer::Rebind() {
    bindDirty_ = true;
}

void BonePartRenderer::Collect(RenderQueue& queue) {
    const Material* m = DrawMaterial();
    if (m == nullptr) {
        return;
    }
    // A changed part count is noticed here, but an edited bone name or offset needs Rebind.
    if (bindDirty_ || bound_.size() != parts.size()) {
        bound_.assign(parts.size(), Bound{});
        for (size_t i = 0; i < parts.size(); ++i) {
            const BonePart& p = parts[i];
            Transform* bone = p.bone.empty() ? transform() : FindByName(transform(), p.bone);
            if (bone == nullptr) {
                // The fallback is bound too, so the warning comes once per binding and not each
                // frame.
                Log::Warn("{}: BonePartRenderer part {} names bone \"{}\", which is not under it; drawn at the object",
                          gameObject()->name(), i, p.bone);
                bone = transform();
            }
            bound_[i].bone = Ref<Transform>(bone);
            bound_[i].offset = math::TRS(p.position, math::Euler(p.rotation), p.scale);
        }
        bindDirty_ = false;
    }
    if (lodDistance > 0.0f && queue.HasLodOrigin()) {
        const float d2 = math::SqrMagnitude(transform()->position() - queue.LodOrigin());
        // At lodDistance 20 a near body turns far beyond 21, and a far one turns near again at 19
        // or less.
        const float edge = lodDistance * (far_ ? 1.0f - kLodHysteresis : 1.0f + kLodHysteresis);
        far_ = d2 > edge * edge;
    } else {
        far_ = false;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const Mesh* mesh = far_ ? parts[i].farMesh.get() : parts[i].mesh.get();
        Transform* bone = bound_[i].bone.Get();
        if (bone == nullptr || mesh == nullptr) {
            continue;
        }
        queue.Add(mesh, m, math::AffineMul(bone->localToWorldMatrix(), bound_[i].offset));
    }
}

} // namespace engine
