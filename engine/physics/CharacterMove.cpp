// Collide-and-slide for CharacterController: up (step and jump), sideways, then down (fall and ground),
// each leg swept against the solid bodies near the capsule, after pushing the capsule out of any overlap.

#include "engine/core/CallbackScope.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CapsuleMath.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using namespace phys;

// A length in metres: Slide drops motions shorter than this and lets a motion point this far into
// an earlier plane before treating the pair as a crease.
constexpr float kEpsilon = 1e-5f;

// State shared by the legs of one Move: clamped settings, the capsule's sizes and the flags
// gathered so far. Sweep and Depenetrate test only impl.moveCandidates, so GatherCandidates must
// run before either of them.
struct MoveContext {
    PhysicsWorldImpl& impl;
    CharacterController& cc;
    PhysicsBody& self;
    float radius, halfSegment, skin, cosSlope;
    int maxSlides;
    // False for a Move made from inside a hit callback: hits is then being walked by DispatchHits
    // and must not change.
    bool record;
    std::vector<ControllerColliderHit>& hits;
    CollisionFlags flags = CollisionFlags::None;

    // Half extents of the upright capsule's bounds: radius 0.5 with halfSegment 0.5 gives (0.5, 1,
    // 0.5).
    btVector3 Extent() const { return {radius, radius + halfSegment, radius}; }

    // The nearest solid along dir within length, from the capsule centred at pos.
    bool Sweep(const Vec3& pos, const Vec3& dir, float length, SweepHit& out) const {
        const Vec3 end = pos + dir * length;
        // The extra millimetre keeps rounding from culling a body that the sweep would just touch.
        const btVector3 ext = Extent() + btVector3(1e-3f, 1e-3f, 1e-3f);
        const btVector3 mn = ToBt(glm::min(pos, end)) - ext, mx = ToBt(glm::max(pos, end)) + ext;
        // Shrinks with each hit, so every later candidate is swept only as far as the nearest
        // contact found so far.
        float best = length;
        bool found = false;
        const btConvexShape* shape = static_cast<const btConvexShape*>(self.object->getCollisionShape());
        for (const MoveCandidate& c : impl.moveCandidates) {
            if (c.maxX < mn.x() || c.minX > mx.x() || c.maxY < mn.y() || c.minY > mx.y() || c.maxZ < mn.z() ||
                c.minZ > mx.z())
                continue;
            PhysicsBody* b = c.body;
            float t;
            Vec3 n;
            if (c.form == MoveCandidate::Form::Upright) {
                // Two upright capsules reduce to a point swept against one capsule with the sizes
                // added: radii 0.5 and 0.4 become 0.9.
                if (!capsule::SweepPoint(pos, dir, best, c.position, halfSegment + c.halfSegment, radius + c.radius, t,
                                         n))
                    continue;
            } else if (c.form == MoveCandidate::Form::UprightBox) {
                // Solved in the box's own frame with the capsule's segment still taken as
                // vertical, which holds only for boxes flagged upright. The normal comes back in
                // that frame and has to be turned to world space.
                if (!capsule::SweepBox(b->ToLocal(pos - c.position), b->ToLocal(dir), best,
                                       b->shapeDesc.halfExtents, halfSegment, radius, t, n))
                    continue;
                n = b->ToWorld(n);
            } else {
                // Other shapes go through Bullet's convex cast. It runs only to best, so the hit
                // fraction scales by best and not by length: 0.5 of a remaining 0.4 is a distance
                // of 0.2.
                btCollisionWorld::ClosestConvexResultCallback cb(ToBt(pos), ToBt(pos + dir * best));
                const btTransform from(btQuaternion::getIdentity(), ToBt(pos));
                const btTransform to(btQuaternion::getIdentity(), ToBt(pos + dir * best));
                btCollisionWorld::objectQuerySingle(shape, from, to, b->object.get(), b->object->getCollisionShape(),
                                                    b->object->getWorldTransform(), cb, 0.0f);
                if (!cb.hasHit()) continue;
                t = cb.m_closestHitFraction * best;
                n = math::SafeNormalize(FromBt(cb.m_hitNormalWorld));
                // Slide removes the motion along the normal, so the normal must face against the
                // sweep.
                if (glm::dot(n, dir) > 0) n = -n;
            }
            // On a tie the earlier candidate stays, which makes the result depend on the
            // candidates' order. The first hit is taken even when it lies exactly at length.
            if (found && t >= best) continue;
            best = t;
            found = true;
            out.distance = t;
            out.normal = n;
            out.body = b;
            // The point on the capsule's surface facing the contact. For floors and ceilings it
            // shifts from the centre to the end cap: centre height 1.0 over flat ground, minus
            // radius 0.5 and halfSegment 0.5, gives 0. Side contacts are reported at the centre's
            // height.
            out.point = pos + dir * t - n * radius;
            if (n.y < -0.5f) out.point.y += halfSegment;
            else if (n.y > 0.5f) out.point.y -= halfSegment;
        }
        return found;
    }

