/*
 * Lays paint decals on surfaces near a point and draws them in batches. Awake checks the settings,
 * copies each template's look and builds a sleeping pool; Paint then casts rays, and each hit
 * poses the next pooled object and copies its transformed vertices into a ring mesh. A slot number
 * ties the parts together: it picks the pooled object, the vertex range inside a ring and the
 * entry saying which ring holds the decal. Slots are reused in order, so the oldest decal is the
 * one replaced.
 */
#include "game/effects/DecalPainter.h"

#include "engine/core/DataError.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

engine::Ref<DecalPainter> DecalPainter::Instance;

namespace {

std::string SceneFile(const engine::Component& c) {
    const engine::Scene* scene = c.gameObject()->scene();
    return scene ? "scenes/" + scene->name() + ".json" : std::string("scene");
}

// Strictly above the floor, and false for NaN and infinity, which a plain comparison would not
// both reject.
bool FiniteAbove(float v, float floor) { return std::isfinite(v) && v > floor; }

}  // namespace

void DecalPainter::Awake() {
    materials.clear();
    if (Instance) engine::Log::Error("More than one Painter has been instanciated in this scene!");
    // The newest painter takes over even after the error above; the older one keeps its own pool
    // and can still be called directly.
    Instance = this;
    if (PaintDecalPrefabs.empty()) engine::Log::Error("Missing Paint decals prefabs!");

    const std::string file = SceneFile(*this);
    // The settings are checked before the pool is built, since PoolSize sizes the pool, the slot
    // table and every ring mesh.
    if (PoolSize < 1 || PoolSize > kMaxPoolSize)
        throw engine::DataError(file, "DecalPainter.PoolSize", fmt::format("{} is outside 1..{}", PoolSize, kMaxPoolSize));
    if (!FiniteAbove(MinScale, 0.0f) || !FiniteAbove(MaxScale, 0.0f) || MaxScale < MinScale)
        throw engine::DataError(file, "DecalPainter.MinScale",
                                fmt::format("the scale range {}..{} must be positive and in order", MinScale, MaxScale));
    if (!FiniteAbove(SplashRange, 0.0f))
        throw engine::DataError(file, "DecalPainter.SplashRange", "must be a positive length");
    if (raysPerDrop < 1) throw engine::DataError(file, "DecalPainter.raysPerDrop", "must be at least 1");
    // An empty list means every layer. Otherwise the mask starts at 0 and gains one bit per name:
    // layers 3 and 5 give 8 | 32 = 40.
    mask_ = layers.empty() ? engine::kAllLayers : 0u;
    for (size_t i = 0; i < layers.size(); ++i) {
        const int layer = engine::Layers::NameToLayer(layers[i]);
        if (layer < 0)
            throw engine::DataError(file, fmt::format("DecalPainter.layers[{}]", i), "no layer named \"" + layers[i] + "\"");
        mask_ |= 1u << layer;
    }
    LoadLooks(file);

    // The whole ring exists from the start, asleep; painting only moves and wakes its decals.
    engine::Transform* parent = DecalsParent ? DecalsParent.Get() : transform();
    paintDecals.assign(static_cast<size_t>(PoolSize), nullptr);
    for (int i = 0; i < PoolSize; ++i) {
        engine::GameObject* decal = engine::GameObject::Create("Decal", parent);
        decal->SetActive(false);
        decal->AddComponent<engine::MeshRenderer>()->SetEnabled(false);  // drawn by its ring
        paintDecals[static_cast<size_t>(i)] = decal->transform();
    }
    currentPoolIndex_ = 0;
    painted_ = 0;
    // The rings and the slot table are reset together, because slotRing_ holds indices into rings_
    // and an old index would point into an emptied list. Destroying the holder removes the
    // renderers of any earlier rings.
    rings_.clear();
    slotRing_.assign(static_cast<size_t>(PoolSize), -1);
    if (ringHolder_) engine::DestroyImmediate(ringHolder_.Get());
    ringHolder_ = engine::GameObject::Create("DecalRings", transform());
}

void DecalPainter::OnDestroy() {
    // A painter that woke later may own Instance by now, and must keep it.
    if (Instance == this) Instance.Reset();
}

