#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/render/BodyShape.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

#include <string>
#include <vector>

namespace engine {

class Animator;
class BlobShadow;
class MeshRenderer;

// One rigid piece of a character: a mesh that moves with a bone.
struct BonePart {
    std::string bone;           // name of a Transform under the renderer's object; "" = the object itself
    MeshPtr mesh;
    Vec3 position{0.0f};        // offset in the bone's space
    Vec3 rotation{0.0f};        // Euler degrees
    Vec3 scale{1.0f};
    MeshPtr farMesh;            // drawn instead beyond the renderer's lodDistance; none: the part is left out there
};

// A character body made of rigid parts on bones, all drawn with one material: retexturing or
// recolouring the body is one material change, like a skinned mesh's.
//
// The parts are merged into one skinned mesh per body kind (BodyShape): each frame the body hands
// the queue one instance (its root) and its bone palette, and the GPU moves every part with its
// bone. Bodies with the same parts share their shape, so a crowd draws in a few instanced calls.
//
// Gear: every mesh renderer under the body's object (a helmet on the head bone, a sword in the
// hand) is a piece of the body too, on the bone above it, with its own material: it is not drawn
// on its own while the body draws it. A change to it (enabled, disabled, moved under its bone,
// another mesh or material) makes the body take its pieces in again.
//
// A body whose material's shader has no skinned form draws its parts one by one instead.
//
// A blob shadow on the body's object is drawn by the body too (out of the renderers walked each
// frame); it is let go, and draws on its own, while the body is disabled.
//
// Level of detail: once per frame the body measures its distance from the main camera; beyond
// lodDistance every part draws its farMesh. A body near the boundary keeps its level until it is
// clearly past it, so a crowd running along it does not flicker between the two.
class BonePartRenderer : public Renderer {
public:
    std::vector<BonePart> parts;
    float lodDistance = 0.0f;   // metres from the main camera; 0: always the near meshes

    // The level drawn by the last Collect: 0 near, 1 far.
    int lodLevel() const { return far_ ? 1 : 0; }

    void Collect(RenderQueue& queue) override;
    // Looks the bones up again (after the skeleton under the object changed).
    void Rebind();

    // The shape drawn at a level (0 near, 1 far) since the last Collect; null before it.
    const BodyShape* shape(int level) const { return shapes_[level == 0 ? 0 : 1].get(); }
    // Gear renderers drawn as pieces of this body since the last Collect.
    int gearCount() const { return static_cast<int>(gear_.size()); }

    void OnDisable() override;
    ~BonePartRenderer() override;

protected:
    void OnPieceChanged() override { bindDirty_ = true; }

private:
    // One link from a gear renderer's object up to its bone, as it was when taken in.
    struct Link {
        Ref<Transform> transform;
        const Transform* watched = nullptr;  // transform, read directly while bound (see GearMoved)
        const Transform* parent = nullptr;
        Vec3 position{0.0f};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1.0f};
    };
    struct Gear {
        Ref<MeshRenderer> renderer;
        const MeshRenderer* watched = nullptr;  // renderer, read directly while bound (see GearMoved)
        MeshPtr mesh;
        MaterialPtr material;
        Vec3 offsetPosition{0.0f}, offsetRotation{0.0f}, offsetScale{1.0f};
        uint32_t firstLink = 0, linkCount = 0;
    };

    void Bind();
    void TakeGear(std::vector<BodyPiece>& pieces);
    void ReleaseGear();
    bool GearMoved() const;
    int SlotOf(const Transform* bone);
    Mat4 BoneToRoot(uint32_t slot) const;
    void CollectRigid(RenderQueue& queue, const BodyShape& shape, const Material* material);

    // The animator whose palettes pose the body (bones in skeleton order), when every part's bone
    // is one of its skeleton's; otherwise the body poses itself from its bone transforms.
    Ref<Animator> animator_;
    // The body's bone transforms by palette slot: the skeleton's bones, or without an animator's
    // palette every bone a part hangs on, in part order.
    std::vector<Ref<Transform>> bones_;
    bool palette_ = false;  // bones_ are the animator's skeleton
    std::vector<Gear> gear_;
    Ref<BlobShadow> shadow_;
    BlobShadow* shadowWatched_ = nullptr;  // shadow_, read directly while bound (see Collect)
    std::vector<Link> links_;
    BodyShapePtr shapes_[2];
    size_t boundParts_ = 0;
    bool bindDirty_ = true;
    bool far_ = false;
};

} // namespace engine