    void Record(const SweepHit& h, const Vec3& dir, float length) {
        if (!record) return;
        Collider* c = h.body->collider;
        // The first contact with a collider wins; later legs or slides that touch it again add
        // nothing.
        for (const ControllerColliderHit& e : hits)
            if (e.collider == c) return;
        ControllerColliderHit hit;
        hit.controller = &cc;
        hit.collider = c;
        hit.gameObject = c->gameObject();
        hit.transform = c->transform();
        hit.point = h.point;
        hit.normal = h.normal;
        hit.moveDirection = dir;
        hit.moveLength = length;
        hits.push_back(hit);
    }

    // The normal's y is the cosine of the slope angle. With a limit of 45 degrees the threshold is
    // about 0.707: a 30 degree slope (0.866) passes, a 60 degree one (0.5) does not. The small
    // tolerance admits ground exactly at the limit.
    bool Walkable(const Vec3& n) const { return n.y >= cosSlope - 1e-4f; }

    // Pushes the capsule out of everything it overlaps, one contact at a time.
    void Depenetrate(Vec3& pos) {
        // Caps the total push of one Move, so a deep overlap may take several moves to resolve.
        float budget = impl.settings.maxDepenetrationPerMove;
        const btConvexShape* shape = static_cast<const btConvexShape*>(self.object->getCollisionShape());
        for (int iter = 0; iter < impl.settings.maxDepenetrationIterations && budget > 0; ++iter) {
            bool any = false;
            for (const MoveCandidate& c : impl.moveCandidates) {
                // Taken afresh for each candidate, because an earlier push in this pass may have
                // moved pos.
                const btVector3 p = ToBt(pos), ext = Extent();
                const btVector3 mn = p - ext, mx = p + ext;
                if (c.maxX < mn.x() || c.minX > mx.x() || c.maxY < mn.y() || c.minY > mx.y() || c.maxZ < mn.z() ||
                c.minZ > mx.z())
                continue;
                const PhysicsBody* b = c.body;
                ContactResult r;
                if (c.form == MoveCandidate::Form::Upright) {
                    if (capsule::ApartAcross(pos, c.position, radius + c.radius)) continue;
                    r.distance = capsule::Distance(pos, halfSegment, radius, c.position, c.halfSegment, c.radius,
                                                   r.normal, r.pointOnB);
                } else if (c.form == MoveCandidate::Form::UprightBox) {
                    r.distance = capsule::DistanceBox(b->ToLocal(pos - c.position), halfSegment, radius,
                                                      b->shapeDesc.halfExtents, r.normal, r.pointOnB);
                    r.normal = b->ToWorld(r.normal);
                } else if (!ConvexDistance(shape, btTransform(btQuaternion::getIdentity(), p),
                                           static_cast<const btConvexShape*>(b->object->getCollisionShape()),
                                           b->object->getWorldTransform(), r)) {
                    continue;
                }
                // Touching is not overlap. A push goes 1e-4 past the surface so the next pass does
                // not find the same contact again: a distance of -0.05 moves the capsule 0.0501 if
                // the budget allows.
                if (r.distance >= -1e-4f) continue;
                const float push = std::min(budget, -r.distance + 1e-4f);
                pos += r.normal * push;
                budget -= push;
                any = true;
                if (budget <= 0) break;
            }
            if (!any) break;
        }
    }