// The index is not checked here: it must lie in 0..ringCount()-1.
const engine::MeshRenderer* DecalPainter::RingRenderer(int ring) const {
    return rings_[static_cast<size_t>(ring)].renderer.Get();
}

DecalPainter::Ring& DecalPainter::RingFor(const engine::MaterialPtr& material, const engine::MeshPtr& mesh,
                                          const engine::Vec3& at) {
    for (Ring& r : rings_)
        if (r.material == material.get() && r.source == mesh) return r;
    // A new shared material (or a template mesh not seen with it): its ring, every slot folded
    // to one point (no area, nothing drawn) where the first of its decals lands.
    Ring ring;
    // A plain pointer is enough as the key: the tinted material stays alive in `materials`, which
    // is cleared only in Awake, along with the rings.
    ring.material = material.get();
    ring.source = mesh;
    const size_t per = mesh->Vertices().size();
    engine::Vertex folded;
    folded.position = at;
    // Every slot gets its vertices up front, so painting later rewrites a fixed range and the
    // index list never changes.
    ring.vertices.assign(per * static_cast<size_t>(PoolSize), folded);
    std::vector<uint32_t> indices;
    indices.reserve(mesh->Indices().size() * static_cast<size_t>(PoolSize));
    // Each slot repeats the template's triangles, shifted to its own vertices. With 4 vertices per
    // decal, slot 2 starts at vertex 8, so indices 0, 1, 2 become 8, 9, 10.
    for (int slot = 0; slot < PoolSize; ++slot)
        for (uint32_t i : mesh->Indices()) indices.push_back(static_cast<uint32_t>(per * static_cast<size_t>(slot)) + i);
    ring.mesh = std::make_shared<engine::Mesh>("decal ring", ring.vertices, std::move(indices));
    if (!ringHolder_) ringHolder_ = engine::GameObject::Create("DecalRings", transform());
    auto* renderer = ringHolder_->AddComponent<engine::MeshRenderer>();
    renderer->mesh = ring.mesh;
    renderer->SetSharedMaterial(material);
    ring.renderer = renderer;
    rings_.push_back(std::move(ring));
    // The reference points into rings_, so it holds only until another ring is added.
    return rings_.back();
}

void DecalPainter::ClearSlot(int slot) {
    const int r = slotRing_[static_cast<size_t>(slot)];
    // A slot that lies in no ring has nothing to fold.
    if (r < 0) return;
    Ring& ring = rings_[static_cast<size_t>(r)];
    const size_t per = ring.source->Vertices().size();
    const size_t first = per * static_cast<size_t>(slot);
    // Folded onto its first corner: the old splash disappears, the ring's bounds stay where decals are.
    const engine::Vec3 at = ring.vertices[first].position;
    for (size_t i = 0; i < per; ++i) ring.vertices[first + i].position = at;
    ring.mesh->UpdateVertices(ring.vertices);
    slotRing_[static_cast<size_t>(slot)] = -1;
}

void DecalPainter::DrawSlot(int slot, const engine::MeshRenderer& decal) {
    // In the rings' space (they hang under the painter).
    const engine::Mat4 model = ringHolder_->transform()->worldToLocalMatrix() *
                               engine::math::AffineMul(decal.transform()->localToWorldMatrix(), decal.OffsetMatrix());
    // Read before the slot is assigned again below; it is the only record of which ring still
    // shows the old decal.
    const int previous = slotRing_[static_cast<size_t>(slot)];
    // The fourth column of the matrix is the decal's origin in ring space, which is where a new
    // ring folds its unused slots. This call may grow rings_, so the pointer is taken from its
    // result; ClearSlot below adds no ring and leaves it valid.
    Ring* ring = &RingFor(decal.sharedMaterial(), decal.mesh, engine::Vec3(model[3]));
    const int index = static_cast<int>(ring - rings_.data());
    // A change of ring needs the old copy folded away, or the replaced splash would still be drawn
    // there. In the same ring the loop below overwrites it anyway.
    if (previous >= 0 && previous != index) ClearSlot(slot);
    // The decal's vertices as the decal shader saw them with its model matrix.
    const glm::mat3 normals = glm::transpose(glm::inverse(glm::mat3(model)));
    const std::vector<engine::Vertex>& src = ring->source->Vertices();
    const size_t first = src.size() * static_cast<size_t>(slot);
    for (size_t i = 0; i < src.size(); ++i) {
        engine::Vertex& v = ring->vertices[first + i];
        v.position = engine::Vec3(model * engine::Vec4(src[i].position, 1.0f));
        // The inverse transpose is used because a decal is scaled by its splash size in x and y
        // but not in z; under such uneven scaling the model matrix itself would tilt slanted
        // normals.
        v.normal = normals * src[i].normal;
        v.uv = src[i].uv;
    }
    ring->mesh->UpdateVertices(ring->vertices);
    slotRing_[static_cast<size_t>(slot)] = index;
}

