#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/data/TemplateRef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class MeshRenderer;
class Transform;
struct RaycastHit;
}  // namespace engine

// Splashes flat paint (blood, scorch marks) onto the surfaces around a point. Each drop casts a
// short ray in a random direction and lays a tinted decal where it lands, flat on the surface,
// randomly sized and spun. The decals live in a ring of PoolSize objects made when the painter
// wakes: once the ring is full each new decal takes the place of the oldest, so painting never
// adds objects to the scene. Decals of one template and one colour share one material.
//
// Drawing: a decal object keeps its MeshRenderer (mesh, material, offset: what the decal is) but
// does not draw itself. Every decal of one shared material lies in that material's ring mesh, one
// slot of vertices per ring slot, rewritten when the slot is painted; so the ring draws as a
// handful of meshes, not 300 blended items sorted every frame. The rings' renderers sit on one
// child object of the painter, "DecalRings".
//
// A decal template is one object with a MeshRenderer, facing its local -z.
class DecalPainter : public engine::Behaviour {
public:
    // The painter that woke last.
    static engine::Ref<DecalPainter> Instance;

    std::vector<rookmarch::util::TemplateRef> PaintDecalPrefabs;  // decal templates
    engine::Ref<engine::Transform> DecalsParent;  // parent of every decal; the painter itself when unset
    float MinScale = 0.75f;   // random scale factor, lower bound
    float MaxScale = 3.0f;    // random scale factor, upper bound
    float SplashRange = 1.5f; // length of each drop's ray
    int PoolSize = 300;       // decals in the ring
    // Surfaces the rays may land on, by layer name; empty: every layer. Keeping fighters out
    // stops splashes hanging in the air on a bystander's capsule.
    std::vector<std::string> layers;
    // Rays one drop may try before it is given up: a point with no surface in reach gets no decal.
    int raysPerDrop = 12;

    static constexpr int kMaxPoolSize = 10000;

    // Lays `drops` decals around `location`; nothing for drops <= 0.
    void Paint(const engine::Vec3& location, const engine::Color& color, int drops, float scaleBonus);

    // The ring, for tools and tests: slot i's decal object (inactive until first painted).
    int slotCount() const { return static_cast<int>(paintDecals.size()); }
    engine::Transform* DecalAt(int slot) const;
    int currentPoolIndex() const { return currentPoolIndex_; }
    int paintedCount() const { return painted_; }
    const std::vector<engine::MaterialPtr>& sharedMaterials() const { return materials; }
    // The ring meshes, one per shared material (in the order the materials were made), and the
    // renderer drawing each.
    int ringCount() const { return static_cast<int>(rings_.size()); }
    const engine::Mesh* RingMesh(int ring) const { return rings_[static_cast<size_t>(ring)].mesh.get(); }
    const engine::MeshRenderer* RingRenderer(int ring) const;

    void Awake() override;
    void OnDestroy() override;

private:
    struct Look {
        engine::MeshPtr mesh;
        engine::MaterialPtr material;
        engine::Vec3 localScale{1.0f};
        engine::Vec3 offsetPosition{0.0f};
        engine::Vec3 offsetRotation{0.0f};
        engine::Vec3 offsetScale{1.0f};
    };
    // One shared material's decals: a mesh of PoolSize slots of the template mesh's vertices.
    struct Ring {
        const engine::Material* material = nullptr;
        engine::MeshPtr source;              // the template mesh every slot holds a copy of
        std::shared_ptr<engine::Mesh> mesh;
        std::vector<engine::Vertex> vertices;  // what the mesh holds, rewritten per painted slot
        engine::Ref<engine::MeshRenderer> renderer;
    };
    void PaintDecal(const engine::RaycastHit& hit, const engine::Color& color, float scaleBonus);
    Ring& RingFor(const engine::MaterialPtr& material, const engine::MeshPtr& mesh, const engine::Vec3& at);
    void DrawSlot(int slot, const engine::MeshRenderer& decal);
    void ClearSlot(int slot);
    const engine::MaterialPtr& MaterialFor(const engine::MaterialPtr& original, const engine::Color& color);
    void LoadLooks(const std::string& sceneFile);

    std::vector<engine::Ref<engine::Transform>> paintDecals;  // the ring, PoolSize slots
    int currentPoolIndex_ = 0;
    int painted_ = 0;
    std::vector<engine::MaterialPtr> materials;  // tinted materials made so far, one per template material and colour
    std::vector<Look> looks_;  // what each template looks like, in template order
    std::vector<Ring> rings_;
    std::vector<int> slotRing_;  // the ring each slot's decal lies in, -1 for none
    engine::Ref<engine::GameObject> ringHolder_;  // carries the rings' renderers; a child of the painter
    uint32_t mask_ = 0xFFFFFFFFu;
};
