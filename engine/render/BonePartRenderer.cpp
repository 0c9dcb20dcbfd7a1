#include "engine/render/BonePartRenderer.h"

#include "engine/anim/Animator.h"
#include "engine/anim/Skeleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/MeshRenderer.h"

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

int BonePartRenderer::SlotOf(const Transform* bone) {
    if (bone == transform()) return -1;
    for (size_t b = 0; b < bones_.size(); ++b)
        if (bones_[b].Get() == bone) return static_cast<int>(b);
    return -2;  // not a bone of the palette
}

void BonePartRenderer::ReleaseGear() {
    for (Gear& g : gear_)
        if (MeshRenderer* r = g.renderer.Get(); r != nullptr && r->drawnBy() == this) r->DrawAlone();
    gear_.clear();
    links_.clear();
    if (BlobShadow* s = shadow_.Get(); s != nullptr && s->drawnBy() == this) s->DrawAlone();
    shadow_.Reset();
    shadowWatched_ = nullptr;
}

void BonePartRenderer::OnDisable() {
    ReleaseGear();  // gear on a hidden body draws on its own
    bindDirty_ = true;
    Renderer::OnDisable();
}

BonePartRenderer::~BonePartRenderer() {
    ReleaseGear();
}

void BonePartRenderer::TakeGear(std::vector<BodyPiece>& pieces) {
    // Depth first under the body's object; another body below is its own.
    std::vector<Transform*> stack(transform()->children().rbegin(), transform()->children().rend());
    std::vector<MeshRenderer*> found;
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* go = t->gameObject();
        if (!go->activeSelf() || go->GetComponent<BonePartRenderer>() != nullptr) continue;
        found.clear();
        go->GetComponents<MeshRenderer>(found);
        for (MeshRenderer* r : found) {
            const Material* material = r->sharedMaterial().get();
            if (!r->enabled() || !r->mesh || material == nullptr || !material->GetShader() ||
                !material->GetShader()->Skins() || material->RenderOrder() >= 2500)
                continue;
            // The bone it hangs on: the nearest of the palette's above it, or the body's root.
            const uint32_t firstLink = static_cast<uint32_t>(links_.size());
            Mat4 rel(1.0f);
            int slot = -2;
            for (Transform* at = t; at != nullptr; at = at->parent()) {
                slot = SlotOf(at);
                if (slot == -2 && !palette_ && at != t) {
                    // Posed from its own bone objects: whatever the gear hangs on is one of them.
                    slot = static_cast<int>(bones_.size());
                    bones_.emplace_back(at);
                }
                if (slot != -2) break;
                links_.push_back({Ref<Transform>(at), at, at->parent(), at->localPosition(), at->localRotation(), at->localScale()});
                rel = math::TRS(at->localPosition(), at->localRotation(), at->localScale()) * rel;
            }
            if (slot == -2) {
                links_.resize(firstLink);
                continue;
            }
            Gear g;
            g.renderer = Ref<MeshRenderer>(r);
            g.watched = r;
            g.mesh = r->mesh;
            g.material = r->sharedMaterial();
            g.offsetPosition = r->offsetPosition;
            g.offsetRotation = r->offsetRotation;
            g.offsetScale = r->offsetScale;
            g.firstLink = firstLink;
            g.linkCount = static_cast<uint32_t>(links_.size()) - firstLink;
            gear_.push_back(g);
            pieces.push_back({r->mesh, slot, math::AffineMul(rel, r->OffsetMatrix()), r->sharedMaterial()});
            r->DrawWith(this);
        }
        for (auto c = t->children().rbegin(); c != t->children().rend(); ++c) stack.push_back(*c);
    }
}

bool BonePartRenderer::GearMoved() const {
    // Asked only while bound, and then what is watched is alive without a handle's look-up: a gear
    // renderer enabled, disabled, destroyed or taken by another body tells this one (OnPieceChanged,
    // which unbinds it). A link's transform is alive while the link below it still has it for its
    // parent (destroying it would have destroyed the one below), so each gear's links are read from
    // its own object up, and the first change ends the walk.
    for (const Gear& g : gear_) {
        const MeshRenderer* r = g.watched;
        if (r->mesh != g.mesh || r->sharedMaterial() != g.material || r->offsetPosition != g.offsetPosition ||
            r->offsetRotation != g.offsetRotation || r->offsetScale != g.offsetScale)
            return true;
        for (uint32_t k = g.firstLink; k < g.firstLink + g.linkCount; ++k) {
            const Link& l = links_[k];
            const Transform* t = l.watched;
            if (t->parent() != l.parent || t->localPosition() != l.position || t->localRotation() != l.rotation ||
                t->localScale() != l.scale)
                return true;
        }
    }
    return false;
}

void BonePartRenderer::Bind() {
    ReleaseGear();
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
    palette_ = palette;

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
    // Gear, near and far alike; the shadow under the body.
    if (isActiveAndEnabled()) {
        if (BlobShadow* s = gameObject()->GetComponent<BlobShadow>(); s != nullptr && s->isActiveAndEnabled() && s->drawnBy() == nullptr) {
            s->DrawWith(this);
            shadow_ = Ref<BlobShadow>(s);
            shadowWatched_ = s;
        }
        std::vector<BodyPiece> gear;
        TakeGear(gear);
        nearPieces.insert(nearPieces.end(), gear.begin(), gear.end());
        farPieces.insert(farPieces.end(), gear.begin(), gear.end());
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

void BonePartRenderer::CollectRigid(RenderQueue& queue, const BodyShape& shape, const Material* material) {
    // A shader that cannot skin: each piece on its own, where its bone is.
    const Mat4& root = transform()->localToWorldMatrix();
    for (const BodyPiece& p : shape.Pieces()) {
        if (!p.mesh) continue;
        const Mat4 bone = p.bone >= 0 ? math::AffineMul(root, BoneToRoot(static_cast<uint32_t>(p.bone))) : root;
        queue.Add(p.mesh.get(), p.material ? p.material.get() : material, math::AffineMul(bone, p.offset));
    }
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
    if (m != nullptr && (bindDirty_ || boundParts_ != parts.size() || GearMoved())) {
        Bind();
    }
    const Mat4& root = transform()->localToWorldMatrix();
    // While bound, the shadow taken in is alive and drawn by this body: disabling or destroying it,
    // or another body taking it, unbinds this one.
    if (!bindDirty_) {
        if (shadowWatched_ != nullptr) shadowWatched_->AddDisc(queue, Vec3(root[3]));
    } else if (BlobShadow* s = shadow_.Get(); s != nullptr && s->drawnBy() == this) {
        s->AddDisc(queue, Vec3(root[3]));
    }
    if (m == nullptr) {
        return;
    }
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
    if (!m->GetShader() || !m->GetShader()->Skins()) {
        CollectRigid(queue, *shape, m);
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
