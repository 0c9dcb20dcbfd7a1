// Trigger overlaps after each step, and their enter and exit callbacks.

#include "engine/core/CallbackScope.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace engine {

using namespace phys;

namespace {

bool BoundsOverlap(const PhysicsBody& a, const PhysicsBody& b) {
    return a.aabbMin.x() <= b.aabbMax.x() && b.aabbMin.x() <= a.aabbMax.x() && a.aabbMin.y() <= b.aabbMax.y() &&
           b.aabbMin.y() <= a.aabbMax.y() && a.aabbMin.z() <= b.aabbMax.z() && b.aabbMin.z() <= a.aabbMax.z();
}

}  // namespace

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

    CallbackScope scope;  // objects destroyed by a callback are freed after the last event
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

}  // namespace engine
