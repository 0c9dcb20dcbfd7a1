#include "engine/render/BonePartRenderer.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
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

// How far the culling sphere reaches past the pose a body was bound in: a fighter's swing or
// stride moves a hand or a foot well out of its standing box.
constexpr float kPoseRoom = 1.2f;
constexpr float kPoseMargin = 0.25f;

// Inverse of a matrix with a bottom row of (0, 0, 0, 1).
Mat4 AffineInverse(const Mat4& m) {
    const glm::mat3 inv = glm::inverse(glm::mat3(m));
    Mat4 out(inv);
    out[3] = glm::vec4(-(inv * glm::vec3(m[3])), 1.0f);
    return out;
}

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

void BonePartRenderer::Bind() {
    bones_.clear();
    animator_.Reset();
    // The animator's palettes when they place every part's bone.
    Animator* animator = gameObject()->GetComponent<Animator>();
    Skeleton* skeleton = gameObject()->GetComponent<Skeleton>();
    bool palette = animator != nullptr && skeleton != nullptr;
    for (size_t i = 0; palette && i < parts.size(); ++i) {
        palette = parts[i].bone.empty() || animator->BoneIndex(parts[i].bone) >= 0;
    }
    if (palette) {
        animator_ = Ref<Animator>(animator);
        for (int b = 0; b < skeleton->boneCount(); ++b) bones_.emplace_back(skeleton->bone(b));
    }

    std::vector<BodyPiece> nearPieces, farPieces;
    nearPieces.reserve(parts.size());
    farPieces.reserve(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const BonePart& p = parts[i];
        int slot = -1;
        if (palette) {
            slot = p.bone.empty() ? -1 : animator->BoneIndex(p.bone);
        } else {
            Transform* bone = p.bone.empty() ? transform() : FindByName(transform(), p.bone);
            if (bone == nullptr) {
                Log::Warn("{}: BonePartRenderer part {} names bone \"{}\", which is not under it; drawn at the object",
                          gameObject()->name(), i, p.bone);
                bone = transform();
            }
            if (bone != transform()) {
                for (size_t b = 0; b < bones_.size() && slot < 0; ++b)
                    if (bones_[b].Get() == bone) slot = static_cast<int>(b);
                if (slot < 0) {
                    slot = static_cast<int>(bones_.size());
                    bones_.emplace_back(bone);
                    // Drawn from its object: an animator sharing poses poses it only when asked.
                    if (animator != nullptr) {
                        animator->KeepBonePosed(bone);
                    }
                }
            }
        }
        const Mat4 offset = math::TRS(p.position, math::Euler(p.rotation), p.scale);
        nearPieces.push_back({p.mesh, slot, offset, nullptr});
        farPieces.push_back({p.farMesh, slot, offset, nullptr});
    }

    // Culling sphere: the pose the body holds now, grown so every other pose stays inside
    // (arms raised for a swing, a leg out in a stride).
    glm::vec3 lo(1e30f), hi(-1e30f);
    for (const BodyPiece& piece : nearPieces) {
        if (!piece.mesh) continue;
        const Mat4 m = piece.bone >= 0 ? BoneToRoot(static_cast<uint32_t>(piece.bone)) * piece.offset : piece.offset;
        for (const Vertex& v : piece.mesh->Vertices()) {
            const glm::vec3 q = glm::vec3(m * glm::vec4(v.position, 1.0f));
            lo = glm::min(lo, q);
            hi = glm::max(hi, q);
        }
    }
    MeshBounds bounds;
    if (lo.x <= hi.x) {
        bounds.center = (lo + hi) * 0.5f;
        bounds.extents = (hi - lo) * 0.5f;
        bounds.radius = glm::length(bounds.extents) * kPoseRoom + kPoseMargin;
    }
    shapes_[0] = BodyShape::Get(nearPieces, bounds);
    shapes_[1] = BodyShape::Get(farPieces, bounds);
    boundParts_ = parts.size();
    bindDirty_ = false;
}

Mat4 BonePartRenderer::BoneToRoot(uint32_t slot) const {
    if (const Animator* a = animator_.Get()) {
        const PoseView pose = a->pose();
        if (slot < pose.boneCount) return pose.bones[slot];
    }
    const Transform* bone = slot < bones_.size() ? bones_[slot].Get() : nullptr;
    return bone != nullptr ? math::AffineMul(AffineInverse(transform()->localToWorldMatrix()), bone->localToWorldMatrix())
                           : Mat4(1.0f);
}

void BonePartRenderer::Collect(RenderQueue& queue) {
    const Material* m = DrawMaterial();
    if (m == nullptr) {
        return;
    }
    if (bindDirty_ || boundParts_ != parts.size()) {
        Bind();
    }
    const Mat4& root = transform()->localToWorldMatrix();
    if (lodDistance > 0.0f && queue.HasLodOrigin()) {
        const Vec3 at(root[3]);
        const float d2 = math::SqrMagnitude(at - queue.LodOrigin());
        const float edge = lodDistance * (far_ ? 1.0f - kLodHysteresis : 1.0f + kLodHysteresis);
        far_ = d2 > edge * edge;
    } else {
        far_ = false;
    }
    const BodyShape* shape = shapes_[far_ ? 1 : 0].get();
    if (shape->Sections().empty()) {
        return;
    }
    // This frame's palette from the animator, as it is: nothing to copy.
    if (const Animator* a = animator_.Get()) {
        const PoseView pose = a->pose();
        const uint32_t shared = pose.boneCount >= shape->BoneCount() ? queue.SharedIndex(pose.bones) : UINT32_MAX;
        if (shared != UINT32_MAX) {
            queue.AddBody(shape, m, root, shared);
            return;
        }
    }
    // Otherwise (no palette, or the animator did not pose this frame) the bone transforms, in the
    // root's space.
    const Mat4 toRoot = AffineInverse(root);
    const uint32_t count = static_cast<uint32_t>(bones_.size());
    const uint32_t first = queue.AddBones(count);
    Mat4* out = queue.Bone(first);
    for (uint32_t i = 0; i < count; ++i) {
        const Transform* bone = bones_[i].Get();
        out[i] = bone != nullptr ? math::AffineMul(toRoot, bone->localToWorldMatrix()) : Mat4(1.0f);
    }
    queue.AddBody(shape, m, root, first);
}

} // namespace engine