    // Collide-and-slide along motion; side legs treat slopes too steep to walk as walls.
    void Slide(Vec3& pos, const Vec3& motion, bool side) {
        Vec3 remaining = motion;
        Vec3 planes[4];
        int planeCount = 0;
        for (int iter = 0; iter < maxSlides; ++iter) {
            const float len = glm::length(remaining);
            if (len < kEpsilon) return;
            const Vec3 dir = remaining / len;
            SweepHit h;
            // Looks one skin beyond the motion, so a wall just past its end still keeps its
            // clearance.
            if (!Sweep(pos, dir, len + skin, h)) {
                pos += remaining;
                return;
            }
            // Stops one skin short: a hit at 0.5 with skin 0.08 allows 0.42 of a 1.0 motion and
            // leaves 0.58 to slide. Inside the skin already, the travel is 0 and the capsule is
            // not moved back.
            const float travel = math::Clamp(h.distance - skin, 0.0f, len);
            pos += dir * travel;
            Record(h, dir, len);
            Vec3 n = h.normal;
            if (!Walkable(n)) {
                flags |= CollisionFlags::Sides;
                if (side) {
                    // Flattened to a vertical wall, a steep slope cannot turn sideways motion into
                    // climbing: (-0.8, 0.6, 0) becomes (-1, 0, 0). A purely vertical normal leaves
                    // no direction to slide along, so the leg ends.
                    n.y = 0;
                    n = math::SafeNormalize(n);
                    if (n == Vec3{0.0f}) return;
                }
            }
            remaining = dir * (len - travel);
            // Takes out the part heading into the surface. Walkable normals keep their y, so here
            // the motion turns uphill along the slope.
            remaining -= n * glm::dot(remaining, n);
            if (planeCount < 4) planes[planeCount++] = n;
            // In a crease, run along it.
            for (int k = 0; k + 1 < planeCount; ++k) {
                // Sliding off the newest plane can point back into an earlier one. The cross
                // product of the two normals is the one direction that lies in both planes.
                if (glm::dot(remaining, planes[k]) < -kEpsilon) {
                    Vec3 crease = math::SafeNormalize(glm::cross(planes[k], n));
                    remaining = crease * glm::dot(crease, remaining);
                    break;
                }
            }
            // Ends the slide once it no longer advances along the requested motion, which prevents
            // bouncing back and forth in a corner.
            if (glm::dot(remaining, motion) <= 0) return;
        }
    }
};

// Size changes since the last step apply from this move on.
void RefreshShape(CharacterController& cc, PhysicsBody& self) {
    ShapeDesc desc;
    desc.kind = ColliderShape::Kind::Capsule;
    desc.radius = cc.radius;
    // Half the straight part between the caps: height 2 and radius 0.5 give 0.5. A height below
    // twice the radius gives 0, a sphere.
    desc.halfSegment = std::max(0.0f, 0.5f * cc.height - cc.radius);
    desc.axis = 1;
    std::string why;
    // Unchanged valid sizes skip ComputeShape, the usual case on every move.
    const bool same = desc == self.shapeDesc && cc.radius > 0 && cc.height > 0;
    if (same || ComputeShape(cc, desc, why)) {
        self.badShapeLogged = false;
        if (!(desc == self.shapeDesc)) {
            std::unique_ptr<btCollisionShape> shape = MakeShape(desc);
            // The body must point at the new shape before the assignment below frees the old one.
            self.object->setCollisionShape(shape.get());
            self.shape = std::move(shape);
            self.shapeDesc = desc;
        }
    } else if (!self.badShapeLogged) {
        // Logs once per spell of bad sizes instead of on every move; a valid size re-arms it.
        self.badShapeLogged = true;
        Log::Error("physics: {}: {}; keeping its last valid shape", Describe(cc), why);
    }
}

// Everything solid the move could reach, into impl.moveCandidates in the order the grids give them.
void GatherCandidates(MoveContext& m, const Vec3& pos, const Vec3& motion, float stepOffset) {
    // The full horizontal length is used on both X and Z, since sliding can turn the motion any
    // way. Motion (0.3, 0, 0.4) with skin 0.08 reaches 0.5 + 0.16 + 0.01 = 0.67 beyond the
    // capsule.
    const float across = std::sqrt(motion.x * motion.x + motion.z * motion.z) + 2.0f * m.skin + 0.01f;
    const float upDown = std::fabs(motion.y) + stepOffset + 3.0f * m.skin + 0.01f;
    const btVector3 ext = m.Extent() + btVector3(across, upDown, across);
    PhysicsWorldImpl& impl = m.impl;
    const PhysicsBody& self = m.self;
    const btVector3 mn = ToBt(pos) - ext, mx = ToBt(pos) + ext;
    // These lists belong to the world and are refilled by each Move. A nested Move may overwrite
    // them because hits are dispatched only after the outer move has finished with them.
    impl.candidates.clear();
    impl.grid.Query(mn, mx, impl.candidates, BodyGrid::Want::Solids);
    impl.moveCandidates.clear();
    for (PhysicsBody* b : impl.candidates)
        if (impl.MayTouch(self, *b)) impl.moveCandidates.push_back(CrowdGrid::Candidate(*b));
    impl.crowd.QueryMove(mn, mx, impl, self, impl.moveCandidates);
}

