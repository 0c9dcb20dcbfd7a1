#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CapsuleMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace engine {
namespace {

std::unique_ptr<PhysicsWorld>& Owned() {
    static std::unique_ptr<PhysicsWorld> world;
    return world;
}

}  // namespace

namespace phys {

PhysicsBody* BodyOf(const btCollisionObject* o) { return static_cast<PhysicsBody*>(o->getUserPointer()); }
PhysicsBody* BodyOf(const btBroadphaseProxy* p) {
    return BodyOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

bool Finite(float v) { return std::isfinite(v); }

std::string Describe(const Component& c) {
    const char* kind = "Collider";
    if (dynamic_cast<const CharacterController*>(&c)) kind = "CharacterController";
    else if (dynamic_cast<const Rigidbody*>(&c)) kind = "Rigidbody";
    else {
        const std::string& n = c.Type().name();
        const size_t dot = n.rfind('.');
        static thread_local std::string buffer;
        buffer = dot == std::string::npos ? n : n.substr(dot + 1);
        kind = buffer.c_str();
        return fmt::format("{} on '{}'", kind, c.gameObject() ? c.gameObject()->name() : std::string());
    }
    return fmt::format("{} on '{}'", kind, c.gameObject() ? c.gameObject()->name() : std::string());
}

// The object whose colliders count as one body: the nearest one (self or parent) with a Rigidbody or
// a CharacterController, else the collider's own object.
const GameObject* OwnerOf(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        if (o->GetComponent<Rigidbody>() || o->GetComponent<CharacterController>()) return o;
    }
    return go;
}

// The world shape of a collider; false (with the reason) for sizes that are not positive and finite.
bool ComputeShape(const Collider& c, ShapeDesc& out, std::string& why) {
    const ColliderShape s = c.LocalShape();
    const bool character = dynamic_cast<const CharacterController*>(&c) != nullptr;
    Vec3 scale = character ? Vec3{1.0f} : glm::abs(c.transform()->lossyScale());
    if (!math::IsFinite(scale)) {
        why = "scale is not finite";
        return false;
    }
    out = ShapeDesc{};
    out.kind = s.kind;
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        const Vec3 size = s.size * scale;
        if (!math::IsFinite(size) || size.x <= 0 || size.y <= 0 || size.z <= 0) {
            why = fmt::format("size ({}, {}, {}) must be positive and finite", size.x, size.y, size.z);
            return false;
        }
        out.halfExtents = size * 0.5f;
        return true;
    }
    case ColliderShape::Kind::Sphere: {
        const float r = s.radius * std::max(scale.x, std::max(scale.y, scale.z));
        if (!Finite(r) || r <= 0) {
            why = fmt::format("radius {} must be positive and finite", r);
            return false;
        }
        out.radius = r;
        return true;
    }
    case ColliderShape::Kind::Capsule: {
        const int axis = s.direction < 0 || s.direction > 2 ? 1 : s.direction;
        const float across = axis == 0 ? std::max(scale.y, scale.z)
                           : axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
        const float r = s.radius * across;
        const float h = s.height * scale[axis];
        if (!Finite(r) || !Finite(h) || r <= 0 || h <= 0) {
            why = fmt::format("radius {} and height {} must be positive and finite", r, h);
            return false;
        }
        out.radius = r;
        out.halfSegment = std::max(0.0f, 0.5f * h - r);
        out.axis = axis;
        return true;
    }
    }
    return false;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d) {
    switch (d.kind) {
    case ColliderShape::Kind::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(d.halfExtents));
        // The margin lies inside the box; keep it small against thin boxes.
        const float smallest = std::min(d.halfExtents.x, std::min(d.halfExtents.y, d.halfExtents.z));
        box->setMargin(std::min(0.04f, 0.25f * smallest));
        return box;
    }
    case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(d.radius);
    case ColliderShape::Kind::Capsule:
        if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, 2.0f * d.halfSegment);
        if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, 2.0f * d.halfSegment);
        return std::make_unique<btCapsuleShape>(d.radius, 2.0f * d.halfSegment);
    }
    return nullptr;
}

// Where the shape sits for an object at (p, q) with scale s.
btTransform ShapeTransform(const PhysicsBody& b, const Vec3& p, const Quat& q, const Vec3& s, const Vec3& center) {
    if (b.kind == BodyKind::Character) return btTransform(btQuaternion::getIdentity(), ToBt(p + center));
    return btTransform(ToBt(q), ToBt(p + q * (center * s)));
}

void UpdateBounds(PhysicsBody& b) {
    if (b.collider) b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), b.aabbMin, b.aabbMax);
}