// Copies what painting needs out of each template, so a bad template stops the painter in Awake
// and not at the first splash. An empty list passes here and throws in PaintDecal.
void DecalPainter::LoadLooks(const std::string& sceneFile) {
    looks_.clear();
    looks_.reserve(PaintDecalPrefabs.size());
    for (size_t i = 0; i < PaintDecalPrefabs.size(); ++i) {
        const rookmarch::util::TemplateRef& ref = PaintDecalPrefabs[i];
        if (ref.empty())
            throw engine::DataError(sceneFile, fmt::format("DecalPainter.PaintDecalPrefabs[{}]", i), "names no template");
        const engine::GameObject* tpl = ref.Get();
        const engine::MeshRenderer* renderer = tpl->GetComponent<engine::MeshRenderer>();
        if (!renderer || !renderer->mesh || !renderer->sharedMaterial())
            throw engine::DataError(ref.path, "components",
                                    "a decal template needs an engine.MeshRenderer with a mesh and a material");
        Look look;
        look.mesh = renderer->mesh;
        look.material = renderer->sharedMaterial();
        look.localScale = tpl->transform()->localScale();
        look.offsetPosition = renderer->offsetPosition;
        look.offsetRotation = renderer->offsetRotation;
        look.offsetScale = renderer->offsetScale;
        looks_.push_back(std::move(look));
    }
}

// Gives null for a slot out of range, and also for one whose object has been destroyed and not yet
// painted again.
engine::Transform* DecalPainter::DecalAt(int slot) const {
    if (slot < 0 || slot >= slotCount()) return nullptr;
    return paintDecals[static_cast<size_t>(slot)].Get();
}

void DecalPainter::Paint(const engine::Vec3& location, const engine::Color& color, int drops, float scaleBonus) {
    for (int drop = 0; drop < drops; ++drop) {
        engine::RaycastHit hit;
        // The first ray that hits ends the drop, so a drop leaves at most one decal. With 12 rays,
        // 5 drops in open air cost 60 casts and paint nothing.
        for (int ray = 0; ray < raysPerDrop; ++ray) {
            engine::Vec3 v = transform()->TransformDirection(engine::Random::onUnitSphere() * SplashRange);
            // No drop flies back along z.
            if (v.z < 0.0f) v.z = engine::Random::Range(0.0f, 1.0f);
            if (engine::Physics::Raycast(location, v, hit, SplashRange, mask_)) {
                PaintDecal(hit, color, scaleBonus);
                break;
            }
        }
    }
}

// One tinted copy serves every decal with the same material name and colour, which is what lets
// them share a ring: 3 differently named materials in 2 colours make at most 6 copies. The name
// stands for the template material, so two materials of the same name and colour share the first
// copy. The returned reference holds until the next copy is added.
const engine::MaterialPtr& DecalPainter::MaterialFor(const engine::MaterialPtr& original, const engine::Color& color) {
    for (const engine::MaterialPtr& m : materials)
        if (m->Name() == original->Name() && m->color() == color) return m;
    // A copy is tinted, never the original, which the looks still hold and other colours start
    // from.
    auto tinted = std::make_shared<engine::Material>(*original);
    tinted->SetColor(color);
    materials.push_back(std::move(tinted));
    return materials.back();
}