// The three legs from the recovered position: up (jump and step), sideways, down (fall and ground). A step
// that lands on ground too steep to stand on is undone and the legs run again without it. Returns whether
// the move ended on walkable ground; pos is where it ended.
bool RunLegs(MoveContext& m, const Vec3& recovered, const Vec3& motion, float stepOffset, Vec3& pos) {
    const CharacterController& cc = m.cc;
    const float skin = m.skin;
    // A tiny motion zeroes all three legs, yet the downward sweep below still runs over two skins,
    // so a standing controller stays grounded.
    const bool tiny = glm::length(motion) < std::max(cc.minMoveDistance, 0.0f);
    const Vec3 side = tiny ? Vec3{0.0f} : Vec3{motion.x, 0.0f, motion.z};
    const float rise = tiny ? 0.0f : std::max(motion.y, 0.0f);
    const float fall = tiny ? 0.0f : std::max(-motion.y, 0.0f);
    bool grounded = false;

    for (int attempt = 0; attempt < 2; ++attempt) {
        // Steps are climbed only from the ground, and not while jumping.
        const bool stepping = attempt == 0 && cc.isGrounded() && rise == 0.0f && stepOffset > 0.0f &&
                              glm::dot(side, side) > kEpsilon * kEpsilon;
        // The second attempt starts over from the recovered position with clean flags; hits
        // recorded by the first one stay.
        pos = recovered;
        m.flags = CollisionFlags::None;
        grounded = false;

        // Up: the jump and the step height.
        const float up = rise + (stepping ? stepOffset : 0.0f);
        float raised = 0.0f;
        if (up > 0.0f) {
            SweepHit h;
            raised = up;
            if (m.Sweep(pos, math::kUp, up + skin, h)) {
                raised = math::Clamp(h.distance - skin, 0.0f, up);
                m.Record(h, math::kUp, up);
                // A ceiling that only limits the step height is not reported as Above.
                if (rise > 0.0f) m.flags |= CollisionFlags::Above;
            }
            pos.y += raised;
        }
        // The height actually gained for the step, which the down leg has to give back.
        const float stepRaised = stepping ? std::max(0.0f, raised - rise) : 0.0f;

        // Sideways.
        m.Slide(pos, side, true);

        // Down: undo the step, fall, and find the ground.
        const float down = stepRaised + fall;
        if (rise > 0.0f && stepRaised == 0.0f) break;  // rising: no ground this move
        SweepHit h;
        // A capsule at rest hovers one skin above the ground; the second skin of reach still finds
        // ground slightly farther away.
        if (m.Sweep(pos, -math::kUp, down + 2.0f * skin, h)) {
            if (m.Walkable(h.normal)) {
                // The lower bound lets ground closer than the skin lift the capsule: distance 0.03
                // with skin 0.08 raises it by 0.05. The upper bound keeps it from dropping farther
                // than asked, so it can be grounded over a small gap.
                pos.y -= math::Clamp(h.distance - skin, -skin, down);
                grounded = true;
                m.Record(h, -math::kUp, down);
            } else if (stepping) {
                // Stepping is off in the second attempt, so this happens at most once.
                continue;  // the step landed on a slope too steep to stand on: move again without stepping
            } else {
                const float travel = math::Clamp(h.distance - skin, 0.0f, down);
                pos.y -= travel;
                m.Record(h, -math::kUp, down);
                m.flags |= CollisionFlags::Sides;
                // The unused fall runs down the slope: (0, -1, 0) against normal (0.8, 0.6, 0)
                // becomes (0.48, -0.64, 0). Slide gets side = false so that the normal keeps its y
                // and the capsule can descend.
                Vec3 rest{0.0f, -(down - travel), 0.0f};
                rest -= h.normal * glm::dot(rest, h.normal);
                m.Slide(pos, rest, false);
            }
        } else {
            pos.y -= down;
        }
        break;
    }
    return grounded;
}

}  // namespace

// The capsule ends at pos (its centre): the object, the Bullet body and the broadphase follow; the
// controller's velocity, ground and flags are those of this move.
void PhysicsWorld::CommitMove(CharacterController& cc, PhysicsBody& self, const Vec3& start, const Vec3& pos,
                              bool grounded, CollisionFlags flags) {
    Transform* t = cc.transform();
    t->SetPosition(pos - cc.center);
    self.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(pos)));
    self.object->setInterpolationWorldTransform(self.object->getWorldTransform());
    // Read back from the transform, not computed from pos: Move compares for exact equality, and a
    // rounding difference would pass for a teleport.
    self.syncedPosition = t->position();
    self.syncedCenter = cc.center;
    Track(*impl_, self);

    // Outside a frame (tools, tests) no time has passed: measure over the fixed step.
    const float dt = Time::deltaTime() > 0 ? Time::deltaTime() : Time::fixedDeltaTime();
    // Measured from before the overlap recovery, so being pushed out counts as velocity.
    cc.velocity_ = dt > 0 ? (pos - start) / dt : Vec3{0.0f};
    cc.grounded_ = grounded;
    cc.flags_ = flags;
}

