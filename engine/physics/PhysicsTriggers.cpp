// Trigger overlaps after each step, and their enter and exit callbacks. A body that moved further in the
// step than its own thickness is also swept along its motion, so that a trigger it passed right through
// (outside at both ends) is entered and exited in that step.

#include "engine/core/CallbackScope.h"
#include "engine/core/Prefetch.h"
#include "engine/physics/CapsuleMath.h"
#include "engine/physics/CapsuleOverlap.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MoveCandidate.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace engine {

using namespace phys;

namespace {

// Half the thinnest extent of a shape. Moving less than this, the shapes at the two ends of the motion
// overlap and between them cover what the motion swept, bar a sliver at the sides.
float InnerRadius(const ShapeDesc& d) {
    if (d.kind == ColliderShape::Kind::Box) return std::min(d.halfExtents.x, std::min(d.halfExtents.y, d.halfExtents.z));
    return d.radius;
}

// A contact that begins this close to the end of a motion is left to the next pass: the overlap test
// there (or the next sweep, which then starts touching) sees it, so an exact touch at a step's end is
// not counted by both passes.
constexpr float kEndSkin = 1e-4f;

// Whether body m, moving in a straight line from `from` to where it is now (keeping its current rotation),
// touches o on the way; `t` is the distance moved when the contact began.
bool SweepTouches(const PhysicsBody& m, const Vec3& from, const PhysicsBody& o, float& t) {
    const Vec3 motion = m.Position() - from;
    const float length = glm::length(motion);
    if (!(length > 0.0f)) return false;
    const Vec3 dir = motion / length;
    Vec3 n;
    if (m.Upright()) {
        const float h = m.shapeDesc.halfSegment, r = m.shapeDesc.radius;
        if (o.Upright())
            return capsule::SweepPoint(from, dir, length, o.Position(), h + o.shapeDesc.halfSegment,
                                       r + o.shapeDesc.radius, t, n) &&
                   t < length - kEndSkin;
        if (o.uprightBox)
            return capsule::SweepBox(o.ToLocal(from - o.Position()), o.ToLocal(dir), length, o.shapeDesc.halfExtents,
                                     h, r, t, n) &&
                   t < length - kEndSkin;
    }
    btTransform start = m.object->getWorldTransform();
    start.setOrigin(ToBt(from));
    const btTransform& end = m.object->getWorldTransform();
    btCollisionWorld::ClosestConvexResultCallback cb(start.getOrigin(), end.getOrigin());
    btCollisionWorld::objectQuerySingle(static_cast<const btConvexShape*>(m.object->getCollisionShape()), start, end,
                                        o.object.get(), o.object->getCollisionShape(), o.object->getWorldTransform(),
                                        cb, 0.0f);
    t = cb.m_closestHitFraction * length;
    return cb.hasHit() && t < length - kEndSkin;
}

// The triggers a fast solid body touched on its way from `from`, into impl.crossed.
void CollectCrossings(PhysicsWorldImpl& impl, PhysicsBody& m, const Vec3& from) {
    btVector3 back = ToBt(from - m.Position());
    btVector3 lo = back, hi = back;
    lo.setMin(btVector3(0, 0, 0));
    hi.setMax(btVector3(0, 0, 0));
    impl.queryScratch.clear();
    impl.QueryBounds(m.aabbMin + lo, m.aabbMax + hi, impl.queryScratch, BodyGrid::Want::Triggers);
    for (PhysicsBody* trigger : impl.queryScratch) {
        if (!trigger->trigger || !trigger->collider || !impl.MayTouch(*trigger, m)) continue;
        float t = 0.0f;
        if (!SweepTouches(m, from, *trigger, t)) continue;
        const TriggerOverlap x{trigger->serial, m.serial, trigger, &m};
        // Touching from the start, right after a pass that counted this crossing: the same one.
        if (t <= kEndSkin && std::binary_search(impl.crossedBefore.begin(), impl.crossedBefore.end(), x)) continue;
        impl.crossed.push_back(x);
    }
}

}  // namespace

// Capsules and simulated bodies that moved further than their thickness since the last pass: what they
// passed through. Every body's motion starts afresh from here.
void PhysicsWorld::SweepFastBodies() {
    PhysicsWorldImpl& impl = *impl_;
    impl.crossedBefore.swap(impl.crossed);
    impl.crossed.clear();
    for (size_t i = 0; i < impl.bodies.size(); ++i) {
        PhysicsBody& m = *impl.bodies[i];
        const Vec3 from = m.stepStart;
        m.stepStart = m.position;
        if (!m.collider || m.trigger || (m.kind != BodyKind::Character && m.kind != BodyKind::Dynamic)) continue;
        const Vec3 d = m.position - from;
        const float inner = InnerRadius(m.shapeDesc);
        if (glm::dot(d, d) > inner * inner) CollectCrossings(impl, m, from);
    }
    std::sort(impl.crossed.begin(), impl.crossed.end());
    impl.crossed.erase(std::unique(impl.crossed.begin(), impl.crossed.end()), impl.crossed.end());
}

