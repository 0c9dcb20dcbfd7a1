#pragma once

// Inside the physics library only: the Bullet side of bodies and the world. Never included by game code.

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class CharacterController;
class GameObject;
class PhysicsWorldImpl;
class PhysicsWorld;
class Rigidbody;

inline btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

enum class BodyKind : uint8_t {
    Static,     // collider without a Rigidbody; follows its transform when moved
    Character,  // a CharacterController capsule, moved by Move
    Kinematic,  // a Rigidbody with isKinematic; follows its transform
    Dynamic,    // a simulated Rigidbody
};

// World-space shape after scaling; what the Bullet shape was built from.
struct ShapeDesc {
    ColliderShape::Kind kind = ColliderShape::Kind::Box;
    Vec3 halfExtents{0.5f};  // box
    float radius = 0.0f;     // sphere, capsule
    float halfSegment = 0.0f;// capsule: half the distance between the cap centres
    int axis = 1;            // capsule axis in local space
    bool operator==(const ShapeDesc&) const = default;
};

struct PhysicsBody {
    // Hot in neighbour queries and sweeps: kept together at the front.
    btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};  // exact world bounds (no Bullet contact margin)
    Vec3 position{0.0f};                            // shape centre in the world, as of the last Track
    Vec3 stepStart{0.0f};  // shape centre when the step's motion began (after the last trigger pass or a teleport)
    uint32_t gridStamp = 0;
    const GameObject* owner = nullptr;       // bodies with the same owner never touch each other
    int layer = 0;
    bool trigger = false;
    ShapeDesc shapeDesc;
    bool uprightAxis = false;
    bool uprightBox = false;  // a box turned about Y only: closed-form tests against upright capsules
    Vec3 Position() const { return position; }
    Collider* collider = nullptr;            // null for a Rigidbody without a collider
    CharacterController* controller = nullptr;
    Rigidbody* rigidbody = nullptr;          // set while this body simulates a Rigidbody
    uint64_t serial = 0;                     // order of entering the world
    BodyKind kind = BodyKind::Static;
    bool badShapeLogged = false;
    bool badTransformLogged = false;

    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> object;

    // Transform as last pushed to (or read from) the world.
    Vec3 syncedPosition{0.0f};
    Quat syncedRotation{1, 0, 0, 0};
    Vec3 syncedScale{1.0f};
    Vec3 syncedCenter{0.0f};

    // Bounds given to the broadphase: grown for moving bodies, so the tree is rebuilt only now and then.
    btVector3 fatMin{0, 0, 0}, fatMax{0, 0, 0};
    bool fatValid = false;
    // Place in the BodyGrid.
    int gridX0 = 0, gridZ0 = 0, gridX1 = -1, gridZ1 = -1;
    bool inGrid = false, gridLarge = false;
    // Place in the CrowdGrid (capsules and the colliders they carry): where it was filed and its
    // slot, or a stray.
    float crowdX = 0.0f, crowdZ = 0.0f;
    int32_t crowdSlot = -1;
    bool crowdBound = false, inCrowd = false, crowdStray = false;
    // In the world (between AddToBullet and RemoveFromBullet). A crowd body is kept out of Bullet's
    // tree; a solid one is a guest there only while some body simulates and may bump into it.
    bool entered = false, guest = false;
    // Place in the world's parked bodies while its collider is disabled, or -1.
    int32_t parkedSlot = -1;


    // A sphere or a capsule whose axis is world Y: handled by closed-form tests.
    bool Upright() const {
        return shapeDesc.kind == ColliderShape::Kind::Sphere ||
               (shapeDesc.kind == ColliderShape::Kind::Capsule && uprightAxis);
    }
    Vec3 ToLocal(const Vec3& v) const {
        return FromBt(object->getWorldTransform().getBasis().transpose() * ToBt(v));
    }
    Vec3 ToWorld(const Vec3& v) const { return FromBt(object->getWorldTransform().getBasis() * ToBt(v)); }
};


// Signed distance between two convex bodies' shapes: negative when they overlap. normal points from b to a;
// pointOnB is the closest point on b.
struct ContactResult {
    float distance = 0.0f;
    Vec3 normal{0.0f, 1.0f, 0.0f};
    Vec3 pointOnB{0.0f};
};
bool ConvexDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                    ContactResult& out);

// Shared by the world and the capsule code.
namespace phys {
PhysicsBody* BodyOf(const btCollisionObject* o);
PhysicsBody* BodyOf(const btBroadphaseProxy* p);
// "BoxCollider on 'Crate'" for log lines.
std::string Describe(const Component& c);
// The world shape of a collider; false (with the reason) for sizes that are not positive and finite.
bool ComputeShape(const Collider& c, ShapeDesc& out, std::string& why);
// The same for a collider known to be a capsule controller or not, whose object's lossy scale the
// caller has just read (the step does, for every collider).
bool ComputeShape(const Collider& c, bool character, const Vec3& lossyScale, ShapeDesc& out, std::string& why);
std::unique_ptr<btCollisionShape> MakeShape(const ShapeDesc& d);
// The object whose colliders count as one body: the nearest one (self or parent) with a Rigidbody or
// a CharacterController, else the collider's own object.
const GameObject* OwnerOf(const GameObject* go);
// Where the shape sits for an object at (p, q) with scale s.
btTransform ShapeTransform(const PhysicsBody& b, const Vec3& p, const Quat& q, const Vec3& s, const Vec3& center);
// Whether the body's current rotation keeps a box turned about Y only, or a capsule's axis along Y.
bool UprightBox(const PhysicsBody& b);
bool UprightAxis(const PhysicsBody& b);
// Refreshes the exact bounds from the object's world transform.
void UpdateBounds(PhysicsBody& b);
// After a body moved: refreshes its exact bounds and, when they leave its grown bounds, the broadphase
// and the grid too.
void Track(PhysicsWorldImpl& impl, PhysicsBody& b);

// Calls fn on every enabled component of the receiver's object whose type has the callback `call`
// (the others would run the empty default), catching and reporting exceptions; stops once a callback
// takes the receiver out of the world.
template <typename Fn>
void SendToObject(Collider* receiver, ContactCall call, const char* callback, Fn&& fn) {
    GameObject* go = receiver->gameObject();
    if (!go) return;
    for (size_t i = 0; i < go->components().size(); ++i) {
        if (!go->MayHaveContactCall(i)) continue;
        Component* c = go->components()[i].get();
        if (!c->HasContactCall(call) || !c->isActiveAndEnabled()) continue;
        try {
            fn(*c);
        } catch (const std::exception& e) {
            Engine::Get().ReportException(c, callback, e);
        }
        if (!receiver->inWorld()) return;  // the callback took it out of the world: nothing more for it
    }
}
}  // namespace phys

}  // namespace engine