// OnControllerColliderHit once per collider bumped, to the capsule's object.
void PhysicsWorld::DispatchHits(CharacterController& cc) {
    CallbackScope scope;  // a callback that destroys the capsule's object frees it after the last hit
    // Hit callbacks may call Move again. Such a move neither records nor dispatches, so this
    // loop's list stays as it is and callbacks do not recurse.
    cc.dispatching_ = true;
    for (size_t i = 0; i < cc.hits_.size(); ++i) {
        const ControllerColliderHit hit = cc.hits_[i];
        if (!hit.collider->inWorld()) continue;  // deactivated by an earlier callback
        SendToObject(&cc, kControllerColliderHit, "OnControllerColliderHit", [&](Component& c) { c.OnControllerColliderHit(hit); });
        // A callback that disabled the controller ends the remaining hits.
        if (!cc.inWorld()) break;
    }
    cc.dispatching_ = false;
}

// A refused move returns before anything is changed, so ground, velocity and flags keep their
// values from the previous one.
CollisionFlags PhysicsWorld::Move(CharacterController& cc, const Vec3& motion) {
    PhysicsBody* self = cc.body_;
    if (!math::IsFinite(motion)) {
        Log::Error("physics: {}: motion ({}, {}, {}) is not finite; move refused", Describe(cc), motion.x, motion.y,
                   motion.z);
        return CollisionFlags::None;
    }
    if (!self) return CollisionFlags::None;
    const Vec3 objectStart = cc.transform()->position();
    if (!math::IsFinite(objectStart) || !math::IsFinite(cc.center)) {
        Log::Error("physics: {}: position ({}, {}, {}) or centre is not finite; move refused", Describe(cc),
                   objectStart.x, objectStart.y, objectStart.z);
        return CollisionFlags::None;
    }
    // Moved by its transform since the last move or step: a teleport, so the trigger sweep starts here.
    if (objectStart != self->syncedPosition || cc.center != self->syncedCenter) self->stepStart = objectStart + cc.center;
    // Must come before the MoveContext, which copies its sizes from shapeDesc; with invalid fields
    // these are the last valid ones.
    RefreshShape(cc, *self);
    // Candidates are filtered by layer, so a change made since the last step has to be picked up
    // first.
    self->layer = cc.gameObject()->layer();

    PhysicsWorldImpl& impl = *impl_;
    // Settings are cleaned here without touching the component's fields: non-finite values fall
    // back to a fixed number, the rest are clamped to their usable range.
    const float skin = std::isfinite(cc.skinWidth) ? std::max(cc.skinWidth, 1e-4f) : 0.08f;
    const float stepOffset = std::isfinite(cc.stepOffset) ? std::max(cc.stepOffset, 0.0f) : 0.0f;
    const float slope = std::isfinite(cc.slopeLimit) ? math::Clamp(cc.slopeLimit, 0.0f, 90.0f) : 45.0f;
    MoveContext m{impl, cc, *self, self->shapeDesc.radius, self->shapeDesc.halfSegment, skin,
                  std::cos(slope * math::kDeg2Rad), std::max(1, impl.settings.maxSlideIterations), !cc.dispatching_, cc.hits_};
    if (m.record) cc.hits_.clear();

    const Vec3 start = objectStart + cc.center;
    Vec3 pos = start;
    GatherCandidates(m, pos, motion, stepOffset);
    m.Depenetrate(pos);
    const Vec3 recovered = pos;
    const bool grounded = RunLegs(m, recovered, motion, stepOffset, pos);
    // Added last because RunLegs clears the flags at the start of each attempt.
    if (grounded) m.flags |= CollisionFlags::Below;

    // Commit comes before dispatch, so callbacks see the new position and ground state and can
    // move the controller again. The return value is this move's own flags even if a nested Move
    // has replaced those stored in the controller.
    CommitMove(cc, *self, start, pos, grounded, m.flags);
    if (m.record && !cc.hits_.empty()) DispatchHits(cc);
    return m.flags;
}

}  // namespace engine
