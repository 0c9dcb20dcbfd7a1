// The Bullet side of one body: its shape from the collider's sizes, where the shape sits, and its bounds.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

namespace phys {

// The cast is unchecked, so the user pointer of each object passed in must be its PhysicsBody or
// null.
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
        // Keeps what follows the last dot, so "a.b.Crate" reads "Crate"; a name without a dot
        // stays whole.
        const size_t dot = n.rfind('.');
        // kind points into this buffer, so the text has to outlive the assignment; one buffer per
        // thread keeps concurrent calls apart.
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
    // A character's size ignores the object's scale, so lossyScale is not even asked for.
    const bool character = dynamic_cast<const CharacterController*>(&c) != nullptr;
    return ComputeShape(c, character, character ? Vec3{1.0f} : c.transform()->lossyScale(), out, why);
}

// Sizes are checked after scaling, since a zero scale spoils a good size. On false, why holds the
// reason and out must not be used: it may be untouched or hold only the kind.
bool ComputeShape(const Collider& c, bool character, const Vec3& lossyScale, ShapeDesc& out, std::string& why) {
    const ColliderShape s = c.LocalShape();
    // A mirrored axis counts by its magnitude: scale -2 gives the same size as 2.
    Vec3 scale = character ? Vec3{1.0f} : glm::abs(lossyScale);
    if (!math::IsFinite(scale)) {
        why = "scale is not finite";
        return false;
    }
    out = ShapeDesc{};
    out.kind = s.kind;
    switch (s.kind) {
    case ColliderShape::Kind::Box: {
        const Vec3 size = s.size * scale;
        // The finite test is needed beside the comparisons, because NaN <= 0 is false and would
        // pass them.
        if (!math::IsFinite(size) || size.x <= 0 || size.y <= 0 || size.z <= 0) {
            why = fmt::format("size ({}, {}, {}) must be positive and finite", size.x, size.y, size.z);
            return false;
        }
        out.halfExtents = size * 0.5f;
        return true;
    }
    case ColliderShape::Kind::Sphere: {
        // A sphere cannot stretch, so the largest axis wins: radius 0.5 under scale (1, 3, 2)
        // becomes 1.5.
        const float r = s.radius * std::max(scale.x, std::max(scale.y, scale.z));
        if (!Finite(r) || r <= 0) {
            why = fmt::format("radius {} must be positive and finite", r);
            return false;
        }
        out.radius = r;
        return true;
    }
    case ColliderShape::Kind::Capsule: {
        // A direction outside 0..2 falls back to Y, which also keeps scale[axis] in range.
        const int axis = s.direction < 0 || s.direction > 2 ? 1 : s.direction;
        // The radius grows with the larger of the two scales across the axis, the height with the
        // scale along it.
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
        // Height includes both caps: height 2 and radius 0.5 leave a half segment of 0.5. Height
        // 0.6 would give -0.2, so it is clamped to 0 and the capsule becomes a sphere of the full
        // radius.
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
        // A smallest half extent of 0.1 gives a margin of 0.025; from 0.16 upwards it stays at
        // 0.04.
        box->setMargin(std::min(0.04f, 0.25f * smallest));
        return box;
    }
    case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(d.radius);
    case ColliderShape::Kind::Capsule:
        // Bullet takes the distance between the cap centres, not the full height, hence twice the
        // half segment.
        if (d.axis == 0) return std::make_unique<btCapsuleShapeX>(d.radius, 2.0f * d.halfSegment);
        if (d.axis == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, 2.0f * d.halfSegment);
        return std::make_unique<btCapsuleShape>(d.radius, 2.0f * d.halfSegment);
    }
    return nullptr;
}

// Where the shape sits for an object at (p, q) with scale s.
btTransform ShapeTransform(const PhysicsBody& b, const Vec3& p, const Quat& q, const Vec3& s, const Vec3& center) {
    // Characters stay upright: the object's rotation and scale are dropped and the centre is a
    // plain world offset.
    if (b.kind == BodyKind::Character) return btTransform(btQuaternion::getIdentity(), ToBt(p + center));
    // The centre is scaled in local space, then turned: (1, 0, 0) with scale 2 and a quarter turn
    // about Y lands 2 units along -Z.
    return btTransform(ToBt(q), ToBt(p + q * (center * s)));
}

void UpdateBounds(PhysicsBody& b) {
    if (!b.collider) return;
    const btCollisionShape* shape = b.object->getCollisionShape();
    // A crowd's capsules come here after every move: Bullet's own bounds, called without the
    // virtual dispatch (a capsule along Y is always a btCapsuleShape).
    if (b.kind == BodyKind::Character && b.shapeDesc.axis == 1)
        static_cast<const btCapsuleShape*>(shape)->btCapsuleShape::getAabb(b.object->getWorldTransform(), b.aabbMin,
                                                                            b.aabbMax);
    else
        shape->getAabb(b.object->getWorldTransform(), b.aabbMin, b.aabbMax);
}

// Call this after the body's transform or shape changes. Bounds come first, as the filing below
// reads them; bounds and position are refreshed even for a body that has not entered the world.
void Track(PhysicsWorldImpl& impl, PhysicsBody& b) {
    UpdateBounds(b);
    b.position = FromBt(b.object->getWorldTransform().getOrigin());
    if (!b.entered) return;
    // The grids keep cells close to the exact bounds (re-filing is cheap), the tree keeps grown ones.
    if (b.crowdBound) {
        // A crowd-bound body is filed by its crowd instead of the grid, and only a guest goes on
        // to the broadphase tree as well.
        impl.CrowdOf(b).Moved(b);
        if (!b.guest) return;
    } else if (b.collider) {
        const btVector3 pad(0.05f, 0.05f, 0.05f);
        impl.grid.Update(b, b.aabbMin - pad, b.aabbMax + pad);
    }
    btBroadphaseProxy* proxy = b.object->getBroadphaseHandle();
    if (!proxy) return;
    if (b.kind == BodyKind::Dynamic) {
        // Bullet works out a dynamic body's box itself, so the fat bounds below serve only the
        // other kinds.
        impl.world->updateSingleAabb(b.object.get());
        return;
    }
    // While the exact bounds stay inside the grown box the tree is left alone: with 0.4 of room, a
    // move of 0.3 from where the box was made costs nothing, one of 0.5 makes a new box.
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
    // Column 1 is the box's own Y axis in world space, and its y is the cosine of the tilt: the
    // limit allows about a quarter of a degree. A box turned upside down gives -1 and does not
    // count.
    return b.object->getWorldTransform().getBasis().getColumn(1).y() > 0.99999f;
}

bool UprightAxis(const PhysicsBody& b) {
    if (b.shapeDesc.kind != ColliderShape::Kind::Capsule) return false;
    if (b.kind == BodyKind::Character) return true;
    const btMatrix3x3& m = b.object->getWorldTransform().getBasis();
    const btVector3 axis = m.getColumn(b.shapeDesc.axis);
    // A capsule is the same from both ends, so an axis pointing straight down counts too.
    return std::fabs(axis.y()) > 0.99999f;
}

}  // namespace phys

}  // namespace engine