void Track(PhysicsWorldImpl& impl, PhysicsBody& b) {
    UpdateBounds(b);
    b.position = FromBt(b.object->getWorldTransform().getOrigin());
    btBroadphaseProxy* proxy = b.object->getBroadphaseHandle();
    if (!proxy) return;
    // The grid keeps cells close to the exact bounds (re-filing is cheap), the tree keeps grown ones.
    if (b.collider) {
        const btVector3 pad(0.05f, 0.05f, 0.05f);
        impl.grid.Update(b, b.aabbMin - pad, b.aabbMax + pad);
    }
    if (b.kind == BodyKind::Dynamic) {
        impl.world->updateSingleAabb(b.object.get());
        return;
    }
    if (b.fatValid && b.aabbMin.x() >= b.fatMin.x() && b.aabbMin.y() >= b.fatMin.y() && b.aabbMin.z() >= b.fatMin.z() &&
        b.aabbMax.x() <= b.fatMax.x() && b.aabbMax.y() <= b.fatMax.y() && b.aabbMax.z() <= b.fatMax.z())
        return;
    const float grow = b.kind == BodyKind::Static ? 0.02f : 0.4f;
    b.fatMin = b.aabbMin - btVector3(grow, grow, grow);
    b.fatMax = b.aabbMax + btVector3(grow, grow, grow);
    b.fatValid = true;
    impl.broadphase.setAabb(proxy, b.fatMin, b.fatMax, &impl.dispatcher);
}

bool UprightBox(const PhysicsBody& b) {
    if (b.shapeDesc.kind != ColliderShape::Kind::Box) return false;
    return b.object->getWorldTransform().getBasis().getColumn(1).y() > 0.99999f;
}

bool UprightAxis(const PhysicsBody& b) {
    if (b.shapeDesc.kind != ColliderShape::Kind::Capsule) return false;
    if (b.kind == BodyKind::Character) return true;
    const btMatrix3x3& m = b.object->getWorldTransform().getBasis();
    const btVector3 axis = m.getColumn(b.shapeDesc.axis);
    return std::fabs(axis.y()) > 0.99999f;
}

}  // namespace phys

using namespace phys;

// ---- filters -----------------------------------------------------------------------------------

bool PhysicsPairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const PhysicsBody* a = BodyOf(p0);
    const PhysicsBody* b = BodyOf(p1);
    if (!a || !b || !a->collider || !b->collider || a->owner == b->owner) return false;
    if (a->trigger && b->trigger) return false;
    if (a->trigger || b->trigger) return true;
    return a->kind == BodyKind::Dynamic || b->kind == BodyKind::Dynamic;
}

bool PhysicsDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicsBody* ba = BodyOf(a);
    const PhysicsBody* bb = BodyOf(b);
    if (!ba || !bb || ba->trigger || bb->trigger || !impl_.MayTouch(*ba, *bb)) return false;
    return btCollisionDispatcher::needsCollision(a, b);
}

// ---- impl --------------------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl(const PhysicsSettings& s) : settings(s), dispatcher(&config, *this) {
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Moving a proxy only updates the tree; pairs are found once per step (and only when bodies simulate).
    broadphase.m_deferedcollide = true;
    world->setForceUpdateAllAabbs(false);
    world->getSolverInfo().m_numIterations = std::max(1, s.solverIterations);
    gravity = Physics::gravity;
    world->setGravity(ToBt(gravity));
    bodies.reserve(1024);
    previous.reserve(256);
    current.reserve(256);
    events.reserve(64);
    candidates.reserve(256);
    queryScratch.reserve(256);
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (auto& b : bodies) world->removeCollisionObject(b->object.get());
    bodies.clear();
}

void PhysicsWorldImpl::QueryBounds(const btVector3& mn, const btVector3& mx, std::vector<PhysicsBody*>& out) {
    const size_t first = out.size();
    grid.Query(mn, mx, out);
    size_t kept = first;
    for (size_t i = first; i < out.size(); ++i) {
        const PhysicsBody* b = out[i];
        if (b->aabbMax.x() < mn.x() || b->aabbMin.x() > mx.x() || b->aabbMax.y() < mn.y() || b->aabbMin.y() > mx.y() ||
            b->aabbMax.z() < mn.z() || b->aabbMin.z() > mx.z())
            continue;
        out[kept++] = out[i];
    }
    out.resize(kept);
}