void PhysicsWorld::UpdateTriggers() {
    PhysicsWorldImpl& impl = *impl_;
    impl.current.clear();
    const auto test = [&](PhysicsBody* trigger, PhysicsBody* other, std::vector<TriggerOverlap>& into) {
        if (!impl.MayTouch(*trigger, *other)) return;
        ContactResult r;
        if (impl.Distance(*trigger, *other, r) && r.distance < 0.0f)
            into.push_back({trigger->serial, other->serial, trigger, other});
    };
    // The triggers capsules carry (a fighter's join volume) ask only for the crowd's solids, and
    // read them from the copies beside the grid's cells: a thousand volumes visit no neighbour
    // they do not touch. Upright against upright is Distance's own test, read from the copies;
    // any other pair takes the common test.
    for (PhysicsBody* trigger : impl.crowdTriggers.members()) {
        if (!trigger->collider) continue;
        const size_t first = impl.current.size();
        impl.moveCandidates.clear();
        impl.crowd.QueryMove(trigger->aabbMin, trigger->aabbMax, impl, *trigger, impl.moveCandidates);
        const bool upright = trigger->Upright();
        // Each overlap found reads the other body's serial: ask for them all at once.
        for (const MoveCandidate& c : impl.moveCandidates) Prefetch(&c.body->serial);
        for (const MoveCandidate& c : impl.moveCandidates) {
            if (!upright || c.form != MoveCandidate::Form::Upright) {
                test(trigger, c.body, impl.current);
            } else if (capsule::Overlap(trigger->position, trigger->shapeDesc.halfSegment, trigger->shapeDesc.radius,
                                        c.position, c.halfSegment, c.radius)) {
                impl.current.push_back(TriggerOverlap{trigger->serial, c.body->serial, trigger, c.body});
            }
        }
        std::sort(impl.current.begin() + static_cast<std::ptrdiff_t>(first), impl.current.end());
    }
    // The crowd grid keeps its members in order of entering it, which is their serials' order
    // unless one left and came back.
    if (!std::is_sorted(impl.current.begin(), impl.current.end())) std::sort(impl.current.begin(), impl.current.end());
    // The grid's triggers, by serial, against every solid their bounds touch; and the grid's solids
    // against the triggers capsules carry.
    impl.gridOverlaps.clear();
    impl.carriedOverlaps.clear();
    for (PhysicsBody* body : impl.grid.members()) {
        impl.queryScratch.clear();
        if (body->trigger) {
            const size_t first = impl.gridOverlaps.size();
            impl.QueryBounds(body->aabbMin, body->aabbMax, impl.queryScratch, BodyGrid::Want::Solids);
            for (PhysicsBody* other : impl.queryScratch) test(body, other, impl.gridOverlaps);
            std::sort(impl.gridOverlaps.begin() + static_cast<std::ptrdiff_t>(first), impl.gridOverlaps.end());
        } else {
            impl.crowdTriggers.Query(body->aabbMin, body->aabbMax, impl.queryScratch);
            for (PhysicsBody* trigger : impl.queryScratch) test(trigger, body, impl.carriedOverlaps);
        }
    }
    std::sort(impl.carriedOverlaps.begin(), impl.carriedOverlaps.end());
    for (std::vector<TriggerOverlap>* more : {&impl.gridOverlaps, &impl.carriedOverlaps}) {
        if (more->empty()) continue;
        impl.merged.clear();
        std::merge(impl.current.begin(), impl.current.end(), more->begin(), more->end(), std::back_inserter(impl.merged));
        impl.current.swap(impl.merged);
    }
    SweepFastBodies();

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
    // Passed right through: neither inside before nor inside now, so the merge above saw nothing.
    for (const TriggerOverlap& x : impl.crossed) {
        if (std::binary_search(prev.begin(), prev.end(), x) || std::binary_search(cur.begin(), cur.end(), x)) continue;
        impl.events.push_back({x.trigger->collider, x.other->collider, true});
        impl.events.push_back({x.trigger->collider, x.other->collider, false});
    }
    impl.previous.swap(impl.current);
    if (impl.events.empty()) return;

    CallbackScope scope;  // objects destroyed by a callback are freed after the last event
    impl.dispatching = true;
    for (size_t k = 0; k < impl.events.size(); ++k) {
        if (!impl.events[k].trigger || !impl.events[k].other) continue;
        Collider* trigger = impl.events[k].trigger;
        Collider* other = impl.events[k].other;
        const bool enter = impl.events[k].enter;
        const char* name = enter ? "OnTriggerEnter" : "OnTriggerExit";
        const ContactCall call = enter ? kTriggerEnter : kTriggerExit;
        SendToObject(trigger, call, name, [&](Component& c) { enter ? c.OnTriggerEnter(*other) : c.OnTriggerExit(*other); });
        if (!impl.events[k].trigger || !impl.events[k].other) continue;  // a callback took one out of the world
        SendToObject(other, call, name, [&](Component& c) { enter ? c.OnTriggerEnter(*trigger) : c.OnTriggerExit(*trigger); });
    }
    impl.dispatching = false;
    impl.events.clear();
}

}  // namespace engine