void DecalPainter::PaintDecal(const engine::RaycastHit& hit, const engine::Color& color, float scaleBonus) {
    if (looks_.empty())
        throw engine::DataError(SceneFile(*this), "DecalPainter.PaintDecalPrefabs", "no decal template to paint with");
    // Relies on the integer Range leaving out its upper bound: with 3 looks the index is 0, 1 or
    // 2.
    const Look& look = looks_[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(looks_.size())))];

    // Taken by reference, so a replacement made below is stored back into the pool.
    engine::Ref<engine::Transform>& slot = paintDecals[static_cast<size_t>(currentPoolIndex_)];
    engine::Transform* decal = slot.Get();
    if (!decal) {
        // Someone destroyed this decal (its parent went with a scene, say): the slot gets a new one.
        engine::GameObject* go = engine::GameObject::Create("Decal", DecalsParent ? DecalsParent.Get() : transform());
        go->SetActive(false);
        go->AddComponent<engine::MeshRenderer>()->SetEnabled(false);
        decal = go->transform();
        slot = decal;
    }
    engine::MeshRenderer* renderer = decal->gameObject()->GetComponent<engine::MeshRenderer>();
    // Template and colour can differ from the slot's last use, so mesh, offsets and material are
    // all set again.
    renderer->mesh = look.mesh;
    renderer->offsetPosition = look.offsetPosition;
    renderer->offsetRotation = look.offsetRotation;
    renderer->offsetScale = look.offsetScale;
    renderer->SetSharedMaterial(MaterialFor(look.material, color));

    // With the default range and a bonus of 1.5 the factor falls between 1.125 and 4.5. Only x and
    // y take it; z keeps the template's scale, so a larger splash gets no thicker.
    const float s = engine::Random::Range(MinScale, MaxScale) * scaleBonus;
    decal->SetLocalScale({look.localScale.x * s, look.localScale.y * s, look.localScale.z});
    // The decal's back (-z) along the surface normal: it lies flat on the surface, face out.
    const engine::Vec3 n = engine::math::SafeNormalize(hit.normal);
    // A look rotation needs an up vector that is not parallel to its direction. On a floor or
    // ceiling, within about 8 degrees of vertical, world up would be nearly parallel to the
    // normal, so forward stands in.
    const engine::Vec3 upHint = std::fabs(n.y) > 0.99f ? engine::math::kForward : engine::math::kUp;
    decal->SetPositionAndRotation(hit.point, engine::math::LookRotation(-n, upHint));
    // Turning about the normal through the hit point varies the splash without lifting it off the
    // surface.
    decal->RotateAround(hit.point, n, static_cast<float>(engine::Random::Range(0, 359)));
    decal->gameObject()->SetActive(true);
    // Comes after the mesh, material, offsets and pose are set, because DrawSlot bakes them into
    // the ring; moving the object later does not move what is drawn.
    DrawSlot(currentPoolIndex_, *renderer);

    // Wraps at the end of the pool: with 300 slots, 299 is followed by 0. The painted count does
    // not wrap, so after 301 decals it reads 301 while the next slot is 1.
    currentPoolIndex_ = currentPoolIndex_ + 1 == PoolSize ? 0 : currentPoolIndex_ + 1;
    ++painted_;
}

ENGINE_REGISTER_COMPONENT(DecalPainter, "DecalPainter", engine::Behaviour) {
    t.Field("PaintDecalPrefabs", &DecalPainter::PaintDecalPrefabs);
    t.Field("DecalsParent", &DecalPainter::DecalsParent);
    t.Field("MinScale", &DecalPainter::MinScale, engine::FieldRange::Above(0));
    t.Field("MaxScale", &DecalPainter::MaxScale, engine::FieldRange::Above(0));
    t.Field("SplashRange", &DecalPainter::SplashRange, engine::FieldRange::Above(0));
    t.Field("PoolSize", &DecalPainter::PoolSize, engine::FieldRange::Between(1, DecalPainter::kMaxPoolSize));
    t.Field("layers", &DecalPainter::layers);
    t.Field("raysPerDrop", &DecalPainter::raysPerDrop, engine::FieldRange::AtLeast(1));
}