bool PhysicsWorldImpl::Distance(const PhysicsBody& a, const PhysicsBody& b, ContactResult& out) const {
    if (a.Upright() && b.Upright()) {
        out.distance = capsule::Distance(a.Position(), a.shapeDesc.halfSegment, a.shapeDesc.radius, b.Position(),
                                         b.shapeDesc.halfSegment, b.shapeDesc.radius, out.normal, out.pointOnB);
        return true;
    }
    if ((a.Upright() && b.uprightBox) || (a.uprightBox && b.Upright())) {
        const PhysicsBody& cap = a.Upright() ? a : b;
        const PhysicsBody& box = a.Upright() ? b : a;
        Vec3 n, onBox;
        out.distance = capsule::DistanceBox(box.ToLocal(cap.Position() - box.Position()), cap.shapeDesc.halfSegment,
                                            cap.shapeDesc.radius, box.shapeDesc.halfExtents, n, onBox);
        n = box.ToWorld(n);
        const Vec3 onBoxWorld = box.Position() + box.ToWorld(onBox);
        if (&cap == &a) {
            out.normal = n;
            out.pointOnB = onBoxWorld;
        } else {
            out.normal = -n;
            out.pointOnB = cap.Position() + n * -cap.shapeDesc.radius;
        }
        return true;
    }
    return ConvexDistance(static_cast<const btConvexShape*>(a.object->getCollisionShape()),
                          a.object->getWorldTransform(),
                          static_cast<const btConvexShape*>(b.object->getCollisionShape()),
                          b.object->getWorldTransform(), out);
}

// ---- the system --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings)
    : settings_(settings), impl_(std::make_unique<PhysicsWorldImpl>(settings)) {
    ResetLayerMatrix();
}

PhysicsWorld::~PhysicsWorld() {
    // Components may outlive us; they must not call back.
    for (auto& b : impl_->bodies) {
        if (b->collider) b->collider->body_ = nullptr;
        if (b->rigidbody) b->rigidbody->body_ = nullptr;
    }
}

PhysicsWorld& PhysicsWorld::Install(const PhysicsSettings& settings) {
    std::unique_ptr<PhysicsWorld>& owned = Owned();
    if (owned) Engine::Get().RemoveSystem(owned.get());
    owned = std::make_unique<PhysicsWorld>(settings);
    Engine::Get().AddSystem(owned.get());
    return *owned;
}

PhysicsWorld& PhysicsWorld::Get() {
    PhysicsWorld* w = Owned().get();
    if (!w) return Install();
    if (!Engine::Get().FindSystem<PhysicsWorld>()) Engine::Get().AddSystem(w);
    return *w;
}

PhysicsWorld* PhysicsWorld::Installed() { return Owned().get(); }

int PhysicsWorld::colliderCount() const {
    int n = 0;
    for (const auto& b : impl_->bodies)
        if (b->collider) ++n;
    return n;
}
int PhysicsWorld::rigidbodyCount() const { return impl_->simulatedCount; }
int PhysicsWorld::triggerOverlapCount() const { return static_cast<int>(impl_->previous.size()); }

bool PhysicsWorld::LayersCollide(int a, int b) const { return impl_->LayersCollide(a, b); }

void PhysicsWorld::SetLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::Warn("physics: layer pair ({}, {}) is out of range 0..31; matrix unchanged", a, b);
        return;
    }
    auto& m = impl_->matrix;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

void PhysicsWorld::ResetLayerMatrix() {
    impl_->matrix.fill(0xFFFFFFFFu);
    const int ignore = Layers::NameToLayer("IgnoreCollision");
    const int ground = Layers::NameToLayer("Ground");
    if (ignore >= 0) {
        for (int l = 0; l < 32; ++l) SetLayersCollide(ignore, l, l == ground);
    }
}

void PhysicsWorld::OnSceneUnloading(Scene&) {
    // The scene's objects are disabled right after this; their overlaps end with them.
}

// ---- entering and leaving ----------------------------------------------------------------------

namespace {

void AddToBullet(PhysicsWorldImpl& impl, PhysicsBody& b) {
    btRigidBody* o = b.object.get();
    b.fatValid = false;
    int flags = o->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (!b.collider) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    switch (b.kind) {
    case BodyKind::Static: flags |= btCollisionObject::CF_STATIC_OBJECT; break;
    case BodyKind::Character:
    case BodyKind::Kinematic: flags |= btCollisionObject::CF_KINEMATIC_OBJECT; break;
    case BodyKind::Dynamic: break;
    }
    o->setCollisionFlags(flags);
    if (b.kind == BodyKind::Dynamic || b.kind == BodyKind::Kinematic) {
        impl.world->addRigidBody(o, 1, -1);
        if (b.kind == BodyKind::Kinematic) o->setActivationState(DISABLE_DEACTIVATION);
        else o->activate(true);
        impl.simulatedCount += b.kind == BodyKind::Dynamic ? 1 : 0;
    } else {
        // Not simulated: kept asleep so the world never recomputes their bounds; we do when they move.
        impl.world->addCollisionObject(o, 1, -1);
        o->setActivationState(ISLAND_SLEEPING);
    }
    Track(impl, b);
}

void RemoveFromBullet(PhysicsWorldImpl& impl, PhysicsBody& b) {
    impl.grid.Remove(b);
    if (b.kind == BodyKind::Dynamic || b.kind == BodyKind::Kinematic) {
        impl.world->removeRigidBody(b.object.get());
        impl.simulatedCount -= b.kind == BodyKind::Dynamic ? 1 : 0;
    } else {
        impl.world->removeCollisionObject(b.object.get());
    }
}

void ForgetOverlaps(PhysicsWorldImpl& impl, const PhysicsBody* b) {
    std::erase_if(impl.previous, [b](const TriggerOverlap& o) { return o.trigger == b || o.other == b; });
    if (impl.dispatching && b->collider) {
        for (TriggerEvent& e : impl.events)
            if (e.trigger == b->collider || e.other == b->collider) e.trigger = e.other = nullptr;
    }
}

void ReadTransform(const Transform* t, Vec3& p, Quat& q, Vec3& s) {
    p = t->position();
    q = t->rotation();
    s = t->lossyScale();
}

void SetMassProps(PhysicsBody& b, const Rigidbody& rb) {
    btVector3 inertia(0, 0, 0);
    const float mass = rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.0f;
    if (b.collider) b.object->getCollisionShape()->calculateLocalInertia(mass, inertia);
    else inertia = btVector3(1, 1, 1) * (0.4f * mass * 0.01f);
    b.object->setMassProps(mass, inertia);
    b.object->updateInertiaTensor();
}

// Drag per second as Bullet damping: v *= (1 - d)^dt matches v *= exp(-drag * dt).
void ApplyBodySettings(PhysicsBody& b, const Rigidbody& rb, const Vec3& gravity) {
    const float drag = std::isfinite(rb.drag) ? std::max(0.0f, rb.drag) : 0.0f;
    const float angular = std::isfinite(rb.angularDrag) ? std::max(0.0f, rb.angularDrag) : 0.0f;
    b.object->setDamping(1.0f - std::exp(-drag), 1.0f - std::exp(-angular));
    b.object->setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
    b.object->setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    if (b.kind != BodyKind::Dynamic) return;
    const float mass = rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.0f;
    if (b.object->getInvMass() <= 0 || std::fabs(1.0f / b.object->getInvMass() - mass) > 1e-6f * mass)
        SetMassProps(b, rb);
}

}  // namespace

void PhysicsWorld::Add(Collider* c) {
    if (c->body_) return;
    PhysicsWorldImpl& impl = *impl_;
    GameObject* go = c->gameObject();
    ShapeDesc desc;
    std::string why;
    if (!ComputeShape(*c, desc, why)) {
        Log::Error("physics: {}: {}; the collider stays out of the world", Describe(*c), why);
        return;
    }
    Vec3 p, s;
    Quat q;
    ReadTransform(c->transform(), p, q, s);
    if (!math::IsFinite(p) || !math::IsFinite(q) || !math::IsFinite(c->center)) {
        Log::Error("physics: {}: position ({}, {}, {}) or centre is not finite; the collider stays out of the world",
                   Describe(*c), p.x, p.y, p.z);
        return;
    }
    auto body = std::make_unique<PhysicsBody>();
    PhysicsBody& b = *body;
    b.collider = c;
    b.controller = dynamic_cast<CharacterController*>(c);
    if (b.controller) b.controller->hits_.reserve(16);  // bumps are recorded per move without allocating
    b.kind = b.controller ? BodyKind::Character : BodyKind::Static;
    b.trigger = b.controller ? false : c->isTrigger;
    b.owner = OwnerOf(go);
    b.serial = impl.nextSerial++;
    b.layer = go->layer();
    b.shapeDesc = desc;
    b.shape = MakeShape(desc);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b.shape.get(), btVector3(0, 0, 0));
    b.object = std::make_unique<btRigidBody>(info);
    b.object->setUserPointer(&b);
    b.object->setWorldTransform(ShapeTransform(b, p, q, s, c->center));
    b.object->setInterpolationWorldTransform(b.object->getWorldTransform());
    b.syncedPosition = p;
    b.syncedRotation = q;
    b.syncedScale = s;
    b.syncedCenter = c->center;
    b.uprightAxis = UprightAxis(b);
    b.uprightBox = UprightBox(b);
    UpdateBounds(b);
    AddToBullet(impl, b);
    c->body_ = &b;
    impl.bodies.push_back(std::move(body));

    // A Rigidbody on this object that has no shape yet takes this one.
    if (!b.controller && !b.trigger) {
        if (Rigidbody* rb = go->GetComponent<Rigidbody>(); rb && rb->body_ && !rb->body_->collider) {
            Remove(rb);
            Add(rb);
        }
    }
}

void PhysicsWorld::Remove(Collider* c) {
    PhysicsBody* b = c->body_;
    if (!b) return;
    Rigidbody* rb = b->rigidbody;
    if (rb) Remove(rb);  // back to a static body first, then drop it; the Rigidbody rebinds below
    PhysicsWorldImpl& impl = *impl_;
    ForgetOverlaps(impl, b);
    RemoveFromBullet(impl, *b);
    c->body_ = nullptr;
    auto it = std::find_if(impl.bodies.begin(), impl.bodies.end(), [b](const auto& u) { return u.get() == b; });
    if (it != impl.bodies.end()) impl.bodies.erase(it);
    if (rb && rb->isActiveAndEnabled()) Add(rb);
}

void PhysicsWorld::Add(Rigidbody* rb) {
    if (rb->body_) return;
    PhysicsWorldImpl& impl = *impl_;
    if (!(rb->mass > 0) || !std::isfinite(rb->mass)) {
        Log::Error("physics: {}: mass {} must be positive and finite; the body stays out of the world", Describe(*rb),
                   rb->mass);
        return;
    }
    GameObject* go = rb->gameObject();
    PhysicsBody* shaped = nullptr;
    for (const auto& comp : go->components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->body_ || c->body_->kind != BodyKind::Static || c->body_->trigger) continue;
        shaped = c->body_;
        break;
    }
    PhysicsBody* b = shaped;
    if (b) {
        RemoveFromBullet(impl, *b);
    } else {
        Vec3 p, s;
        Quat q;
        ReadTransform(rb->transform(), p, q, s);
        if (!math::IsFinite(p) || !math::IsFinite(q)) {
            Log::Error("physics: {}: position is not finite; the body stays out of the world", Describe(*rb));
            return;
        }
        auto body = std::make_unique<PhysicsBody>();
        b = body.get();
        b->owner = go;
        b->serial = impl.nextSerial++;
        b->layer = go->layer();
        b->shapeDesc.kind = ColliderShape::Kind::Sphere;
        b->shapeDesc.radius = 0.1f;
        b->shape = MakeShape(b->shapeDesc);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b->shape.get(), btVector3(1, 1, 1));
        b->object = std::make_unique<btRigidBody>(info);
        b->object->setUserPointer(b);
        b->object->setWorldTransform(btTransform(ToBt(q), ToBt(p)));
        b->syncedPosition = p;
        b->syncedRotation = q;
        b->syncedScale = s;
        impl.bodies.push_back(std::move(body));
    }
    b->rigidbody = rb;
    rb->body_ = b;
    b->kind = rb->isKinematic ? BodyKind::Kinematic : BodyKind::Dynamic;
    if (b->kind == BodyKind::Dynamic) SetMassProps(*b, *rb);
    else b->object->setMassProps(0.0f, btVector3(0, 0, 0));
    AddToBullet(impl, *b);
    ApplyBodySettings(*b, *rb, impl.gravity);
    b->object->setLinearVelocity(rb->isKinematic ? btVector3(0, 0, 0) : ToBt(rb->velocity_));
    b->object->setAngularVelocity(rb->isKinematic ? btVector3(0, 0, 0) : ToBt(rb->angularVelocity_));
    b->object->setInterpolationWorldTransform(b->object->getWorldTransform());
}

void PhysicsWorld::Remove(Rigidbody* rb) {
    PhysicsBody* b = rb->body_;
    if (!b) return;
    PhysicsWorldImpl& impl = *impl_;
    rb->velocity_ = FromBt(b->object->getLinearVelocity());
    rb->angularVelocity_ = FromBt(b->object->getAngularVelocity());
    RemoveFromBullet(impl, *b);
    rb->body_ = nullptr;
    b->rigidbody = nullptr;
    if (b->collider) {
        // The collider stays, as a static one.
        b->kind = BodyKind::Static;
        b->object->setMassProps(0.0f, btVector3(0, 0, 0));
        b->object->setLinearVelocity(btVector3(0, 0, 0));
        b->object->setAngularVelocity(btVector3(0, 0, 0));
        AddToBullet(impl, *b);
        UpdateBounds(*b);
        return;
    }
    ForgetOverlaps(impl, b);
    auto it = std::find_if(impl.bodies.begin(), impl.bodies.end(), [b](const auto& u) { return u.get() == b; });
    if (it != impl.bodies.end()) impl.bodies.erase(it);
}

// ---- the step ----------------------------------------------------------------------------------

namespace {

bool BoundsOverlap(const PhysicsBody& a, const PhysicsBody& b) {
    return a.aabbMin.x() <= b.aabbMax.x() && b.aabbMin.x() <= a.aabbMax.x() && a.aabbMin.y() <= b.aabbMax.y() &&
           b.aabbMin.y() <= a.aabbMax.y() && a.aabbMin.z() <= b.aabbMax.z() && b.aabbMin.z() <= a.aabbMax.z();
}

}  // namespace

void PhysicsWorld::PhysicsStep(float dt) { Step(dt); }

void PhysicsWorld::SyncTransforms() {
    PhysicsWorldImpl& impl = *impl_;
    rebind_.clear();
    for (size_t i = 0; i < impl.bodies.size(); ++i) {
        PhysicsBody& b = *impl.bodies[i];
        if (CharacterController* cc = b.controller) {
            // Capsules are upright and unscaled: only their position and size matter.
            b.layer = cc->gameObject()->layer();
            const Vec3 p = cc->transform()->position();
            ShapeDesc desc = b.shapeDesc;
            desc.radius = cc->radius;
            desc.halfSegment = std::max(0.0f, 0.5f * cc->height - cc->radius);
            const bool sized = desc == b.shapeDesc || !(cc->radius > 0 && cc->height > 0) ||
                               !std::isfinite(cc->radius) || !std::isfinite(cc->height);
            if (sized && p == b.syncedPosition && cc->center == b.syncedCenter) continue;
        }
        const Transform* t = b.collider ? b.collider->transform() : b.rigidbody->transform();
        Vec3 p, s;
        Quat q;
        ReadTransform(t, p, q, s);
        const Vec3 center = b.collider ? b.collider->center : Vec3{0.0f};
        if (!math::IsFinite(p) || !math::IsFinite(q) || !math::IsFinite(s) || !math::IsFinite(center)) {
            if (!b.badTransformLogged) {
                b.badTransformLogged = true;
                Log::Error("physics: {}: position, rotation or centre is not finite; it stays where it was",
                           b.collider ? Describe(*b.collider) : Describe(*b.rigidbody));
            }
            continue;
        }
        b.badTransformLogged = false;
        bool changed = false;
        if (Collider* c = b.collider) {
            b.layer = c->gameObject()->layer();
            const bool trigger = b.controller ? false : c->isTrigger;
            if (trigger != b.trigger) {
                RemoveFromBullet(impl, b);
                b.trigger = trigger;
                AddToBullet(impl, b);
                if (b.rigidbody && trigger) rebind_.push_back(b.rigidbody);
                changed = true;
            }
            ShapeDesc desc;
            std::string why;
            if (ComputeShape(*c, desc, why)) {
                b.badShapeLogged = false;
                if (!(desc == b.shapeDesc)) {
                    std::unique_ptr<btCollisionShape> shape = MakeShape(desc);
                    b.object->setCollisionShape(shape.get());
                    b.shape = std::move(shape);
                    b.shapeDesc = desc;
                    if (b.rigidbody && b.kind == BodyKind::Dynamic) SetMassProps(b, *b.rigidbody);
                    changed = true;
                }
            } else if (!b.badShapeLogged) {
                b.badShapeLogged = true;
                Log::Error("physics: {}: {}; keeping its last valid shape", Describe(*c), why);
            }
        }
        if (Rigidbody* rb = b.rigidbody) {
            if ((b.kind == BodyKind::Kinematic) != rb->isKinematic) rebind_.push_back(rb);
            else ApplyBodySettings(b, *rb, impl.gravity);
        }
        if (!changed && p == b.syncedPosition && q == b.syncedRotation && s == b.syncedScale && center == b.syncedCenter)
            continue;
        b.object->setWorldTransform(ShapeTransform(b, p, q, s, center));
        b.object->setInterpolationWorldTransform(b.object->getWorldTransform());
        if (b.kind == BodyKind::Dynamic) b.object->activate(true);
        b.syncedPosition = p;
        b.syncedRotation = q;
        b.syncedScale = s;
        b.syncedCenter = center;
        b.uprightAxis = UprightAxis(b);
        b.uprightBox = UprightBox(b);
        Track(impl, b);
    }
    for (Rigidbody* rb : rebind_) {
        Remove(rb);
        if (rb->isActiveAndEnabled()) Add(rb);
    }
    rebind_.clear();
}

void PhysicsWorld::Step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    PhysicsWorldImpl& impl = *impl_;
    if (Physics::gravity != impl.gravity && math::IsFinite(Physics::gravity)) {
        impl.gravity = Physics::gravity;
        impl.world->setGravity(ToBt(impl.gravity));
        for (auto& b : impl.bodies)
            if (b->rigidbody && b->kind == BodyKind::Dynamic && b->rigidbody->useGravity) {
                b->object->setGravity(ToBt(impl.gravity));
                b->object->activate(true);
            }
    }
    SyncTransforms();
    if (impl.simulatedCount > 0) {
        impl.world->stepSimulation(dt, 0, dt);
    } else {
        // Nothing simulated: no contact pairs are needed, only a tidy tree for the queries.
        btDbvt& moving = impl.broadphase.m_sets[0];
        moving.optimizeIncremental(1 + (moving.m_leaves * impl.broadphase.m_dupdates) / 100);
    }

    // Simulated bodies write their objects' transforms.
    for (size_t i = 0; i < impl.bodies.size(); ++i) {
        PhysicsBody& b = *impl.bodies[i];
        if (b.kind != BodyKind::Dynamic || !b.object->isActive()) continue;
        const btTransform& x = b.object->getWorldTransform();
        const Quat q = FromBt(x.getRotation());
        const Vec3 center = b.collider ? b.collider->center : Vec3{0.0f};
        Transform* t = b.rigidbody->transform();
        const Vec3 p = FromBt(x.getOrigin()) - q * (center * b.syncedScale);
        if (!math::IsFinite(p) || !math::IsFinite(q)) continue;
        t->SetPositionAndRotation(p, q);
        b.syncedPosition = t->position();
        b.syncedRotation = t->rotation();
        b.uprightAxis = UprightAxis(b);
        b.uprightBox = UprightBox(b);
        Track(impl, b);
    }
    UpdateTriggers();
}

void PhysicsWorld::UpdateTriggers() {
    PhysicsWorldImpl& impl = *impl_;
    impl.current.clear();
    // Each trigger asks the tree for what its bounds touch, then tests the shapes exactly.
    for (size_t t = 0; t < impl.bodies.size(); ++t) {
        PhysicsBody* trigger = impl.bodies[t].get();
        if (!trigger->trigger || !trigger->collider) continue;
        impl.queryScratch.clear();
        impl.QueryBounds(trigger->aabbMin, trigger->aabbMax, impl.queryScratch);
        for (PhysicsBody* other : impl.queryScratch) {
            if (other->trigger || !impl.MayTouch(*trigger, *other) || !BoundsOverlap(*trigger, *other)) continue;
            ContactResult r;
            if (impl.Distance(*trigger, *other, r) && r.distance < 0.0f)
                impl.current.push_back({trigger->serial, other->serial, trigger, other});
        }
    }
    std::sort(impl.current.begin(), impl.current.end());

    impl.events.clear();
    size_t i = 0, j = 0;
    const auto& prev = impl.previous;
    const auto& cur = impl.current;
    while (i < prev.size() || j < cur.size()) {
        if (j == cur.size() || (i < prev.size() && prev[i] < cur[j])) {
            impl.events.push_back({prev[i].trigger->collider, prev[i].other->collider, false});
            ++i;
        } else if (i == prev.size() || cur[j] < prev[i]) {
            impl.events.push_back({cur[j].trigger->collider, cur[j].other->collider, true});
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    impl.previous.swap(impl.current);
    if (impl.events.empty()) return;

    impl.dispatching = true;
    for (size_t k = 0; k < impl.events.size(); ++k) {
        if (!impl.events[k].trigger || !impl.events[k].other) continue;
        Collider* trigger = impl.events[k].trigger;
        Collider* other = impl.events[k].other;
        const bool enter = impl.events[k].enter;
        const char* name = enter ? "OnTriggerEnter" : "OnTriggerExit";
        SendToObject(trigger, name, [&](Component& c) { enter ? c.OnTriggerEnter(*other) : c.OnTriggerExit(*other); });
        if (!impl.events[k].trigger || !impl.events[k].other) continue;  // a callback took one out of the world
        SendToObject(other, name, [&](Component& c) { enter ? c.OnTriggerEnter(*trigger) : c.OnTriggerExit(*trigger); });
    }
    impl.dispatching = false;
    impl.events.clear();
}

// ---- queries -----------------------------------------------------------------------------------

namespace {

bool QueryAccepts(const PhysicsBody* b, uint32_t mask, bool triggers) {
    return b && b->collider && b->layer >= 0 && b->layer < 32 && ((mask >> b->layer) & 1u) && (triggers || !b->trigger);
}

struct RayFilter final : btCollisionWorld::ClosestRayResultCallback {
    RayFilter(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestRayResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return QueryAccepts(BodyOf(p), mask, triggers); }
    uint32_t mask;
    bool triggers;
};

struct SweepFilter final : btCollisionWorld::ClosestConvexResultCallback {
    SweepFilter(const btVector3& from, const btVector3& to, uint32_t m, bool t)
        : ClosestConvexResultCallback(from, to), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override { return QueryAccepts(BodyOf(p), mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        if (r.m_hitFraction <= 0) return m_closestHitFraction;  // already touching at the origin
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
    }
    uint32_t mask;
    bool triggers;
};

bool CastInput(const Vec3& origin, const Vec3& dir, float& maxDistance, Vec3& unit) {
    if (!math::IsFinite(origin) || !math::IsFinite(dir) || std::isnan(maxDistance) || maxDistance <= 0) return false;
    const float len = glm::length(dir);
    if (!(len > 1e-12f)) return false;
    unit = dir / len;
    if (!std::isfinite(maxDistance)) maxDistance = 1e5f;
    return true;
}

void FillHit(RaycastHit& hit, const PhysicsBody* b, const btVector3& point, const btVector3& normal, float distance) {
    hit.collider = b->collider;
    hit.point = FromBt(point);
    hit.normal = math::SafeNormalize(FromBt(normal));
    hit.distance = distance;
    hit.transform = b->collider->transform();
}

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance,
                           uint32_t layerMask, bool hitTriggers) {
    Vec3 unit;
    if (!CastInput(origin, dir, maxDistance, unit)) return false;
    const btVector3 from = ToBt(origin), to = ToBt(origin + unit * maxDistance);
    RayFilter cb(from, to, layerMask, hitTriggers);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    FillHit(hit, BodyOf(cb.m_collisionObject), cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * maxDistance);
    return true;
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance,
                              uint32_t layerMask, bool hitTriggers) {
    Vec3 unit;
    if (!CastInput(origin, dir, maxDistance, unit) || !(radius > 0) || !std::isfinite(radius)) return false;
    btSphereShape sphere(radius);
    const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    const btTransform to(btQuaternion::getIdentity(), ToBt(origin + unit * maxDistance));
    SweepFilter cb(from.getOrigin(), to.getOrigin(), layerMask, hitTriggers);
    impl_->world->convexSweepTest(&sphere, from, to, cb, 0.0f);
    if (!cb.hasHit()) return false;
    FillHit(hit, BodyOf(cb.m_hitCollisionObject), cb.m_hitPointWorld, cb.m_hitNormalWorld,
            cb.m_closestHitFraction * maxDistance);
    return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                                bool hitTriggers) {
    out.clear();
    if (!math::IsFinite(center) || !(radius > 0) || !std::isfinite(radius)) return 0;
    PhysicsWorldImpl& impl = *impl_;
    std::vector<PhysicsBody*>& found = impl.queryScratch;
    found.clear();
    const btVector3 c = ToBt(center), r(radius, radius, radius);
    impl.QueryBounds(c - r, c + r, found);
    btSphereShape sphere(radius);
    const btTransform at(btQuaternion::getIdentity(), c);
    size_t kept = 0;
    for (PhysicsBody* b : found) {
        if (!QueryAccepts(b, layerMask, hitTriggers)) continue;
        float distance;
        if (b->Upright()) {
            Vec3 n, p;
            distance = capsule::Distance(center, 0.0f, radius, b->Position(), b->shapeDesc.halfSegment,
                                         b->shapeDesc.radius, n, p);
        } else {
            ContactResult res;
            if (!ConvexDistance(&sphere, at, static_cast<const btConvexShape*>(b->object->getCollisionShape()),
                                b->object->getWorldTransform(), res))
                continue;
            distance = res.distance;
        }
        if (distance <= 0.0f) found[kept++] = b;
    }
    found.resize(kept);
    std::sort(found.begin(), found.end(), [](const PhysicsBody* a, const PhysicsBody* b) { return a->serial < b->serial; });
    for (PhysicsBody* b : found) out.push_back(b->collider);
    return static_cast<int>(out.size());
}

}  // namespace engine
